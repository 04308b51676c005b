#include "host/file_replacement.hh"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace selfdoc {

std::string temporaryNameBeside(const std::string& name) {
    std::uint32_t random = 0;
    if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
        static std::uint32_t counter = 0;
        random = static_cast<std::uint32_t>(::getpid()) * 2654435761u + ++counter;
    }
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(random));
    return "." + name + suffix + ".new";
}

std::optional<FileReplacement> FileReplacement::begin(int directoryFd, std::string name, mode_t mode, bool exactMode) {
    UniqueFd directory(::fcntl(directoryFd, F_DUPFD_CLOEXEC, 0));
    if (!directory.valid()) return std::nullopt;
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::string temporary = temporaryNameBeside(name);
        UniqueFd file(::openat(directory.get(), temporary.c_str(),
                               O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode));
        if (!file.valid()) {
            if (errno == EEXIST) continue;
            return std::nullopt;
        }
        FileReplacement replacement(std::move(directory), std::move(name), std::move(temporary), std::move(file));
        if (exactMode && ::fchmod(replacement.fd(), mode) != 0) return std::nullopt;
        return replacement;
    }
    return std::nullopt;
}

namespace {

// The numbered names tried for an older backup before the replacement gives up.
constexpr unsigned numberedBackupLimit = 9999;

// A rename that never replaces what has the new name. Where the file system cannot say
// so atomically, the name is looked at first.
int renameNoReplace(int directory, const std::string& from, const std::string& to) {
    if (::renameat2(directory, from.c_str(), directory, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    struct stat there {};
    if (::fstatat(directory, to.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::renameat(directory, from.c_str(), directory, to.c_str());
}

}  // namespace

FileReplacement::~FileReplacement() { discard(); }

void FileReplacement::discard() {
    const int error = errno;
    if (!temporary_.empty() && directory_.valid()) ::unlinkat(directory_.get(), temporary_.c_str(), 0);
    temporary_.clear();
    file_.reset();
    errno = error;
}

bool FileReplacement::moveOlderBackupAside() {
    const std::string backup = backupName(name_);
    struct stat existing {};
    if (::fstatat(directory_.get(), backup.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    // A directory of that name is no backup of ours: it stays, and nothing is replaced.
    if (S_ISDIR(existing.st_mode)) {
        errno = EISDIR;
        return false;
    }
    for (unsigned n = 1; n <= numberedBackupLimit; ++n) {
        if (renameNoReplace(directory_.get(), backup, numberedBackupName(name_, n)) == 0) return true;
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

// A hard link keeps the old file as NAME~ while the name still holds it, so that the name
// is never missing; where the file system has no hard links, the old file is moved instead.
bool FileReplacement::keepOld() {
    struct stat existing {};
    if (::fstatat(directory_.get(), name_.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (!S_ISREG(existing.st_mode)) return false;
    if (!moveOlderBackupAside()) return false;
    const std::string backup = backupName(name_);
    const std::string link = temporaryNameBeside(name_);
    if (::linkat(directory_.get(), name_.c_str(), directory_.get(), link.c_str(), 0) == 0) {
        if (renameNoReplace(directory_.get(), link, backup) == 0) return true;
        const int error = errno;
        ::unlinkat(directory_.get(), link.c_str(), 0);
        errno = error;
        return false;
    }
    if (errno != EPERM && errno != EXDEV && errno != EMLINK && errno != ENOTSUP && errno != EOPNOTSUPP) return false;
    if (renameNoReplace(directory_.get(), name_, backup) != 0) return false;
    if (::renameat(directory_.get(), temporary_.c_str(), directory_.get(), name_.c_str()) == 0) {
        temporary_.clear();
        return true;
    }
    ::renameat(directory_.get(), backup.c_str(), directory_.get(), name_.c_str());
    return false;
}

bool FileReplacement::commit() {
    if (temporary_.empty() || !file_.valid()) return false;
    const bool written = ::fsync(file_.get()) == 0 && ::close(file_.release()) == 0;
    if (!written || !keepOld()) {
        discard();
        return false;
    }
    // The fallback of keepOld has given the name already.
    if (!temporary_.empty()) {
        if (::renameat(directory_.get(), temporary_.c_str(), directory_.get(), name_.c_str()) != 0) {
            discard();
            return false;
        }
        temporary_.clear();
    }
    ::fsync(directory_.get());
    return true;
}

}  // namespace selfdoc
