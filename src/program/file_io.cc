/*
 * Moves bytes between files and memory, turning a failed system call into a FileError with a
 * message. Paths to regular inputs go through openInput, which refuses other kinds of file;
 * readUpTo then reads to a bound, often one byte past the limit so that a file over it shows
 * itself. Pipes and standard input reach readUpTo with no size known. The file writers check the
 * name first, fill a new file through writeAll and give it the name last.
 */
#include "program/file_io.hh"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "host/console.hh"
#include "host/file_replacement.hh"
#include "package/layout.hh"
#include "program/executable_package.hh"

namespace selfdoc {
namespace {

// A write past the file size limit (ulimit -f) is a full disk to the reader: there is no
// room for the file.
std::string reasonOf(int error) {
    if (error == EFBIG) return std::string(std::strerror(ENOSPC)) + " (file size limit reached)";
    return std::strerror(error);
}

// Reads errno as the failed call left it, so nothing that may change it can come in between. In
// `return errnoError(...)` the message is built before the caller's Descriptor closes.
FileError errnoError(const std::string& path, const char* action) {
    return FileError{shownName(path) + ": cannot " + action + ": " + reasonOf(errno)};
}

// Owns one descriptor, with -1 for none, so the result of a failed open may be put straight in.
// Moving leaves -1 behind: a descriptor has one owner and is closed once.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now, so that a failing close is seen.
    bool close() {
        // Emptied before the close, or the destructor would close the same number again, which may
        // by then belong to another file.
        const int fd = std::exchange(fd_, -1);
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// write may take fewer bytes than asked, so the span is cut by what was taken: of 10 bytes with 4
// written, the next call gets the last 6. On failure errno is left for the caller's message.
bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::string notRegular(const std::string& path, mode_t mode) {
    if (S_ISDIR(mode)) return shownName(path) + ": is a directory";
    const std::string kind = kindOf(mode);
    return shownName(path) + (kind.starts_with("a ") ? ": is " + kind + ", not a regular file" : ": " + kind);
}

// The size is what fstat said at the opening. The file may grow or shrink afterwards, so readUpTo
// uses it as a hint for its buffer, not as the length.
struct OpenInput {
    Descriptor file;
    std::uint64_t size;
};

// O_NONBLOCK keeps the open of a FIFO from waiting for a writer; a regular file ignores it.
std::variant<OpenInput, FileError> openInput(const std::string& path) {
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) return errnoError(path, "open");
    struct stat status {};
    // Asked of the descriptor, not the path, so that the file examined is the one that will be
    // read.
    if (::fstat(file.get(), &status) != 0) return errnoError(path, "read");
    if (!S_ISREG(status.st_mode)) return FileError{notRegular(path, status.st_mode)};
    return OpenInput{std::move(file), static_cast<std::uint64_t>(status.st_size)};
}

// Up to `most` bytes from the start, fewer only at the end of the file. Read in place, with
// room for the size the file was said to have and one byte more (to see the end at once).
std::optional<std::vector<std::uint8_t>> readUpTo(int fd, std::size_t most, std::uint64_t expected) {
    std::vector<std::uint8_t> bytes;
    std::size_t filled = 0;
    // For a file of 10000 bytes and a larger `most`, the buffer starts at 10001: once 10000 are
    // in, the next read has room for one more, gets 0 and ends the loop without growing the
    // buffer. A size of 0, as for a pipe, starts at 4096, then grows to 10240.
    std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(expected + 1, most));
    while (filled < most) {
        if (filled == bytes.size()) bytes.resize(std::min(most, std::max(room, filled + filled / 2 + 4096)));
        room = 0;
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

FileError packageTooLarge(const std::string& path, const std::string& size) {
    return FileError{shownName(path) + ": too large: " + size + " bytes; a self-displaying file has at most " +
                         std::to_string(layout::maxFileSize) + " (one 64 KB segment)",
                     true};
}

// Compares device and inode, not names, so that another spelling, a hard link or an input reached
// through a symbolic link is recognised. An input that stat can't examine is passed over.
std::optional<FileError> sameFileAsInput(const std::string& path, const struct stat& output,
                                         std::span<const std::string> inputs) {
    for (const std::string& input : inputs) {
        struct stat status {};
        if (::stat(input.c_str(), &status) == 0 && status.st_dev == output.st_dev && status.st_ino == output.st_ino) {
            return FileError{shownName(path) + ": is the file being read; give another output"};
        }
    }
    return std::nullopt;
}

mode_t currentUmask() {
    // The umask can be read only by setting another. It belongs to the whole process, so nothing
    // may create a file before it is put back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// "notes.txt" gives ".", "a/b.txt" gives "a". "/notes.txt" needs its own case, since a cut at
// slash 0 would leave an empty name.
std::string directoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

FileError linkRefused(const std::string& path) {
    return FileError{shownName(path) + ": is a symbolic link; not followed, nothing written"};
}

// Lets the rename last through a crash. Failures are ignored: the new file already has its name by
// then.
void syncDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

// Asks for one byte more than `limit`, so a file that grew after fstat is still caught: with a
// limit of 100, getting 101 bytes means too large.
std::variant<std::vector<std::uint8_t>, FileError> readInputFile(const std::string& path, std::size_t limit,
                                                                 std::string_view what) {
    auto opened = openInput(path);
    if (auto* error = std::get_if<FileError>(&opened)) return *error;
    auto& input = std::get<OpenInput>(opened);
    auto bytes = readUpTo(input.file.get(), limit + 1, input.size);
    if (!bytes) return errnoError(path, "read");
    if (bytes->size() > limit) {
        return FileError{shownName(path) + ": too large for " + std::string(what) + ": more than " +
                             std::to_string(limit) + " bytes",
                         true};
    }
    return std::move(*bytes);
}

// A machine with 16 GiB gives 2 GiB. When sysconf can't tell (-1), memory counts as 0 and
// textFileLimit is the result, as it is below 32 MiB.
std::uint64_t longTextLimit() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    const std::uint64_t memory = pages > 0 && pageSize > 0 ? std::uint64_t(pages) * std::uint64_t(pageSize) : 0;
    return std::max<std::uint64_t>(memory / 8, textFileLimit);
}

InputFile::~InputFile() { ::close(fd_); }

// pread leaves the descriptor's position alone, so calls may come in any order. Short reads are
// continued, so a result below into.size() means the end of the file. After a failure `into` may
// be partly filled.
std::optional<std::size_t> InputFile::read(std::uint64_t offset, std::span<std::uint8_t> into) const {
    std::size_t filled = 0;
    while (filled < into.size()) {
        const ssize_t got =
            ::pread(fd_, into.data() + filled, into.size() - filled, static_cast<off_t>(offset + filled));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    return filled;
}

std::variant<std::unique_ptr<InputFile>, FileError> openInputFile(const std::string& path, std::uint64_t limit,
                                                                  std::string_view what) {
    auto opened = openInput(path);
    if (auto* error = std::get_if<FileError>(&opened)) return *error;
    auto& input = std::get<OpenInput>(opened);
    if (input.size > limit) {
        return FileError{shownName(path) + ": too large for " + std::string(what) + ": more than " +
                             std::to_string(limit) + " bytes",
                         true};
    }
    // The descriptor goes to the InputFile, which closes it.
    const int fd = ::fcntl(input.file.get(), F_DUPFD_CLOEXEC, 0);
    // This is a second descriptor for the same open file; the first stays with `opened`, which
    // closes it on return.
    if (fd < 0) return errnoError(path, "open");
    return std::make_unique<InputFile>(fd, input.size);
}

// Takes two routes by size. A file small enough to be a self-displaying one is returned as read,
// unless appendedPackage finds a package in it; a larger one must be an ELF program, and
// carriedPackage looks for its document.
std::variant<PackageFile, FileError> readPackageFile(const std::string& path,
                                                     std::span<const std::uint8_t> ownProgram) {
    auto opened = openInput(path);
    if (auto* error = std::get_if<FileError>(&opened)) return *error;
    auto& input = std::get<OpenInput>(opened);
    if (input.size <= layout::maxFileSize) {
        auto bytes = readUpTo(input.file.get(), layout::maxFileSize + 1, input.size);
        if (!bytes) return errnoError(path, "read");
        if (bytes->size() > layout::maxFileSize)
            return packageTooLarge(path, "more than " + std::to_string(layout::maxFileSize));
        if (auto package = appendedPackage(*bytes)) {
            return PackageFile{std::vector<std::uint8_t>(package->begin(), package->end()), bytes->size(), true};
        }
        return PackageFile{std::move(*bytes), 0};
    }
    // A document program carries the file in its document slot, one made before the slot
    // existed at its very end: either way the program is read whole. Anything else this
    // large is no document, and is not read (a long text is read a part at a time).
    std::array<std::uint8_t, 4> magic{};
    // pread leaves the file position at 0, so that readUpTo below still begins with the first
    // byte.
    if (::pread(input.file.get(), magic.data(), magic.size(), 0) != static_cast<ssize_t>(magic.size()) ||
        !isElfFile(magic)) {
        return packageTooLarge(path, std::to_string(input.size));
    }
    if (input.size > programFileLimit) return packageTooLarge(path, std::to_string(input.size));
    auto bytes = readUpTo(input.file.get(), programFileLimit + 1, input.size);
    if (!bytes) return errnoError(path, "read");
    const CarriedPackage carried = carriedPackage(*bytes);
    if (carried.kind == Carried::document) {
        return PackageFile{std::vector<std::uint8_t>(carried.package.begin(), carried.package.end()), bytes->size(),
                           !sameProgramOutsideSlot(*bytes, ownProgram)};
    }
    if (const auto why = whyNoDocument(carried, *bytes)) return FileError{shownName(path) + ": " + std::string(*why)};
    return packageTooLarge(path, std::to_string(bytes->size()));
}

std::optional<FileError> writeOutputFile(const std::string& path, std::span<const std::uint8_t> bytes,
                                         std::span<const std::string> inputs, bool executable) {
    // A link at the name is refused, as the viewer's write-out refuses one: in a shared
    // directory it may be another user's, planted to make the write land on a file of the
    // writer's. The rename below replaces the name itself, never what a link there (made
    // after this look) points to.
    struct stat existing {};
    const bool replacing = ::lstat(path.c_str(), &existing) == 0;
    if (!replacing && errno != ENOENT) return errnoError(path, "create");
    if (replacing) {
        if (S_ISLNK(existing.st_mode)) return linkRefused(path);
        if (!S_ISREG(existing.st_mode)) return FileError{notRegular(path, existing.st_mode)};
        if (auto error = sameFileAsInput(path, existing, inputs)) return error;
        // The rename needs only the directory's permission; a file one may not change stays as it is.
        if (::access(path.c_str(), W_OK) != 0) return errnoError(path, "create");
    }

    const std::string directory = directoryOf(path);
    // Made in the target's own directory, because rename can't cross file systems. mkostemp writes
    // the real name over the X's, so `temporary` then serves for the unlink and the rename.
    std::string temporary = directory + "/.selfdoc-XXXXXX";
    Descriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.get() < 0) return errnoError(path, "create");
    // Builds the message before the unlink, which could change errno. Once the temporary exists, a
    // failing step must leave through here, or the temporary stays behind.
    const auto failed = [&](const char* action) {
        const FileError error = errnoError(path, action);
        ::unlink(temporary.c_str());
        return error;
    };

    // mkostemp makes the file 0600, so the mode is set outright. With a umask of 022 a new file
    // gets 0666 & ~022 = 0644; `executable` adds (0644 & 0444) >> 2 = 0111, giving 0755.
    mode_t mode = replacing ? existing.st_mode & 0777 : 0666 & ~currentUmask();
    if (executable) mode |= (mode & 0444) >> 2;
    if (::fchmod(file.get(), mode) != 0) return failed("create");
    // Synced before the rename, so that after a crash the name doesn't stand for a file whose
    // bytes never reached the disk.
    if (!writeAll(file.get(), bytes) || ::fsync(file.get()) != 0) return failed("write");
    // A close can be what reports a failed write, so it is checked while the old file still has
    // the name.
    if (!file.close()) return failed("write");
    if (::rename(temporary.c_str(), path.c_str()) != 0) return failed("replace");
    syncDirectory(directory);
    return std::nullopt;
}

bool isPipe(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
}

std::variant<std::vector<std::uint8_t>, FileError> readPipe(const std::string& path, std::size_t most) {
    // Without O_NONBLOCK, unlike openInput: otherwise a read before a writer has come would return
    // 0 and pass for the end.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) return errnoError(path, "open");
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return errnoError(path, "read");
    if (!S_ISFIFO(status.st_mode)) return FileError{notRegular(path, status.st_mode)};
    auto bytes = readUpTo(file.get(), most, 0);
    if (!bytes) return errnoError(path, "read");
    return std::move(*bytes);
}

std::optional<FileError> writeFileInDirectory(const std::string& directory, const std::string& name,
                                              std::span<const std::uint8_t> bytes) {
    const std::string path = directory + "/" + name;
    // The checks and the replacement go through this one descriptor, so that they concern the same
    // directory even if its path is renamed meanwhile.
    Descriptor folder(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) return errnoError(directory, "open");
    struct stat existing {};
    mode_t mode = 0666;
    bool exactMode = false;
    if (::fstatat(folder.get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(existing.st_mode)) return linkRefused(path);
        if (!S_ISREG(existing.st_mode)) return FileError{notRegular(path, existing.st_mode)};
        if (::faccessat(folder.get(), name.c_str(), W_OK, AT_EACCESS) != 0) return errnoError(path, "create");
        // Execute bits are dropped: 0755 becomes 0644.
        mode = existing.st_mode & 0666;
        exactMode = true;
    } else if (errno != ENOENT) {
        return errnoError(path, "create");
    }
    auto replacement = FileReplacement::begin(folder.get(), name, mode, exactMode);
    if (!replacement) return errnoError(path, "create");
    if (!writeAll(replacement->fd(), bytes)) return errnoError(path, "write");
    if (!replacement->commit()) return errnoError(path, "write");
    return std::nullopt;
}

std::variant<std::vector<std::uint8_t>, FileError> readStandardInput(std::size_t most) {
    auto bytes = readUpTo(STDIN_FILENO, most, 0);
    if (!bytes) return errnoError("standard input", "read");
    return std::move(*bytes);
}

std::optional<FileError> writeStandardOutput(std::span<const std::uint8_t> bytes) {
    if (!writeAll(STDOUT_FILENO, bytes)) return errnoError("standard output", "write");
    return std::nullopt;
}

std::string shownAsCatV(std::span<const std::uint8_t> bytes) {
    std::string shown;
    shown.reserve(bytes.size() + bytes.size() / 8);
    for (std::uint8_t byte : bytes) {
        // The high bit is taken off first and the rest is named like a low byte. Tab and LF stay
        // as they are only without it: 0x09 is kept, but 0x89 becomes "M-" and then, from 0x09 +
        // 0x40, "^I".
        const bool high = byte >= 0x80;
        if (high) {
            shown += "M-";
            byte = static_cast<std::uint8_t>(byte - 0x80);
        }
        if (byte == 0x7F) {
            shown += "^?";
        } else if (byte < 0x20 && (high || (byte != '\t' && byte != '\n'))) {
            shown += '^';
            shown += static_cast<char>(byte + 0x40);
        } else {
            shown += static_cast<char>(byte);
        }
    }
    return shown;
}

std::optional<FileError> writeStoredBytes(std::span<const std::uint8_t> bytes, bool& shownVisibly) {
    shownVisibly = false;
    if (!::isatty(STDOUT_FILENO)) return writeStandardOutput(bytes);
    const std::string shown = shownAsCatV(bytes);
    // A replaced byte grows to between two and four characters and the others stay one, so the
    // lengths differ exactly when something was replaced.
    shownVisibly = shown.size() != bytes.size();
    return writeStandardOutput(std::span(reinterpret_cast<const std::uint8_t*>(shown.data()), shown.size()));
}

}  // namespace selfdoc
