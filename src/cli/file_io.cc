/*
 * Moves whole files between disk and memory with plain system calls, and turns failures into
 * messages that carry the path and the system's reason. Reads and writes loop until everything is
 * transferred, since one call may move less than asked. A small owner class closes the descriptors
 * on each way out.
 */
#include "cli/file_io.hh"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/executable_package.hh"

namespace selfdoc {
namespace {

// Reads errno, so it must be called before another system call can change it. In a return
// statement the message is built before the Descriptor's destructor closes the file.
FileError errnoError(const std::string& path, const char* action) {
    return FileError{path + ": cannot " + action + ": " + std::strerror(errno)};
}

// Sole owner of a file descriptor. It can't be copied, as two owners would close the same number
// twice; a negative one, from a failed open, is left alone.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now, so that a failing close is seen.
    bool close() {
        const int fd = fd_;
        // Cleared first so that the destructor does not close the number again, even when this
        // close fails.
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            // A signal arrived before anything was written, so the same bytes are tried again.
            if (errno == EINTR) continue;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

std::variant<std::vector<std::uint8_t>, FileError> readWholeFile(const std::string& path) {
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) return errnoError(path, "open");
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return errnoError(path, "read");
    // Opening a directory for reading succeeds, so it has to be told apart here.
    if (S_ISDIR(status.st_mode)) return FileError{path + ": is a directory"};
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return errnoError(path, "read");
        }
        // The end is found by reading, not from the size in the status, so pipes work too.
        if (got == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return bytes;
}

std::optional<FileError> writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (file.get() < 0) return errnoError(path, "create");
    if (!writeAll(file.get(), bytes)) return errnoError(path, "write");
    // Some file systems report a failed write no earlier than at close.
    if (!file.close()) return errnoError(path, "write");
    return std::nullopt;
}

std::optional<FileError> writeStandardOutput(std::span<const std::uint8_t> bytes) {
    if (!writeAll(STDOUT_FILENO, bytes)) return errnoError("standard output", "write");
    return std::nullopt;
}

std::optional<FileError> makeExecutable(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return FileError{path + ": cannot read its mode: " + std::strerror(errno)};
    const mode_t readable = status.st_mode & 0444;
    // Shifting by two turns each read bit into the execute bit of the same class: 0644 becomes
    // 0755, and 0600 becomes 0700.
    if (::chmod(path.c_str(), (status.st_mode & 07777) | (readable >> 2)) != 0) {
        return FileError{path + ": cannot make it executable: " + std::strerror(errno)};
    }
    return std::nullopt;
}

std::variant<std::vector<std::uint8_t>, FileError> readPackageFile(const std::string& path) {
    auto bytes = readWholeFile(path);
    if (auto* file = std::get_if<std::vector<std::uint8_t>>(&bytes)) {
        // Copied, because the found package is a view into the buffer that goes away on return.
        if (auto package = appendedPackage(*file)) return std::vector<std::uint8_t>(package->begin(), package->end());
    }
    return bytes;
}

}  // namespace selfdoc
