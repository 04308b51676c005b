#include "authoring/document_check.hh"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <tuple>

#include "authoring/markup_summary.hh"
#include "platform/cp437.hh"
#include "render/page_render.hh"

namespace selfdoc {
namespace {

constexpr int screenColumns = 80;
constexpr int pageRows = 23;
constexpr std::size_t hotkeySlots = 20;
constexpr std::size_t targetLimit = 10;

bool isLineEnd(std::uint8_t b) { return b == '\r' || b == '\n'; }
std::uint8_t upper(std::uint8_t b) { return b >= 'a' && b <= 'z' ? static_cast<std::uint8_t>(b - 32) : b; }

// A byte as the author reads it in a message: its glyph, or its name when it is a line end.
std::string shown(std::uint8_t b) {
    if (b == '\r') return "CR";
    if (b == '\n') return "LF";
    return "'" + cp437GlyphUtf8(b) + "'";
}

std::string shownText(std::span<const std::uint8_t> bytes) {
    std::string out;
    for (const std::uint8_t b : bytes) out += cp437GlyphUtf8(b);
    return out;
}

struct HotkeyDefinition {
    std::uint8_t key = 0;
    std::vector<std::uint8_t> target;
    std::size_t targetAt = 0;  // text index of the target's first byte
    std::size_t line = 0;      // from 0
    std::size_t byte = 0;      // of the tilde within its line
};

struct Place {
    std::size_t line = 0;
    std::size_t byte = 0;
};

class TextChecker {
public:
    explicit TextChecker(std::span<const std::uint8_t> text) : text_(text) {
        for (std::size_t start = 0; start < text_.size();) {
            lineStarts_.push_back(start);
            std::size_t next = start;
            while (next < text_.size() && text_[next] != '\n') ++next;
            start = next + 1;
        }
    }

    DocumentCheck run() {
        for (std::size_t k = 0; k < lineStarts_.size(); ++k) {
            drawLine(k);
            scanLabels(k);
        }
        checkLabels();
        checkHotkeys();
        result_.starts.insert(result_.starts.begin(), StartPoint{0, 0, "the first page", 1, 1, true});
        sortFindings(result_.findings);
        return std::move(result_);
    }

private:
    std::size_t lineEnd(std::size_t k) const {
        std::size_t end = lineStarts_[k];
        while (end < text_.size() && !isLineEnd(text_[end])) ++end;
        return end;
    }
    bool more() const { return at_ < text_.size(); }
    std::uint8_t take() { return text_[at_++]; }
    std::optional<std::uint8_t> peek() const {
        if (!more()) return std::nullopt;
        return text_[at_];
    }

    void add(std::size_t textIndex, std::string kind, std::string message) {
        const std::size_t k = line_;
        result_.findings.push_back({k + 1, textIndex - lineStarts_[k] + 1, std::move(kind), std::move(message)});
    }

    // One column used; true while the drawing goes on.
    bool useColumn() {
        ++column_;
        return column_ < screenColumns;
    }

    // Draws line k from its start as the line drawing does, with the view's offset at 0.
    void drawLine(std::size_t k) {
        line_ = k;
        at_ = lineStarts_[k];
        column_ = 0;
        while (more()) {
            const std::size_t tildeAt = at_;
            const std::uint8_t b = take();
            if (isLineEnd(b)) return;
            if (b != '~') {
                if (!useColumn()) return cutLine();
                continue;
            }
            const auto next = peek();
            if (!next) {
                (void)useColumn();
                return;
            }
            bool used = true;
            switch (*next) {
                case '~':
                case 'R':
                case 'r':
                    take();
                    break;
                case '=':
                    take();
                    hotkeyMarkup(tildeAt);
                    break;
                case '{':
                    used = false;
                    break;
                case '/':
                    take();
                    command(tildeAt);
                    used = false;
                    break;
                case '#':
                    take();
                    if (more() && take() == '\r') add(tildeAt, "label-name", "a label at the end of the line takes the line's CR as its name; no key reaches it");
                    used = false;
                    break;
                default:
                    used = false;
                    if (isHexDigit(*next)) {
                        if (at_ + 1 < text_.size() && isHexDigit(text_[at_ + 1])) {
                            at_ += 2;
                        } else {
                            const std::uint8_t second = at_ + 1 < text_.size() ? text_[at_ + 1] : '\r';
                            add(tildeAt, "colour-code",
                                "colour code with a bad second digit " + shown(second) +
                                    ": the tilde is dropped and the digit shown; a colour code is '~' and two of 0-9, A-F");
                        }
                    } else {
                        used = true;
                        if (*next > 0x20 && *next < 0x7F) {
                            add(tildeAt, "lone-tilde",
                                "'~" + cp437GlyphUtf8(*next) + "' is no markup: the tilde is shown as it stands; write '~~' for a tilde");
                        }
                    }
            }
            if (used && !useColumn()) return cutLine();
        }
    }

