#include "pc/dos_file_system.hh"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

namespace selfdoc {
namespace {

std::string upperAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    }
    return result;
}

// The host spelling of a name in a directory: the name itself when it exists, else an
// entry equal to it without regard to the case of ASCII letters, else the name as given.
std::string hostSpelling(int directoryFd, const std::string& name) {
    struct stat info {};
    if (::fstatat(directoryFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return name;
    const int listFd = ::openat(directoryFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) return name;
    DIR* list = ::fdopendir(listFd);
    if (list == nullptr) {
        ::close(listFd);
        return name;
    }
    const std::string wanted = upperAscii(name);
    std::string found = name;
    while (const dirent* entry = ::readdir(list)) {
        if (upperAscii(entry->d_name) == wanted) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(list);
    return found;
}

struct Located {
    UniqueFd directory;
    std::string name;
    std::optional<struct stat> existing;
};

std::variant<Located, DosError> locate(const std::filesystem::path& root, const DosFileName& name) {
    UniqueFd directory(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0) return DosError::pathNotFound;
    for (const auto& part : name.directories) {
        const std::string spelled = hostSpelling(directory.get(), part);
        UniqueFd next(
            ::openat(directory.get(), spelled.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (next.get() < 0) return DosError::pathNotFound;
        directory = std::move(next);
    }
    std::string spelled = hostSpelling(directory.get(), name.file);
    Located located{std::move(directory), std::move(spelled), std::nullopt};
    struct stat info {};
    if (::fstatat(located.directory.get(), located.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        located.existing = info;
    return located;
}

// The one DOS attribute a host file has: read-only, a file without the owner's write bit.
// No mode bit stands for hidden or system: an execute bit says only that a file runs, and
// such a file is replaced as any other is.
constexpr std::uint16_t readOnlyAttribute = 0x01;

bool readOnly(const struct stat& info) { return (info.st_mode & S_IWUSR) == 0; }

mode_t hostMode(std::uint16_t attribute) { return (attribute & readOnlyAttribute) != 0 ? 0444 : 0644; }

// A created file takes the place of the old one with its permissions, but a text written
// over a program does not become one: the execute bits go, as DOS gives the new file the
// attributes of the creation.
constexpr mode_t keptOnCreation = 0666;

struct Opened {
    UniqueFd fd;
    struct stat info {};
};

// Opens an entry seen as a regular file. Without waiting and without following a link, as a
// FIFO or a link may have taken its place since; what was opened is checked again.
std::variant<Opened, DosError> openRegular(const Located& file, int flags) {
    Opened opened{UniqueFd(::openat(file.directory.get(), file.name.c_str(),
                                    flags | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC)),
                  {}};
    if (!opened.fd.valid()) return errno == ENOENT ? DosError::fileNotFound : DosError::accessDenied;
    if (::fstat(opened.fd.get(), &opened.info) != 0 || !S_ISREG(opened.info.st_mode)) return DosError::accessDenied;
    return opened;
}

bool copyAll(int from, int to) {
    std::array<char, 65536> buffer;
    while (true) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            done += w;
        }
    }
}

constexpr mode_t permissionBits = 07777;

}  // namespace

DosFileSystem::DosFileSystem(std::filesystem::path directory, std::function<void(std::uint8_t)> console,
                             DosPrinter& printer)
    : directory_(std::move(directory)), console_(std::move(console)), printer_(printer) {
    for (FileHandle i = 0; i < 3; ++i) handles_[i] = deviceHandle(DosDevice::con);
    handles_[3] = deviceHandle(DosDevice::com1);
    handles_[4] = deviceHandle(DosDevice::lpt1);
}

DosFileSystem::OpenHandle DosFileSystem::deviceHandle(DosDevice device) {
    OpenHandle handle;
    handle.device = device;
    return handle;
}

std::variant<FileHandle, DosError> DosFileSystem::allocate(OpenHandle handle) {
    for (std::size_t i = firstProgramHandle; i < handles_.size(); ++i) {
        if (!handles_[i]) {
            handles_[i] = std::move(handle);
            return static_cast<FileHandle>(i);
        }
    }
    return DosError::tooManyOpenFiles;
}

std::variant<FileHandle, DosError> DosFileSystem::openDevice(DosDevice device, bool writable) {
    OpenHandle handle = deviceHandle(device);
    handle.writable = writable;
    switch (device) {
        case DosDevice::nul:
            return allocate(std::move(handle));
        case DosDevice::lpt1:
        case DosDevice::lpt2:
            if (!printer_.ready()) return DosError::fileNotFound;
            return allocate(std::move(handle));
        default:
            return DosError::fileNotFound;
    }
}

std::variant<FileHandle, DosError> DosFileSystem::create(std::span<const std::uint8_t> name, std::uint16_t attribute) {
    const auto parsed = parseDosName(name);
    if (const auto* error = std::get_if<DosError>(&parsed)) return *error;
    const auto& dosName = std::get<DosName>(parsed);
    if (const auto* device = std::get_if<DosDevice>(&dosName)) return openDevice(*device, true);
    if ((attribute & 0x18) != 0) return DosError::accessDenied;

    auto located = locate(directory_, std::get<DosFileName>(dosName));
    if (const auto* error = std::get_if<DosError>(&located)) return *error;
    auto& file = std::get<Located>(located);
    std::optional<FileReplacement> replacement;
    if (file.existing) {
        if (!S_ISREG(file.existing->st_mode) || readOnly(*file.existing)) return DosError::accessDenied;
        // Opened to see that the host lets us write it, not only replace it.
        auto opened = openRegular(file, O_WRONLY);
        if (const auto* error = std::get_if<DosError>(&opened)) return *error;
        replacement = FileReplacement::begin(file.directory.get(), file.name,
                                             std::get<Opened>(opened).info.st_mode & keptOnCreation, true);
    } else {
        replacement = FileReplacement::begin(file.directory.get(), file.name, hostMode(attribute), false);
    }
    if (!replacement) return DosError::accessDenied;
    OpenHandle handle;
    handle.replacement = std::move(replacement);
    return allocate(std::move(handle));
}

std::variant<FileHandle, DosError> DosFileSystem::open(std::span<const std::uint8_t> name, std::uint8_t accessCode) {
    const int access = accessCode & 0x07;
    if (access > 2) return DosError::invalidAccessCode;
    const auto parsed = parseDosName(name);
    if (const auto* error = std::get_if<DosError>(&parsed)) return *error;
    const auto& dosName = std::get<DosName>(parsed);
    if (const auto* device = std::get_if<DosDevice>(&dosName)) return openDevice(*device, access != 0);

    auto located = locate(directory_, std::get<DosFileName>(dosName));
    if (const auto* error = std::get_if<DosError>(&located)) return *error;
    auto& file = std::get<Located>(located);
    if (!file.existing) return DosError::fileNotFound;
    if (!S_ISREG(file.existing->st_mode)) return DosError::accessDenied;
    if (access != 0 && readOnly(*file.existing)) return DosError::accessDenied;
    auto opened = openRegular(file, access == 0 ? O_RDONLY : O_RDWR);
    if (const auto* error = std::get_if<DosError>(&opened)) return *error;
    auto& old = std::get<Opened>(opened);
    OpenHandle handle;
    handle.writable = access != 0;
    if (access == 0) {
        handle.file = std::move(old.fd);
        return allocate(std::move(handle));
    }
    // Written over from its start, the file keeps the rest of its old content behind the text.
    handle.replacement =
        FileReplacement::begin(file.directory.get(), file.name, old.info.st_mode & permissionBits, true);
    if (!handle.replacement || !copyAll(old.fd.get(), handle.replacement->fd())) return DosError::accessDenied;
    return allocate(std::move(handle));
}

std::variant<std::uint16_t, DosError> DosFileSystem::write(FileHandle handle, std::span<const std::uint8_t> bytes) {
    if (handle >= handles_.size() || !handles_[handle]) return DosError::invalidHandle;
    OpenHandle& open = *handles_[handle];
    if (!open.writable) return DosError::accessDenied;
    if (bytes.size() > 0xFFFF) bytes = bytes.first(0xFFFF);
    if (open.device) {
        switch (*open.device) {
            case DosDevice::con:
                for (const std::uint8_t b : bytes) console_(b);
                break;
            case DosDevice::lpt1:
            case DosDevice::lpt2:
                // The standard PRN handle is never closed: each write is a job of its own.
                if (handle < firstProgramHandle) {
                    printer_.print(*open.device, {bytes.begin(), bytes.end()});
                } else {
                    open.job.insert(open.job.end(), bytes.begin(), bytes.end());
                }
                break;
            default:
                break;
        }
        return static_cast<std::uint16_t>(bytes.size());
    }
    if (bytes.empty()) {
        if (::ftruncate(open.fd(), static_cast<off_t>(open.position)) != 0) {
            open.failed = true;
            return DosError::accessDenied;
        }
        return std::uint16_t{0};
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t wrote = ::pwrite(open.fd(), bytes.data() + written, bytes.size() - written,
                                       static_cast<off_t>(open.position + written));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) break;
        written += static_cast<std::size_t>(wrote);
    }
    // A short write (a full disk) leaves a file that must not replace the old one.
    if (written < bytes.size()) open.failed = true;
    open.position += written;
    return static_cast<std::uint16_t>(written);
}

std::optional<DosError> DosFileSystem::close(FileHandle handle) {
    if (handle >= handles_.size() || !handles_[handle]) return DosError::invalidHandle;
    OpenHandle open = std::move(*handles_[handle]);
    handles_[handle].reset();
    if (open.device && !open.job.empty()) printer_.print(*open.device, std::move(open.job));
    if (open.replacement) {
        if (open.failed || !open.replacement->commit()) return DosError::accessDenied;
    }
    return std::nullopt;
}

std::size_t DosFileSystem::openProgramHandles() const {
    std::size_t count = 0;
    for (std::size_t i = firstProgramHandle; i < handles_.size(); ++i) count += handles_[i] ? 1 : 0;
    return count;
}

}  // namespace selfdoc
