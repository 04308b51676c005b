/*
 * Decides from the terminfo database whether a terminal type must be refused. terminalRefusal()
 * tries the candidate directories in order, readEntry() loads a file, and
 * terminfoHasCursorAddressing() looks up one string capability in its bytes. The first entry that
 * parses settles the answer; files that are absent, too large or malformed are passed over.
 */
#include "terminal/terminal_capabilities.hh"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "host/unique_fd.hh"

namespace selfdoc {
namespace {

// The entry's place among the string capabilities, as ncurses numbers them.
constexpr std::size_t cursorAddressIndex = 10;
// Compiled entries are at most 32 KiB (4 KiB in the legacy format).
constexpr std::size_t largestEntry = 32768;

// The caller must have checked that `at` + 1 lies inside `bytes`.
std::uint16_t littleShort(std::span<const unsigned char> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

std::optional<std::vector<unsigned char>> readEntry(const std::string& path) {
    const UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) return std::nullopt;
    // One byte more than the limit, so that a file that is too large shows itself by filling past
    // it instead of being cut off unnoticed.
    std::vector<unsigned char> bytes(largestEntry + 1);
    std::size_t length = 0;
    while (length < bytes.size()) {
        const ssize_t n = read(file.get(), bytes.data() + length, bytes.size() - length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        length += static_cast<std::size_t>(n);
    }
    if (length > largestEntry) return std::nullopt;
    bytes.resize(length);
    return bytes;
}

// The directories ncurses searches, in its order.
std::vector<std::string> terminfoDirectories() {
    std::vector<std::string> directories;
    if (const char* own = std::getenv("TERMINFO"); own && *own) directories.emplace_back(own);
    if (const char* home = std::getenv("HOME"); home && *home) directories.push_back(std::string(home) + "/.terminfo");
    const std::vector<std::string> system = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
    if (const char* list = std::getenv("TERMINFO_DIRS"); list && *list) {
        std::string_view rest = list;
        while (true) {
            const std::size_t colon = rest.find(':');
            const std::string_view item = rest.substr(0, colon);
            // An empty item stands for the system directories: ":/opt/ti" searches those three
            // first, then /opt/ti. They are appended again at the end, which costs only repeated
            // lookups.
            if (item.empty()) {
                directories.insert(directories.end(), system.begin(), system.end());
            } else {
                directories.emplace_back(item);
            }
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    directories.insert(directories.end(), system.begin(), system.end());
    return directories;
}

}  // namespace

std::optional<bool> terminfoHasCursorAddressing(std::span<const unsigned char> entry) {
    constexpr std::size_t header = 12;
    if (entry.size() < header) return std::nullopt;
    const std::uint16_t magic = littleShort(entry, 0);
    // The two magic numbers differ in the size of the numeric capabilities: 0432 has 16-bit ones,
    // 01036 has 32-bit ones.
    if (magic != 0432 && magic != 01036) return std::nullopt;
    const std::size_t numberSize = magic == 01036 ? 4 : 2;
    const std::size_t namesSize = littleShort(entry, 2);
    const std::size_t boolCount = littleShort(entry, 4);
    const std::size_t numberCount = littleShort(entry, 6);
    const std::size_t stringCount = littleShort(entry, 8);
    const std::size_t tableSize = littleShort(entry, 10);
    // Names of 7 bytes and 38 flags end at 12 + 7 + 38 = 57, so the numbers start at 58.
    std::size_t at = header + namesSize + boolCount;
    if (at % 2) ++at;  // the numbers start on an even byte
    at += numberCount * numberSize;
    // This bound covers the offsets and the string table, so the read of the offset below stays
    // inside the entry.
    if (at + stringCount * 2 + tableSize > entry.size()) return std::nullopt;
    // An entry may stop its offsets early, and capabilities beyond the count are absent; index 10
    // needs a count of at least 11.
    if (stringCount <= cursorAddressIndex) return false;
    const auto offset = static_cast<std::int16_t>(littleShort(entry, at + cursorAddressIndex * 2));
    // -1 absent, -2 cancelled.
    return offset >= 0 && static_cast<std::size_t>(offset) < tableSize;
}

std::optional<std::string> terminalRefusal(std::string_view term) {
    std::string shown(term);
    // The name comes from the environment and goes into a message, so control and non-ASCII bytes
    // become '?'. Where char is signed, bytes from 0x80 up are negative and the first test catches
    // them.
    for (char& c : shown) {
        if (c < 0x20 || c > 0x7E) c = '?';
    }
    const std::string message = "the terminal (TERM=" + shown + ") cannot place the cursor, which the viewer needs";
    if (term == "dumb") return message;
    // A name that would lead out of the database is no terminal type.
    if (term.empty() || term.find('/') != std::string_view::npos || term.starts_with('.')) return std::nullopt;
    static constexpr char hex[] = "0123456789abcdef";
    const auto first = static_cast<unsigned char>(term[0]);
    for (const std::string& directory : terminfoDirectories()) {
        // The database files entries under the name's first letter or under its code in hex:
        // "xterm" is tried as x/xterm and then 78/xterm.
        for (const std::string& letter : {std::string(1, term[0]), std::string{hex[first >> 4], hex[first & 15]}}) {
            const std::optional<std::vector<unsigned char>> entry =
                readEntry(directory + "/" + letter + "/" + std::string(term));
            if (!entry) continue;
            const std::optional<bool> addressing = terminfoHasCursorAddressing(*entry);
            if (!addressing) continue;
            return *addressing ? std::nullopt : std::optional(message);
        }
    }
    return std::nullopt;
}

}  // namespace selfdoc
