#pragma once
// The DOS file services (INT 21h 3Ch, 3Dh, 40h, 3Eh) over one host directory, the same for
// the virtual PC (its run directory) and the terminal (the current directory).
//
// Nothing is reached outside that directory: names leaving it are refused and no symbolic
// link is followed. Only regular files are opened, never a FIFO, a socket or a device node,
// and nothing waits to open. A file opened for writing is written to a temporary beside it
// and takes its name when the handle is closed, the file it replaces kept as NAME~ (an
// older NAME~ kept as NAME.~1~, NAME.~2~, ...); a write that fails leaves the old file as
// it was.
//
// Of the character devices, NUL takes the bytes and drops them, LPT1, LPT2 and PRN go to the
// printer, and the others (CON, AUX, COMn, LPT3, CLOCK$) are refused as missing devices.
// The one DOS attribute of a host file is read-only, a file without the owner's write bit;
// no mode bit stands for hidden or system.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "host/file_replacement.hh"
#include "host/unique_fd.hh"
#include "pc/dos_name.hh"
#include "pc/dos_printer.hh"
#include "pc/pc.hh"

namespace selfdoc {

class DosFileSystem {
public:
    // Handles 0 to 4 are the standard ones (CON three times, AUX, PRN); a program gets
    // 5 to 19, the 20 entries of a DOS handle table.
    static constexpr std::size_t handleCount = 20;
    static constexpr FileHandle firstProgramHandle = 5;

    // `console` receives what is written to the standard handles 0 to 2, as DOS hands it to
    // the screen; `printer` takes the printer jobs and must outlive the file system.
    DosFileSystem(std::filesystem::path directory, std::function<void(std::uint8_t)> console, DosPrinter& printer);
    DosFileSystem(const DosFileSystem&) = delete;
    DosFileSystem& operator=(const DosFileSystem&) = delete;

    // 3Ch: creates the file, or an empty one that is to replace an existing one, with the
    // old one's permissions less its execute bits. The read-only bit of the attribute is
    // given to a new file (the handle still writes); hidden and system have no host form;
    // the volume and directory bits are refused. Refused too: a read-only file, a file the
    // host does not let us write, and anything that is not a regular file.
    std::variant<FileHandle, DosError> create(std::span<const std::uint8_t> name, std::uint16_t attribute);
    // 3Dh: access code 0 read, 1 write, 2 read and write (the sharing bits are ignored).
    // Writing starts over the old content from its beginning. A missing file or one that is
    // not a regular file is refused, and so is writing a read-only file.
    std::variant<FileHandle, DosError> open(std::span<const std::uint8_t> name, std::uint8_t accessCode);
    // 40h: writes at the handle's position and moves it on; a count of 0 cuts a file there.
    std::variant<std::uint16_t, DosError> write(FileHandle handle, std::span<const std::uint8_t> bytes);
    // 3Eh: a written file takes its name, a printer's text goes to the printer. A file whose
    // writing failed, or that cannot take its name, is dropped and refused here.
    std::optional<DosError> close(FileHandle handle);

    std::size_t openProgramHandles() const;
    const std::filesystem::path& directory() const { return directory_; }

private:
    struct OpenHandle {
        std::optional<DosDevice> device;
        UniqueFd file;  // a file opened for reading only
        std::optional<FileReplacement> replacement;
        std::uint64_t position = 0;
        bool writable = true;
        bool failed = false;
        std::vector<std::uint8_t> job;
        int fd() const { return replacement ? replacement->fd() : file.get(); }
    };

    static OpenHandle deviceHandle(DosDevice device);
    std::variant<FileHandle, DosError> allocate(OpenHandle handle);
    std::variant<FileHandle, DosError> openDevice(DosDevice device, bool writable);

    std::filesystem::path directory_;
    std::function<void(std::uint8_t)> console_;
    DosPrinter& printer_;
    std::array<std::optional<OpenHandle>, handleCount> handles_;
};

}  // namespace selfdoc
