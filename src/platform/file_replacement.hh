#pragma once
// A file written under a temporary name beside the name it is to take, so that the name
// holds either the whole old content or the whole new one, never a mix or a loss. When it
// takes the name, what had the name before is kept as NAME~.

#include <sys/types.h>

#include <optional>
#include <string>

#include "platform/unique_fd.hh"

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
    // (replacing an older NAME~), and gives the name to the temporary. On failure the name
    // keeps what it had and the temporary is removed. Done once.
    [[nodiscard]] bool commit();

    // The name of the kept file for a name.
    static std::string backupName(const std::string& name) { return name + "~"; }

private:
    FileReplacement(UniqueFd directory, std::string name, std::string temporary, UniqueFd file)
        : directory_(std::move(directory)), name_(std::move(name)), temporary_(std::move(temporary)),
          file_(std::move(file)) {}
    bool keepOld();
    void discard();

    UniqueFd directory_;
    std::string name_;
    std::string temporary_;
    UniqueFd file_;
};

// An unused name for a temporary beside `name`, hidden from a plain listing.
std::string temporaryNameBeside(const std::string& name);

}  // namespace selfdoc