    // Column 80 is used: the rest of the line is not read, its markup never acts.
    void cutLine() {
        const std::size_t end = lineEnd(line_);
        std::size_t first = at_;
        while (first < end && text_[first] == ' ') ++first;
        if (first >= end) return;
        const bool markup = std::find(text_.begin() + static_cast<std::ptrdiff_t>(first),
                                      text_.begin() + static_cast<std::ptrdiff_t>(end), '~') !=
                            text_.begin() + static_cast<std::ptrdiff_t>(end);
        const std::size_t shownLength = std::min<std::size_t>(end - first, 20);
        add(at_, "line-cut",
            "the line passes column 80: \"" + shownText(text_.subspan(first, shownLength)) +
                (end - first > shownLength ? "...\"" : "\"") + " is never shown" +
                (markup ? ", and the markup there never acts" : ""));
    }

    void hotkeyMarkup(std::size_t tildeAt) {
        if (!more()) return;
        const std::uint8_t key = upper(take());
        if (key == '\r') add(tildeAt, "hotkey-markup", "hotkey markup at the end of the line takes the line's CR as its key");
        if (!more()) return;
        const std::uint8_t x = take();
        if (x != '"') {
            if (key != '\r') deletions_.push_back({key, {}, 0, line_, tildeAt - lineStarts_[line_]});
            return;
        }
        const bool known = std::any_of(slots_.begin(), slots_.end(), [&](std::uint8_t k) { return k == key; });
        if (!known && slots_.size() == hotkeySlots) {
            add(tildeAt, "hotkey-table-full",
                "a 21st hotkey " + shown(key) + ": the table holds 20 keys, so the key and its target are shown as text");
            return;
        }
        if (!known) slots_.push_back(key);
        HotkeyDefinition definition{key, {}, at_, line_, tildeAt - lineStarts_[line_]};
        bool closed = false;
        bool crossedLine = false;
        while (definition.target.size() < targetLimit && more()) {
            const std::uint8_t b = take();
            if (b == '"') {
                closed = true;
                break;
            }
            if (isLineEnd(b)) crossedLine = true;
            definition.target.push_back(upper(b));
        }
        const auto quoteLater = [&] {
            for (std::size_t i = at_; i < text_.size() && !isLineEnd(text_[i]); ++i) {
                if (text_[i] == '"') return true;
            }
            return false;
        };
        if (!closed && !crossedLine && quoteLater()) {
            add(tildeAt, "hotkey-target",
                "the target of hotkey " + shown(key) + " has more than 10 characters: the rest and the closing quotation mark are shown");
        } else if (!closed) {
            add(tildeAt, "unclosed-brace",
                "the target of hotkey " + shown(key) + " has no closing quotation mark" +
                    (crossedLine ? ": it runs on across the end of the line" : ": 10 characters are taken, the rest is shown"));
        }
        definitions_.push_back(std::move(definition));
    }

