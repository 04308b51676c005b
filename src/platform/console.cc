/*
 * Sends text to the standard descriptors with plain write calls and takes a program's name from
 * its path. Both output functions share one loop that finishes partial writes, but only the one
 * for standard output reports failure.
 */
#include "platform/console.hh"

#include <unistd.h>

#include <cerrno>

namespace selfdoc {
namespace {

bool writeAllTo(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

bool writeOut(std::string_view text) { return writeAllTo(STDOUT_FILENO, text); }

void writeError(std::string_view text) { [[maybe_unused]] const bool written = writeAllTo(STDERR_FILENO, text); }

std::string_view programNameOf(const char* argv0) {
    const std::string_view path = argv0 && *argv0 ? argv0 : "document";
    // "/usr/bin/view" gives "view"; a path ending in a slash leaves nothing and falls back to
    // "document".
    const auto slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return name.empty() ? "document" : name;
}

}  // namespace selfdoc
