#pragma once
// The DOS file services (INT 21h 3Ch, 3Dh, 40h, 3Eh) on the host: names as typed, trailing
// spaces dropped, relative to the current directory; the printer devices LPT1, LPT2 and
// PRN go to the system print spooler, and are refused where none is installed.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <sys/types.h>

#include "platform/pc.hh"

namespace selfdoc {

// The host path for a name as DOS got it: CP437 bytes as UTF-8, trailing spaces dropped.
std::string hostFileName(std::span<const std::uint8_t> name);
// Whether DOS takes the name for a printer: LPT1, LPT2 or PRN in any case, with any
// extension, in any directory.
bool isPrinterName(std::span<const std::uint8_t> name);

class HostFiles {
public:
    static constexpr std::size_t handleCount = 20;
    static constexpr FileHandle firstHandle = 5;

    // `spooler` is the print command run for a printer device, looked up on PATH.
    explicit HostFiles(std::string spooler = "lp") : spooler_(std::move(spooler)) {}
    ~HostFiles();
    HostFiles(const HostFiles&) = delete;
    HostFiles& operator=(const HostFiles&) = delete;

    // 3Ch: create, or cut to length 0; attribute bit 0 makes a new file read-only.
    std::optional<FileHandle> create(std::span<const std::uint8_t> name, std::uint16_t attribute);
    // 3Dh: access code 0 read, 1 write, 2 read and write.
    std::optional<FileHandle> open(std::span<const std::uint8_t> name, std::uint8_t accessCode);
    // 40h: writes at the handle's position; a count of 0 cuts a file there.
    std::optional<std::uint16_t> write(FileHandle handle, std::span<const std::uint8_t> bytes);
    // 3Eh. A printer's text is handed to the spooler when its handle is closed.
    void close(FileHandle handle);

private:
    struct Open {
        int fd = -1;
        pid_t spooler = -1;  // the print command reading this pipe
    };

    std::optional<FileHandle> keep(Open open);
    std::optional<FileHandle> openPrinter();

    std::string spooler_;
    std::array<std::optional<Open>, handleCount> handles_;
};

}  // namespace selfdoc
