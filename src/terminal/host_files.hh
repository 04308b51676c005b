#pragma once
// The DOS file services (INT 21h 3Ch, 3Dh, 40h, 3Eh) of the terminal: the DOS files of the
// virtual PC's rules over the current directory, the printers LPT1, LPT2 and PRN handed to
// the system print spooler (refused where none is installed).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "pc/dos_file_system.hh"
#include "pc/pc.hh"
#include "terminal/print_spooler.hh"

namespace selfdoc {

class HostFiles {
public:
    static constexpr FileHandle firstHandle = DosFileSystem::firstProgramHandle;

    // `spooler` is the print command run for a printer device; empty, `lp` is looked up.
    explicit HostFiles(std::filesystem::path spooler = {});

    // 3Ch: create, or replace; attribute bit 0 makes a new file read-only.
    std::optional<FileHandle> create(std::span<const std::uint8_t> name, std::uint16_t attribute);
    // 3Dh: access code 0 read, 1 write, 2 read and write.
    std::optional<FileHandle> open(std::span<const std::uint8_t> name, std::uint8_t accessCode);
    // 40h: writes at the handle's position; a count of 0 cuts a file there.
    std::optional<std::uint16_t> write(FileHandle handle, std::span<const std::uint8_t> bytes);
    // 3Eh: the file takes its name, a printer's text goes to the spooler.
    void close(FileHandle handle);

    PrintSpooler& spooler() { return spooler_; }

private:
    PrintSpooler spooler_;
    DosFileSystem files_;
};

}  // namespace selfdoc
