#pragma once
// The DOS file services of the virtual PC (INT 21h 3Ch, 3Dh, 40h, 3Eh) over one host
// directory. Nothing is ever written outside that directory: names leaving it are refused
// and no symbolic link is followed. The character devices are captured as byte streams.
// A file's DOS attributes are its host permission bits as Samba maps them: read-only is no
// owner write bit, hidden the others' execute bit, system the group's execute bit.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "platform/dos_name.hh"
#include "platform/pc.hh"

namespace selfdoc {

class DosFileSystem {
public:
    // Handles 0 to 4 are the standard ones (CON three times, AUX, PRN); a program gets
    // 5 to 19, the 20 entries of a DOS handle table.
    static constexpr std::size_t handleCount = 20;
    static constexpr FileHandle firstProgramHandle = 5;

    // `console` receives what is written to CON, as DOS hands it to the screen.
    DosFileSystem(std::filesystem::path directory, std::function<void(std::uint8_t)> console);
    ~DosFileSystem();
    DosFileSystem(const DosFileSystem&) = delete;
    DosFileSystem& operator=(const DosFileSystem&) = delete;

    // 3Ch: creates the file or cuts an existing one to length 0. The read-only, hidden and
    // system bits of the attribute are given to a new file (the handle still writes); the
    // volume and directory bits are refused. Refused too: a read-only file, a hidden or
    // system file when the attribute lacks that bit (DOS will not create over it, while
    // 3Dh opens it), a directory and a link.
    std::variant<FileHandle, DosError> create(std::span<const std::uint8_t> name, std::uint16_t attribute);
    // 3Dh: access code 0 read, 1 write, 2 read and write (the sharing bits are ignored).
    // A missing file, a directory or a link is refused, and so is writing a read-only file.
    std::variant<FileHandle, DosError> open(std::span<const std::uint8_t> name, std::uint8_t accessCode);
    // 40h: writes at the handle's position and moves it on; a count of 0 cuts a file there.
    std::variant<std::uint16_t, DosError> write(FileHandle handle, std::span<const std::uint8_t> bytes);
    // 3Eh.
    std::optional<DosError> close(FileHandle handle);

    // What was written to a device (CON and NUL keep nothing).
    std::span<const std::uint8_t> deviceOutput(DosDevice device) const;
    std::size_t openProgramHandles() const;
    const std::filesystem::path& directory() const { return directory_; }

private:
    struct OpenHandle {
        int fd = -1;
        std::optional<DosDevice> device;
        std::uint64_t position = 0;
        bool writable = true;
    };

    std::variant<FileHandle, DosError> allocate(OpenHandle handle);

    std::filesystem::path directory_;
    std::function<void(std::uint8_t)> console_;
    std::array<std::optional<OpenHandle>, handleCount> handles_;
    std::array<std::vector<std::uint8_t>, 9> devices_;
};

}  // namespace selfdoc