    void command(std::size_t tildeAt) {
        if (!more()) return;
        const std::uint8_t letter = take();
        if (letter == '\r') {
            add(tildeAt, "unknown-command", "'~/' at the end of the line names no command");
            return;
        }
        if (!isCommandLetter(letter)) {
            add(tildeAt, "unknown-command",
                "'~/" + cp437GlyphUtf8(letter) + "' is no command: it is dropped and nothing is shown" +
                    (letter >= 'a' && letter <= 'z' ? "; command letters are capitals" : ""));
            return;
        }
        if (letter >= '0' && letter <= '9') labelCommands_.push_back({letter, {line_, tildeAt - lineStarts_[line_]}});
        if (letter == '{') {
            (void)braceText(tildeAt, letter);
            return;
        }
        if (letter != 'F' && letter != 'H' && letter != 'X') return;
        if (!more()) return;
        const std::uint8_t open = take();
        if (open != '{') {
            const std::string what = letter == 'X' ? "runs nothing and goes to the top"
                                     : letter == 'F' ? "blanks the status help"
                                                     : "blanks the title";
            add(tildeAt, "unclosed-brace",
                "'~/" + std::string(1, static_cast<char>(letter)) + "' without '{': it " + what + " and drops " + shown(open));
            return;
        }
        const auto text = braceText(tildeAt, letter);
        if (letter == 'X') {
            std::string message = "runs the program \"" + shownText(text) + "\" through the command interpreter";
            if (line_ < static_cast<std::size_t>(pageRows)) {
                message += "; it is on the first page, so it runs as soon as the document opens and again after every return";
            }
            add(tildeAt, "runs-program", message);
        }
    }

    // Up to the first '}' or CR, which is taken.
    std::span<const std::uint8_t> braceText(std::size_t tildeAt, std::uint8_t letter) {
        const std::size_t from = at_;
        while (more()) {
            const std::uint8_t b = take();
            if (b == '}') return text_.subspan(from, at_ - 1 - from);
            if (b == '\r') {
                add(tildeAt, "unclosed-brace",
                    "the text of '~/" + cp437GlyphUtf8(letter) + "' has no closing '}': the end of the line ends it");
                return text_.subspan(from, at_ - 1 - from);  // the LF then ends the line
            }
        }
        return text_.subspan(from, at_ - from);
    }

    // The labels of line k as the label jump finds them: only CR ends the line, "~~" is no
    // tilde of a label.
    void scanLabels(std::size_t k) {
        line_ = k;
        const std::size_t start = lineStarts_[k];
        std::size_t i = start;
        const auto byteAt = [&](std::size_t at) -> std::optional<std::uint8_t> {
            if (at >= text_.size()) return std::nullopt;
            return text_[at];
        };
        while (auto b = byteAt(i)) {
            if (*b == '\r') return;
            if (*b != '~') {
                ++i;
                continue;
            }
            std::size_t tilde = i;
            for (;;) {
                const auto after = byteAt(tilde + 1);
                if (!after || *after == '\r') return;
                if (*after == '~') {
                    i = tilde + 2;
                    break;
                }
                if (*after != '#') {
                    i = tilde + 2;
                    break;
                }
                const auto name = byteAt(tilde + 2);
                if (!name || *name == '\r') return;
                if (*name >= '0' && *name <= '9') {
                    labels_[*name - '0'].push_back({k, tilde - start});
                    i = tilde + 3;
                    break;
                }
                if (*name == '~') {
                    tilde += 2;
                    continue;
                }
                add(tilde, "label-name",
                    "label '~#" + cp437GlyphUtf8(*name) + "' is hidden, but no key reaches it: labels are named 0 to 9");
                i = tilde + 3;
                break;
            }
        }
    }

    static std::string functionKey(int digit) { return "F" + std::to_string(digit == 0 ? 10 : digit); }

    void checkLabels() {
        bool anyLabel = false;
        for (int d = 0; d < 10; ++d) {
            for (const Place& place : labels_[d]) {
                anyLabel = true;
                result_.starts.push_back({static_cast<std::uint16_t>(place.line), static_cast<std::uint16_t>(place.byte),
                                          "label " + std::to_string(d), place.line + 1, place.byte + 1});
            }
        }
        for (const auto& [digit, place] : labelCommands_) {
            if (!labels_[digit - '0'].empty()) continue;
            line_ = place.line;
            add(lineStarts_[place.line] + place.byte, "label-missing",
                "'~/" + std::string(1, static_cast<char>(digit)) + "' asks for a jump to label " +
                    std::string(1, static_cast<char>(digit)) + ", which the text does not hold");
        }
        if (!anyLabel && labelCommands_.empty()) return;
        std::vector<std::string> keys;
        for (int d = 1; d <= 10; ++d) {
            if (labels_[d % 10].empty()) keys.push_back(functionKey(d % 10));
        }
        if (keys.empty()) return;
        std::string list;
        for (std::size_t i = 0; i < keys.size(); ++i) list += (i == 0 ? "" : i + 1 == keys.size() ? " and " : ", ") + keys[i];
        result_.findings.push_back({0, 0, "label-missing",
                                    list + (keys.size() == 1 ? " has no label" : " have no label") +
                                        " to jump to (F10 jumps to label 0): such a key leaves the view as it is"});
    }

