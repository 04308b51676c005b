#pragma once
// A file written under a temporary name beside the name it is to take, so that the name
// holds either the whole old content or the whole new one, never a mix or a loss. When it
// takes the name, what had the name before is kept as NAME~; a NAME~ already there is kept
// too, moved to NAME.~1~ (or the first of NAME.~2~, NAME.~3~, ... that is free).

#include <sys/types.h>

#include <optional>
#include <string>

#include "host/unique_fd.hh"

namespace selfdoc {

class FileReplacement {
public:
    // A fresh, empty temporary in the directory for the entry `name` of that directory.
    // `mode` is passed to the creation (the process umask applies); with `exactMode` it is
    // set as it stands, as for a file that takes the place of one with that mode.
    static std::optional<FileReplacement> begin(int directoryFd, std::string name, mode_t mode, bool exactMode);

    FileReplacement(FileReplacement&&) noexcept = default;
    FileReplacement& operator=(FileReplacement&&) noexcept = default;
    // Removes the temporary unless it took the name: the name keeps what it had.
    ~FileReplacement();

    // The temporary, open for reading and writing.
    int fd() const { return file_.get(); }

    // Writes the temporary to the disk, keeps a regular file that has the name as NAME~
    // (an older NAME~ moved aside, never replaced), and gives the name to the temporary. On
    // failure the name keeps what it had and the temporary is removed; errno says why (the
    // write's ENOSPC, EFBIG or EIO, say). Done once.
    [[nodiscard]] bool commit();

    // The name of the kept file for a name, and the names an older one moves to (n from 1).
    static std::string backupName(const std::string& name) { return name + "~"; }
    static std::string numberedBackupName(const std::string& name, unsigned n) {
        return name + ".~" + std::to_string(n) + "~";
    }

private:
    FileReplacement(UniqueFd directory, std::string name, std::string temporary, UniqueFd file)
        : directory_(std::move(directory)),
          name_(std::move(name)),
          temporary_(std::move(temporary)),
          file_(std::move(file)) {}
    bool keepOld();
    // Moves a NAME~ that is there to the first free numbered name; true when none is left.
    bool moveOlderBackupAside();
    void discard();

    UniqueFd directory_;
    std::string name_;
    std::string temporary_;
    UniqueFd file_;
};

// An unused name for a temporary beside `name`, hidden from a plain listing.
std::string temporaryNameBeside(const std::string& name);

}  // namespace selfdoc
