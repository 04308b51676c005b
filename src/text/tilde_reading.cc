#include "text/tilde_reading.hh"

#include <algorithm>
#include <vector>

namespace selfdoc {
namespace {

constexpr char32_t quotationMark = 0x22;
constexpr std::size_t hotkeyTargetLength = 10;

bool lineEnd(char32_t c) { return c == '\r' || c == '\n'; }
bool digit(char32_t c) { return c >= '0' && c <= '9'; }
bool letterOrDigit(char32_t c) { return digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool hexDigit(char32_t c) { return digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool commandLetter(char32_t c) {
    return digit(c) || (c != 0 && std::u32string_view(U"UDTSBQONWXHFPRZ{").find(c) != std::u32string_view::npos);
}
bool pathCharacter(char32_t c) { return letterOrDigit(c) || c == '.' || c == '-' || c == '_' || c == '/'; }

template <typename Text>
class Scan {
public:
    explicit Scan(Text text) : text_(text) {}

    TildeSigns signs() {
        TildeSigns out;
        std::size_t line = 1;
        for (std::size_t index = 0; index < text_.size() && !(out.authored && out.strayLine); ++index) {
            const char32_t character = at(index);
            if (character == '\n' || (character == '\r' && at(index + 1) != '\n')) ++line;
            if (character != '~') continue;
            if (at(index + 1) == '~') {
                ++index;  // an escaped tilde, whatever follows it
                continue;
            }
            if (const auto found = constructAt(index); found && !out.authored) {
                out.authored = AuthoredMarkup{line, found->what, sequence(index, found->length)};
            } else if (!out.strayLine && stray(index)) {
                out.strayLine = line;
            }
        }
        return out;
    }

private:
    // The byte at i, or 0 past the end.
    char32_t at(std::size_t i) const { return i < text_.size() ? static_cast<char32_t>(text_[i]) : 0; }

    struct Construct {
        std::string_view what;
        std::size_t length;  // of what names it: "~#1", "~=k\"", "~/H{"
    };

    std::optional<Construct> constructAt(std::size_t tilde) const {
        const char32_t kind = at(tilde + 1);
        if (kind == '#' && digit(at(tilde + 2))) return Construct{"a label", 3};
        if (kind == '=' && letterOrDigit(at(tilde + 2)) && at(tilde + 3) == quotationMark && closedTarget(tilde + 4)) {
            return Construct{"a hotkey definition", 4};
        }
        if (kind != '/') return std::nullopt;
        const char32_t letter = at(tilde + 2);
        if ((letter == 'H' || letter == 'F' || letter == 'X') && at(tilde + 3) == '{' && closedBrace(tilde + 4)) {
            return Construct{letter == 'H'   ? "a title command"
                             : letter == 'F' ? "a status command"
                                             : "a run command",
                             4};
        }
        if (digit(letter) && !pathCharacter(at(tilde + 3))) return Construct{"a label jump", 3};
        return std::nullopt;
    }

    // A tilde that the drawing shows as itself, or drops with a single digit after it, or a
    // command letter that is none.
    bool stray(std::size_t tilde) const {
        const char32_t next = at(tilde + 1);
        if (next == '=' || next == '{' || next == '#' || next == 'R' || next == 'r') return false;
        if (next == '/') return !commandLetter(at(tilde + 2));
        if (hexDigit(next)) return !hexDigit(at(tilde + 2));
        return true;
    }

    bool closedTarget(std::size_t from) const {
        for (std::size_t i = from; i <= from + hotkeyTargetLength && i < text_.size(); ++i) {
            if (at(i) == quotationMark) return true;
            if (lineEnd(at(i))) return false;
        }
        return false;
    }

    bool closedBrace(std::size_t from) const {
        for (std::size_t i = from; i < text_.size() && !lineEnd(at(i)); ++i) {
            if (at(i) == '}') return true;
        }
        return false;
    }

    // The characters that name the construct; the hotkey's key may be any byte.
    std::string sequence(std::size_t tilde, std::size_t length) const {
        std::string out;
        for (std::size_t i = tilde; i < tilde + length && i < text_.size(); ++i) {
            const char32_t c = at(i);
            if (c < 0x20 || c > 0x7E) break;
            out += static_cast<char>(c);
        }
        return out;
    }

    Text text_;
};

std::string plural(std::size_t count, std::string_view noun) {
    return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

}  // namespace

TildeSigns findTildeSigns(std::span<const std::uint8_t> text) {
    if (std::find(text.begin(), text.end(), '\b') == text.end()) return Scan(text).signs();
    // Overstrike as man writes it: of "X\bX" and "_\bX" the last character shows.
    std::vector<std::uint8_t> shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i + 2 < text.size() && text[i + 1] == '\b' && text[i] != '\n' && text[i + 2] != '\n') {
            ++i;
            continue;
        }
        shown.push_back(text[i]);
    }
    return Scan(std::span<const std::uint8_t>(shown)).signs();
}

TildeSigns findTildeSigns(std::u32string_view text) { return Scan(text).signs(); }

std::string tildeNotice(std::size_t tildes, const TildeSigns& signs) {
    const std::string count = plural(tildes, "tilde");
    const auto& authored = signs.authored;
    const std::string construct = authored ? std::string(authored->what) + " \"" + authored->sequence + "\" on line " +
                                                 std::to_string(authored->line)
                                           : std::string();
    if (signs.readAsMarkup()) {
        return "read as markup for " + construct + ": " + count + "; --literal shows them as they are";
    }
    if (!authored) return "shown as it is: " + count + " kept; --markup reads them as markup";
    return "shown as it is: " + count + " kept, " + construct + " but a tilde that starts nothing on line " +
           std::to_string(*signs.strayLine) + "; --markup reads them as markup";
}

}  // namespace selfdoc
