/*
 * Gives a DOS program handles over one host directory and over character devices. create and open
 * parse the DOS name, then either take a device handle with no descriptor or walk down the
 * directories to a host entry, whose type and permission bits decide whether it may be opened. The
 * result goes into a free slot of the handle table, which write and close index. A file handle
 * carries its own position, because writes use pwrite and leave the descriptor's offset alone.
 * Device bytes go to the console callback, to a buffer for that device, or nowhere.
 */
#include "platform/dos_file_system.hh"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

namespace selfdoc {
namespace {

// Owns one descriptor and closes it on destruction; a negative value means none. Declaring the
// moves removes the copies, so two objects do not close the same descriptor.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    ~UniqueFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        // The old descriptor ends up in the source, whose destructor closes it. In locate that is
        // the parent directory, released at the end of each step.
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }

private:
    int fd_;
};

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
    // A symbolic link, even a dangling one, counts as existing here; it is refused later by
    // O_NOFOLLOW or by the test for a regular file.
    if (::fstatat(directoryFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return name;
    // closedir also closes the descriptor its list was made from, so the scan gets one of its own
    // and the caller's directoryFd stays open.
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
        // The first match in directory order wins: with README and Readme both present, a request
        // for "readme" may get either.
        if (upperAscii(entry->d_name) == wanted) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(list);
    return found;
}

// Where a name leads: its open parent directory, its host spelling there, and its status if the
// entry exists. Later calls go through the held descriptor, so renaming a directory on the path
// does not redirect them.
struct Located {
    UniqueFd directory;
    std::string name;
    std::optional<struct stat> existing;
};

// Descends one part at a time because O_NOFOLLOW guards only the last part of a path. The root
// itself may be a link. A directory that is missing, a link or a plain file gives pathNotFound,
// while a missing last part is a success with `existing` empty, which create relies on.
std::variant<Located, DosError> locate(const std::filesystem::path& root, const DosFileName& name) {
    UniqueFd directory(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0) return DosError::pathNotFound;
    for (const auto& part : name.directories) {
        const std::string spelled = hostSpelling(directory.get(), part);
        UniqueFd next(::openat(directory.get(), spelled.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0) return DosError::pathNotFound;
        directory = std::move(next);
    }
    // Must come before the directory is moved into the result, since the lookup needs its
    // descriptor.
    std::string spelled = hostSpelling(directory.get(), name.file);
    Located located{std::move(directory), std::move(spelled), std::nullopt};
    struct stat info {};
    if (::fstatat(located.directory.get(), located.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) located.existing = info;
    return located;
}

// DOS attributes kept in host permission bits, as Samba maps them: read-only is a file
// without the owner's write bit, hidden the others' execute bit, system the group's.
constexpr std::uint16_t readOnlyAttribute = 0x01;
constexpr std::uint16_t hiddenAttribute = 0x02;
constexpr std::uint16_t systemAttribute = 0x04;

bool readOnly(const struct stat& info) { return (info.st_mode & S_IWUSR) == 0; }

// The inverse of hostMode for these two bits: mode 0645 gives 0x02, 0654 gives 0x04.
std::uint16_t hiddenAndSystem(const struct stat& info) {
    return static_cast<std::uint16_t>(((info.st_mode & S_IXOTH) != 0 ? hiddenAttribute : 0) |
                                      ((info.st_mode & S_IXGRP) != 0 ? systemAttribute : 0));
}

// Attribute 0x03 gives 0445, and 0x06 gives 0655.
mode_t hostMode(std::uint16_t attribute) {
    mode_t mode = (attribute & readOnlyAttribute) != 0 ? 0444 : 0644;
    if ((attribute & hiddenAttribute) != 0) mode |= S_IXOTH;
    if ((attribute & systemAttribute) != 0) mode |= S_IXGRP;
    return mode;
}

}  // namespace

DosFileSystem::DosFileSystem(std::filesystem::path directory, std::function<void(std::uint8_t)> console)
    : directory_(std::move(directory)), console_(std::move(console)) {
    // A descriptor of -1 marks a device, so close and the destructor have nothing to close on the
    // host.
    handles_[0] = OpenHandle{-1, DosDevice::con};
    handles_[1] = OpenHandle{-1, DosDevice::con};
    handles_[2] = OpenHandle{-1, DosDevice::con};
    handles_[3] = OpenHandle{-1, DosDevice::com1};
    handles_[4] = OpenHandle{-1, DosDevice::lpt1};
}

DosFileSystem::~DosFileSystem() {
    for (auto& handle : handles_) {
        if (handle && handle->fd >= 0) ::close(handle->fd);
    }
}

// Takes over the descriptor: it is stored in the lowest free slot from 5 up, or closed when all
// are taken, so callers have nothing to clean up. The search skips slots 0 to 4, so a closed
// standard handle is not given out again.
std::variant<FileHandle, DosError> DosFileSystem::allocate(OpenHandle handle) {
    for (std::size_t i = firstProgramHandle; i < handles_.size(); ++i) {
        if (!handles_[i]) {
            handles_[i] = handle;
            return static_cast<FileHandle>(i);
        }
    }
    if (handle.fd >= 0) ::close(handle.fd);
    return DosError::tooManyOpenFiles;
}

std::variant<FileHandle, DosError> DosFileSystem::create(std::span<const std::uint8_t> name, std::uint16_t attribute) {
    const auto parsed = parseDosName(name);
    if (const auto* error = std::get_if<DosError>(&parsed)) return *error;
    const auto& dosName = std::get<DosName>(parsed);
    if (const auto* device = std::get_if<DosDevice>(&dosName)) return allocate({-1, *device});
    // Devices have already returned, so this limit applies to file names only.
    if ((attribute & 0x18) != 0) return DosError::accessDenied;

    auto located = locate(directory_, std::get<DosFileName>(dosName));
    if (const auto* error = std::get_if<DosError>(&located)) return *error;
    auto& file = std::get<Located>(located);
    int fd = -1;
    // An existing file keeps its mode; the attribute only has to cover its hidden and system bits.
    // For a file with both, 0x02 leaves 0x06 & ~0x02 = 0x04 and is refused, while 0x06 leaves 0
    // and passes.
    if (file.existing) {
        if (!S_ISREG(file.existing->st_mode) || readOnly(*file.existing)) return DosError::accessDenied;
        // DOS does not create over a hidden or system file unless asked for those attributes.
        if ((hiddenAndSystem(*file.existing) & ~attribute) != 0) return DosError::accessDenied;
        fd = ::openat(file.directory.get(), file.name.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    } else {
        // O_EXCL makes this fail if the entry appeared after locate looked, rather than cut a file
        // whose attributes were not checked.
        fd = ::openat(file.directory.get(), file.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // fchmod sets the mode free of the umask. The descriptor is already open, so it can still
        // write when the mode is read-only.
        if (fd >= 0) ::fchmod(fd, hostMode(attribute));
    }
    if (fd < 0) return errno == ENOENT ? DosError::pathNotFound : DosError::accessDenied;
    return allocate({fd, std::nullopt});
}

std::variant<FileHandle, DosError> DosFileSystem::open(std::span<const std::uint8_t> name, std::uint8_t accessCode) {
    // Only the low three bits choose the access: 0x42 becomes 2, read and write.
    const int access = accessCode & 0x07;
    if (access > 2) return DosError::invalidAccessCode;
    const auto parsed = parseDosName(name);
    if (const auto* error = std::get_if<DosError>(&parsed)) return *error;
    const auto& dosName = std::get<DosName>(parsed);
    if (const auto* device = std::get_if<DosDevice>(&dosName)) return allocate({-1, *device, 0, access != 0});

    auto located = locate(directory_, std::get<DosFileName>(dosName));
    if (const auto* error = std::get_if<DosError>(&located)) return *error;
    auto& file = std::get<Located>(located);
    if (!file.existing) return DosError::fileNotFound;
    if (!S_ISREG(file.existing->st_mode)) return DosError::accessDenied;
    // Tested here because the host lets a privileged process open a 0444 file for writing.
    if (access != 0 && readOnly(*file.existing)) return DosError::accessDenied;
    const int flags = access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
    const int fd = ::openat(file.directory.get(), file.name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return DosError::accessDenied;
    return allocate({fd, std::nullopt, 0, access != 0});
}

std::variant<std::uint16_t, DosError> DosFileSystem::write(FileHandle handle, std::span<const std::uint8_t> bytes) {
    if (handle >= handles_.size() || !handles_[handle]) return DosError::invalidHandle;
    OpenHandle& open = *handles_[handle];
    if (!open.writable) return DosError::accessDenied;
    // The count returned has 16 bits, so one call takes at most 65535 bytes; given 70000, it
    // reports 65535 and the caller must send the rest.
    if (bytes.size() > 0xFFFF) bytes = bytes.first(0xFFFF);
    if (open.device) {
        if (*open.device == DosDevice::con) {
            for (const std::uint8_t b : bytes) console_(b);
        } else if (*open.device != DosDevice::nul) {
            // The enumerator's value is the index, so a device added to DosDevice must stay within
            // the size of devices_.
            auto& stream = devices_[static_cast<std::size_t>(*open.device)];
            stream.insert(stream.end(), bytes.begin(), bytes.end());
        }
        return static_cast<std::uint16_t>(bytes.size());
    }
    // Devices have returned above, so ftruncate only sees real files. It uses the handle's
    // position: on a newly opened file that is 0, which empties it.
    if (bytes.empty()) {
        if (::ftruncate(open.fd, static_cast<off_t>(open.position)) != 0) return DosError::accessDenied;
        return std::uint16_t{0};
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::pwrite(open.fd, bytes.data() + written, bytes.size() - written,
                                   static_cast<off_t>(open.position + written));
        if (n < 0 && errno == EINTR) continue;
        // An error ends the loop but keeps what was written: if the disk fills after 4096 bytes,
        // the call returns 4096, not an error.
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    open.position += written;
    return static_cast<std::uint16_t>(written);
}

std::optional<DosError> DosFileSystem::close(FileHandle handle) {
    if (handle >= handles_.size() || !handles_[handle]) return DosError::invalidHandle;
    if (handles_[handle]->fd >= 0) ::close(handles_[handle]->fd);
    handles_[handle].reset();
    return std::nullopt;
}

// The span looks into the live buffer, so a later write to the same device may invalidate it.
std::span<const std::uint8_t> DosFileSystem::deviceOutput(DosDevice device) const {
    return devices_[static_cast<std::size_t>(device)];
}

std::size_t DosFileSystem::openProgramHandles() const {
    std::size_t count = 0;
    for (std::size_t i = firstProgramHandle; i < handles_.size(); ++i) count += handles_[i] ? 1 : 0;
    return count;
}

}  // namespace selfdoc