    // Where a hotkey's search lands first from the line after its definition, going round
    // the text; none when the target stands nowhere but in definitions.
    std::optional<std::size_t> landing(const HotkeyDefinition& d) const {
        std::set<std::size_t> targetStarts;
        for (const auto& other : definitions_) targetStarts.insert(other.targetAt);
        const std::size_t lines = lineStarts_.size();
        for (std::size_t n = 1; n <= lines; ++n) {
            const std::size_t k = (d.line + n) % lines;
            const std::size_t start = lineStarts_[k];
            const std::size_t end = lineEnd(k);
            for (std::size_t i = start; i + d.target.size() <= end; ++i) {
                if (targetStarts.contains(i)) continue;
                bool match = true;
                for (std::size_t j = 0; j < d.target.size() && match; ++j) match = upper(text_[i + j]) == d.target[j];
                if (match) return k;
            }
        }
        return std::nullopt;
    }

    void checkHotkeys() {
        std::array<const HotkeyDefinition*, 256> first{};
        for (const auto& d : definitions_) {
            line_ = d.line;
            const std::size_t at = lineStarts_[d.line] + d.byte;
            if (const HotkeyDefinition* earlier = first[d.key]; earlier && d.target != earlier->target) {
                add(at, "hotkey-twice",
                    "hotkey " + shown(d.key) + " is defined again (first on line " + std::to_string(earlier->line + 1) +
                        ", column " + std::to_string(earlier->byte + 1) + "): the definition drawn last is the one in force");
            } else if (earlier) {
                add(at, "hotkey-twice",
                    "hotkey " + shown(d.key) + " is defined a second time with the same target (first on line " +
                        std::to_string(earlier->line + 1) + ")");
            }
            if (!first[d.key]) first[d.key] = &d;
            if (d.target.empty()) {
                add(at, "hotkey-target", "hotkey " + shown(d.key) + " has an empty target: the key is taken and does nothing");
                continue;
            }
            if (const auto k = landing(d)) {
                if (first[d.key] == &d) {
                    result_.starts.push_back({static_cast<std::uint16_t>(*k), 0, "hotkey " + shown(d.key), d.line + 1, d.byte + 1});
                }
            } else {
                add(at, "hotkey-target",
                    "the target \"" + shownText(d.target) + "\" of hotkey " + shown(d.key) +
                        " stands nowhere else in the text: the key leaves the view as it is");
            }
        }
        for (const auto& del : deletions_) {
            if (first[del.key]) continue;
            line_ = del.line;
            add(lineStarts_[del.line] + del.byte, "hotkey-undefined",
                "hotkey " + shown(del.key) + " is removed here but defined nowhere (a definition needs '\"' after the key)");
        }
    }

    std::span<const std::uint8_t> text_;
    std::vector<std::size_t> lineStarts_;
    std::size_t line_ = 0;
    std::size_t at_ = 0;
    int column_ = 0;
    DocumentCheck result_;
    std::vector<std::uint8_t> slots_;
    std::vector<HotkeyDefinition> definitions_;
    std::vector<HotkeyDefinition> deletions_;
    std::array<std::vector<Place>, 10> labels_;
    std::vector<std::pair<std::uint8_t, Place>> labelCommands_;
};

}  // namespace

void sortFindings(std::vector<Finding>& findings) {
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        return std::tie(a.line, a.column) < std::tie(b.line, b.column);
    });
}

DocumentCheck checkDocumentText(std::span<const std::uint8_t> text) { return TextChecker(text).run(); }

}  // namespace selfdoc
