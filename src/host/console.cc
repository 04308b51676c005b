/*
 * Writes text to the standard descriptors and makes names printable there. Both writers share one
 * loop, which runs until the text is used up or the kernel refuses it. A name is walked front to
 * back, ASCII byte by byte and the rest by decoded character, and is copied or escaped piece by
 * piece. The writers escape nothing, so names must be escaped before they go into a message.
 */
#include "host/console.hh"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "codepage/utf8.hh"

namespace selfdoc {
namespace {

bool writeAllTo(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        // Zero counts as refusal too, since retrying without progress could loop forever.
        if (written <= 0) return false;
        // A write may take only part: if 4 of 10 bytes went out, the next round offers the other
        // 6.
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string hexEscape(char prefix, unsigned value, int digits) {
    // Room for the backslash, the prefix, eight hex digits of a 32-bit value and the terminating
    // null: 11 bytes.
    char escaped[12];
    std::snprintf(escaped, sizeof escaped, "\\%c%0*X", prefix, digits, value);
    return escaped;
}

bool steersTheTerminal(char32_t c) {
    return (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string shownName(std::string_view name) {
    std::string shown;
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t start = at;
        // Where char is signed, 0x9B would be negative and pass for ASCII without this cast.
        const auto byte = static_cast<unsigned char>(name[at]);
        if (byte < 0x80) {
            ++at;
            switch (byte) {
                case '\\':
                    shown += "\\\\";
                    break;
                case '\a':
                    shown += "\\a";
                    break;
                case '\b':
                    shown += "\\b";
                    break;
                case '\t':
                    shown += "\\t";
                    break;
                case '\n':
                    shown += "\\n";
                    break;
                case '\v':
                    shown += "\\v";
                    break;
                case '\f':
                    shown += "\\f";
                    break;
                case '\r':
                    shown += "\\r";
                    break;
                case 0x1B:
                    shown += "\\e";
                    break;
                default:
                    if (byte < 0x20 || byte == 0x7F) {
                        shown += hexEscape('x', byte, 2);
                    } else {
                        shown += static_cast<char>(byte);
                    }
            }
            continue;
        }
        // Only this call moves `at` here, so it must advance on failure too, or the loop would not
        // end.
        const std::optional<char32_t> character = nextCodePoint(name, at);
        if (!character) {
            shown += hexEscape('x', byte, 2);
        } else if (steersTheTerminal(*character)) {
            // Four digits suffice, as the highest character matched is 0x2069.
            shown += hexEscape('u', static_cast<unsigned>(*character), 4);
        } else {
            shown.append(name.substr(start, at - start));
        }
    }
    return shown;
}

bool writeOut(std::string_view text) { return writeAllTo(STDOUT_FILENO, text); }

void writeError(std::string_view text) { [[maybe_unused]] const bool written = writeAllTo(STDERR_FILENO, text); }

// The result points into argv0 or a literal, so it must not outlive argv0.
std::string_view programNameOf(const char* argv0) {
    const std::string_view path = argv0 && *argv0 ? argv0 : "document";
    const auto slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // A path ending in a slash, such as "bin/", leaves an empty last part.
    return name.empty() ? "document" : name;
}

}  // namespace selfdoc
