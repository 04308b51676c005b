/*
 * Carries out DOS file calls on host paths and on a print command. create and open first test for
 * a printer name, which starts the spooler behind a pipe; other names become UTF-8 paths. Either
 * way keep stores the descriptor, with the spooler's process id if there is one, in the handle
 * table. Writes move the descriptor's own offset, so no position is kept beside it. The destructor
 * closes what is still open, which also finishes pending print jobs.
 */
#include "platform/terminal/host_files.hh"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/cp437.hh"
#include "platform/terminal/host_command.hh"

extern char** environ;

namespace selfdoc {
namespace {

// Returns a view of the caller's bytes. A name of spaces only becomes empty, which create and open
// refuse.
std::span<const std::uint8_t> withoutTrailingSpaces(std::span<const std::uint8_t> name) {
    while (!name.empty() && name.back() == ' ') name = name.first(name.size() - 1);
    return name;
}

}  // namespace

// Byte 0x82 becomes é, two bytes in UTF-8. A backslash passes unchanged and is not turned into a
// host separator.
std::string hostFileName(std::span<const std::uint8_t> name) {
    std::string out;
    for (std::uint8_t b : withoutTrailingSpaces(name)) {
        if (b < 0x80) {
            out += static_cast<char>(b);
        } else {
            out += cp437GlyphUtf8(b);
        }
    }
    return out;
}

// For "c:\out\lpt1.txt" the start moves past the last separator and the copy stops at the dot,
// leaving "LPT1". "LPT10" does not match.
bool isPrinterName(std::span<const std::uint8_t> name) {
    name = withoutTrailingSpaces(name);
    std::size_t start = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '/' || name[i] == '\\' || name[i] == ':') start = i + 1;
    }
    std::string base;
    for (std::size_t i = start; i < name.size() && name[i] != '.'; ++i) {
        const std::uint8_t b = name[i];
        base += static_cast<char>(b >= 'a' && b <= 'z' ? b - 0x20 : b);
    }
    while (!base.empty() && base.back() == ' ') base.pop_back();
    return base == "LPT1" || base == "LPT2" || base == "PRN";
}

HostFiles::~HostFiles() {
    for (std::size_t i = 0; i < handles_.size(); ++i) {
        if (handles_[i]) close(static_cast<FileHandle>(i));
    }
}

// Takes over the descriptor and the spooler process, whether or not a slot is free.
std::optional<FileHandle> HostFiles::keep(Open open) {
    for (std::size_t i = firstHandle; i < handles_.size(); ++i) {
        if (!handles_[i]) {
            handles_[i] = open;
            return static_cast<FileHandle>(i);
        }
    }
    // DOS has no handle left: the file is not kept open.
    ::close(open.fd);
    if (open.spooler > 0) waitProgram(open.spooler);
    return std::nullopt;
}

std::optional<FileHandle> HostFiles::openPrinter() {
    const std::optional<std::string> spooler = findOnPath(spooler_);
    if (!spooler) return std::nullopt;
    int ends[2];
    // O_CLOEXEC keeps the write end out of programs started later; a copy held there would keep
    // the spooler from seeing the end of its input.
    if (pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
    const std::optional<pid_t> program = spawnProgram({*spooler}, environ, ends[0], true);
    ::close(ends[0]);
    if (!program) {
        ::close(ends[1]);
        return std::nullopt;
    }
    return keep(Open{ends[1], *program});
}

std::optional<FileHandle> HostFiles::create(std::span<const std::uint8_t> name, std::uint16_t attribute) {
    if (isPrinterName(name)) return openPrinter();
    const std::string path = hostFileName(name);
    if (path.empty()) return std::nullopt;
    // The mode matters only when the file is new, and the umask still reduces it. The handle can
    // write even with 0444.
    const mode_t mode = (attribute & 1) ? 0444 : 0666;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0) return std::nullopt;
    return keep(Open{fd, -1});
}

std::optional<FileHandle> HostFiles::open(std::span<const std::uint8_t> name, std::uint8_t accessCode) {
    if (isPrinterName(name)) return openPrinter();
    const std::string path = hostFileName(name);
    if (path.empty()) return std::nullopt;
    int flags = 0;
    switch (accessCode & 0x07) {
    case 0: flags = O_RDONLY; break;
    case 1: flags = O_WRONLY; break;
    case 2: flags = O_RDWR; break;
    default: return std::nullopt;
    }
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    // The host opens a directory for reading without complaint, so it has to be turned away
    // afterwards.
    struct stat status {};
    if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    return keep(Open{fd, -1});
}

std::optional<std::uint16_t> HostFiles::write(FileHandle handle, std::span<const std::uint8_t> bytes) {
    if (handle >= handles_.size() || !handles_[handle]) return std::nullopt;
    const int fd = handles_[handle]->fd;
    if (bytes.empty()) {
        // A pipe has no position, so a count of 0 on a printer handle fails here.
        const off_t position = lseek(fd, 0, SEEK_CUR);
        if (position < 0 || ftruncate(fd, position) != 0) return std::nullopt;
        return std::uint16_t{0};
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    // A partial write counts as success with the shorter count; only a failure before the first
    // byte gives nothing.
    if (done == 0) return std::nullopt;
    return static_cast<std::uint16_t>(std::min<std::size_t>(done, 0xFFFF));
}

void HostFiles::close(FileHandle handle) {
    if (handle >= handles_.size() || !handles_[handle]) return;
    // Copied because the reset empties the slot. The pipe is closed before waitProgram: the
    // spooler reads until the last write end is gone, so waiting first could block for ever.
    const Open open = *handles_[handle];
    handles_[handle].reset();
    ::close(open.fd);
    if (open.spooler > 0) waitProgram(open.spooler);
}

}  // namespace selfdoc
