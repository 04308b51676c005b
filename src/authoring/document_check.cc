#include "authoring/document_check.hh"

#include <algorithm>
#include <array>
#include <bitset>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "authoring/markup_reach.hh"
#include "authoring/markup_tokens.hh"
#include "base/scan_codes.hh"
#include "base/screen_geometry.hh"
#include "codepage/cp437.hh"
#include "control/key_translation.hh"
#include "render/hotkey_table.hh"

namespace selfdoc {
namespace {

constexpr int screenColumns = ScreenSize::columns;
constexpr int pageRows = ScreenSize::textRows;
constexpr std::uint8_t cr = 0x0D;
constexpr std::uint8_t lf = 0x0A;
constexpr std::uint8_t quote = 0x22;

bool isLineEnd(std::uint8_t b) { return b == cr || b == lf; }

// A byte as the author reads it in a message: its glyph, or its name when it is a control.
std::string shown(std::uint8_t b) {
    if (b == cr) return "CR";
    if (b == lf) return "LF";
    if (b == 0x1B) return "Esc";
    if (b == 0) return "NUL";
    return "'" + cp437GlyphUtf8(b) + "'";
}

std::string shownText(std::span<const std::uint8_t> bytes) {
    std::string out;
    for (const std::uint8_t b : bytes) out += cp437GlyphUtf8(b);
    return out;
}

// Joins names for a sentence: one item stands alone, two give "a and b", three give "a, b and c".
// The separator is chosen by the item about to be added, so the last of several gets " and ". An
// empty list gives an empty string, which is why callers test for that first.
std::string listed(const std::vector<std::string>& items) {
    std::string list;
    for (std::size_t i = 0; i < items.size(); ++i)
        list += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return list;
}

// The viewer's own keys as the key table names them, by the character code a hotkey would
// have to take to catch them: hotkeys are looked up first, by the upper-cased character.
struct ViewerKey {
    std::uint8_t scan;
    std::uint8_t character;  // what the key gives on a US keyboard; 0 for the keys without one
    const char* name;
};
constexpr std::array viewerKeys = {
    ViewerKey{ScanCode::left, 0, "Left"},
    ViewerKey{ScanCode::right, 0, "Right"},
    ViewerKey{ScanCode::home, 0, "Home"},
    ViewerKey{ScanCode::end, 0, "End"},
    ViewerKey{ScanCode::esc, 0x1B, "Esc (quit)"},
    ViewerKey{ScanCode::pgUp, 0, "PgUp"},
    ViewerKey{ScanCode::pgDn, 0, "PgDn"},
    ViewerKey{ScanCode::down, 0, "Down"},
    ViewerKey{ScanCode::up, 0, "Up"},
    ViewerKey{ScanCode::t, 'T', "T (write out)"},
    ViewerKey{ScanCode::f, 'F', "F (find)"},
    ViewerKey{ScanCode::c, 'C', "C (find again)"},
    ViewerKey{ScanCode::n, 'N', "N (go to line)"},
    ViewerKey{ScanCode::s, 0x13, "Ctrl+S (scroll by itself)"},
    ViewerKey{ScanCode::u, 'U', "U (scroll backward by itself)"},
    ViewerKey{ScanCode::q, 'Q', "Q (quit)"},
};

// Which of the viewer's keys a hotkey on `key` takes away, read from the package's key table.
std::vector<std::string> keysTakenBy(const Segment& image, std::uint8_t key) {
    std::vector<std::string> names;
    if (key == 'S') names.push_back("S (switch the screen output)");
    // A hotkey on byte 0 catches the keys that give no character. The function keys are not in
    // viewerKeys and are named here; the arrows and paging keys follow from the loop below through
    // their character 0.
    if (key == 0) names.push_back("F1 to F10");
    // Only keys that the package's own table lists can be lost: if scan 0x14 is missing from it, a
    // hotkey on T takes nothing away and the result is empty. The names come in the order of the
    // table.
    for (const std::uint8_t scan : keyTableFromImage(image)) {
        if (scan == 0) continue;
        for (const ViewerKey& k : viewerKeys) {
            if (k.scan == scan && k.character == key) names.push_back(k.name);
        }
    }
    return names;
}

// Also used for hotkey removals, which leave the target empty and targetAt 0 and need only the key
// and the position.
struct HotkeyDefinition {
    std::uint8_t key = 0;
    std::vector<std::uint8_t> target;
    layout::Address targetAt = 0;  // the target's first byte
    std::size_t line = 0;          // from 0
    std::size_t byte = 0;          // of the tilde within its line
};

struct Place {
    std::size_t line = 0;
    std::size_t byte = 0;
};

class DocumentChecker {
public:
    explicit DocumentChecker(const DocumentPackage& package)
        : package_(package),
          memory_(package.segment()),
          ends_(package.segment()),
          lines_(package.entryCount() > 0 ? package.entryCount() - 1u : 0u) {}

    DocumentCheck run() {
        reach_ = reachableMarkup(package_);
        measureLines();
        for (std::uint16_t k = 0; k < lines_; ++k) {
            checkLineEnds(k);
            drawLine(k);
            scanLabels(k);
            checkCut(k);
        }
        checkLabels();
        checkHotkeys();
        checkCommands();
        std::set<std::uint8_t> keys;
        for (const ReachedCommand& d : reach_.hotkeyDefinitions) keys.insert(d.step.byte);
        result_.hotkeyTableMatters = keys.size() > HotkeyTable::slots || keys.contains(0);
        result_.starts.insert(result_.starts.begin(), StartPoint{0, 0, "the first page", 1, 1, true});
        // Starts that leave the same view run alike: the first names them.
        std::set<std::tuple<bool, std::uint16_t, std::uint16_t>> views;
        std::erase_if(result_.starts, [&](const StartPoint& start) {
            return !views.insert({start.atOpening, start.topLine, start.columnOffset}).second;
        });
        sortFindings(result_.findings);
        return std::move(result_);
    }

private:
    std::uint8_t byteAt(std::uint32_t at) const { return memory_.byte(static_cast<layout::Address>(at)); }
    std::uint32_t lineStart(std::size_t k) const { return package_.lineStart(static_cast<std::uint16_t>(k)); }
    // The bytes before the first CR or LF of line k, within its LineTable entries.
    std::uint32_t lineEnd(std::size_t k) const { return lineEnds_[k]; }
    void measureLines() {
        for (std::size_t k = 0; k < lines_; ++k) {
            std::uint32_t end = lineStart(k);
            const std::uint32_t next = lineStart(k + 1);
            while (end < next && !isLineEnd(byteAt(end))) ++end;
            lineEnds_.push_back(end);
        }
    }

    void add(FindingLevel level, std::size_t k, std::uint32_t at, std::string kind, std::string message) {
        result_.findings.push_back({level, k + 1, at - lineStart(k) + 1, std::move(kind), std::move(message)});
    }
    void addWhole(FindingLevel level, std::string kind, std::string message) {
        result_.findings.push_back({level, 0, 0, std::move(kind), std::move(message)});
    }

    // A line's bytes are its characters and its closing CR LF; a CR or LF among them ends
    // the drawing early.
    void checkLineEnds(std::size_t line) {
        const std::uint32_t start = lineStart(line);
        const std::uint32_t next = lineStart(line + 1);
        // A line ended by LF alone is that warning, not a line end inside the line.
        const bool crLf = next >= start + 2 && byteAt(next - 2) == cr && byteAt(next - 1) == lf;
        const bool lfAlone = !crLf && next > start && byteAt(next - 1) == lf;
        const std::uint32_t body = crLf ? next - 2 : lfAlone ? next - 1 : next;
        for (std::uint32_t i = start; i < body; ++i) {
            const std::uint8_t byte = byteAt(i);
            if (!isLineEnd(byte)) continue;
            const std::uint32_t rest = body - i - 1;
            add(FindingLevel::warning, line, i, "stray-line-end",
                "a " + shown(byte) +
                    " inside the line, which ends with CR LF only at its end: the drawing stops at it" +
                    (rest > 0 ? ", so the " + std::to_string(rest) + " bytes after it never show" : ""));
            return;
        }
        if (!crLf && next > start) {
            add(FindingLevel::warning, line, next - 1, "stray-line-end", "the line does not end with CR LF");
        }
    }

    // Draws a line from its start as the view with offset 0 does, with the hotkey table
    // filling in the order of the text, up to where the drawing leaves the line's own bytes
    // (markup that runs on across the line end is the reach's to follow): each byte of the
    // text is so read once.
    void drawLine(std::size_t line) {
        const std::uint32_t first = lineStart(line);
        const std::uint32_t end = lineStart(line + 1);
        int column = 0;
        for (std::uint32_t position = first; position >= first && position < end;) {
            MarkupStep step = readStep(memory_, static_cast<layout::Address>(position), &ends_);
            if (step.kind == StepKind::lineEnd) return;
            position = step.next;
            switch (step.kind) {
                case StepKind::loneTilde: {
                    const std::uint8_t after = byteAt(step.at + 1u);
                    if (after > 0x20 && after < 0x7F) {
                        add(FindingLevel::warning, line, step.at, "lone-tilde",
                            "'~" + cp437GlyphUtf8(after) +
                                "' is no markup: the tilde is shown as it stands; write '~~' for a tilde");
                    }
                    break;
                }
                case StepKind::droppedTilde:
                    if (step.byte != '{') {
                        add(FindingLevel::error, line, step.at, "colour-code",
                            "colour code with a bad second digit " + shown(byteAt(step.at + 2u)) +
                                ": the tilde is dropped and the digit shown; a colour code is '~' and two of 0-9, A-F");
                    }
                    break;
                case StepKind::label:
                    if (step.byte == cr) {
                        add(FindingLevel::warning, line, step.at, "label-name",
                            "a label at the end of the line takes the line's CR as its name; no key reaches it");
                    }
                    break;
                case StepKind::hotkeyDefinition:
                    position = hotkeyDefinition(line, step);
                    break;
                case StepKind::hotkeyDeletion:
                    if (step.byte == cr) {
                        add(FindingLevel::warning, line, step.at, "hotkey-markup",
                            "hotkey markup at the end of the line takes the line's CR as its key and draws the LF, so "
                            "the "
                            "drawing runs on into the next line");
                    } else {
                        deletions_.push_back({step.byte, {}, 0, line, step.at - lineStart(line)});
                    }
                    break;
                case StepKind::command:
                    command(line, step);
                    if (step.leavesPage) return;
                    break;
                default:
                    break;
            }
            if (step.usesColumn && ++column == screenColumns) return;
        }
    }

    // Returns where the drawing reads on: after the target, or after the key of a 21st.
    std::uint32_t hotkeyDefinition(std::size_t line, const MarkupStep& step) {
        const std::uint8_t key = step.byte;
        if (key == cr) {
            add(FindingLevel::warning, line, step.at, "hotkey-markup",
                "hotkey markup at the end of the line takes the line's CR as its key");
        }
        const bool known = std::find(slots_.begin(), slots_.end(), key) != slots_.end();
        if (!known && slots_.size() == HotkeyTable::slots) {
            add(FindingLevel::warning, line, step.at, "hotkey-table-full",
                "a 21st hotkey " + shown(key) +
                    ": the table holds 20 keys, so the key and its target are shown as text");
            return step.nextWhenFull;
        }
        if (!known) slots_.push_back(key);
        if (const auto taken = keysTakenBy(memory_, key); !taken.empty()) {
            add(FindingLevel::warning, line, step.at, "viewer-key",
                "hotkey " + shown(key) + " takes the viewer's own " + listed(taken) +
                    " away: pressing it jumps to the target instead");
        }
        const auto crossed = std::any_of(step.text.begin(), step.text.end(), isLineEnd);
        if (!step.closed) {
            // Where the closing quotation mark stands, when the line holds one after the target.
            std::optional<std::uint32_t> closing;
            for (std::uint32_t i = step.next, end = lineEnd(line); i < end && !crossed && !closing; ++i) {
                if (byteAt(i) == quote) closing = i;
            }
            if (closing && step.text.size() == HotkeyTable::targetLimit) {
                const std::uint32_t length = *closing - (step.at + 4u);
                add(FindingLevel::warning, line, step.at, "target-shows",
                    "the target of hotkey " + shown(key) + " has " + std::to_string(length) +
                        " characters: the key searches for the first 10, and " +
                        (length == HotkeyTable::targetLimit
                             ? std::string("the closing quotation mark is drawn as text after the blank cell")
                             : "the rest and the closing quotation mark are drawn as text"));
            } else {
                add(FindingLevel::error, line, step.at, "unclosed-brace",
                    "the target of hotkey " + shown(key) + " has no closing quotation mark" +
                        (crossed ? ": it runs on across the end of the line"
                                 : ": 10 characters are taken, the rest is shown"));
            }
        }
        definitions_.push_back(
            {key, step.text, static_cast<layout::Address>(step.at + 4), line, step.at - lineStart(line)});
        return step.next;
    }

    void command(std::size_t line, const MarkupStep& step) {
        const std::uint8_t letter = step.byte;
        if (letter == cr) {
            add(FindingLevel::error, line, step.at, "unknown-command", "'~/' at the end of the line names no command");
            return;
        }
        if (!isCommandLetter(letter)) {
            add(FindingLevel::error, line, step.at, "unknown-command",
                "'~/" + cp437GlyphUtf8(letter) + "' is no command: it is dropped and nothing is shown" +
                    (letter >= 'a' && letter <= 'z' ? "; command letters are capitals" : ""));
            return;
        }
        if (letter >= '0' && letter <= '9') labelCommands_.push_back({letter, {line, step.at - lineStart(line)}});
        if ((letter == 'F' || letter == 'H' || letter == 'X') && !step.opened) {
            const std::string what = letter == 'X'   ? "runs nothing and goes to the top"
                                     : letter == 'F' ? "blanks the status help"
                                                     : "blanks the title";
            add(FindingLevel::error, line, step.at, "unclosed-brace",
                "'~/" + std::string(1, static_cast<char>(letter)) + "' without '{': it " + what + " and drops " +
                    shown(byteAt(step.at + 3u)));
            return;
        }
        if (step.opened && !step.closed && !(letter == '{' && step.text.size() == searchTextLimit)) {
            add(FindingLevel::error, line, step.at, "unclosed-brace",
                "the text of '~/" + cp437GlyphUtf8(letter) + "' has no closing '}': the end of the line ends it");
        }
    }

    // Text that no drawing reaches, from any column offset the viewer can take: the part
    // of a long line past the last byte that Right (or a label jump) brings into view.
    void checkCut(std::size_t line) {
        const std::uint32_t start = lineStart(line);
        const std::uint32_t end = lineEnd(line);
        std::optional<std::uint32_t> last;
        for (std::uint32_t i = start; i < end; ++i) {
            if (reach_.drawn[static_cast<layout::Address>(i)]) last = i;
        }
        if (!last) return;
        std::uint32_t first = readStep(memory_, static_cast<layout::Address>(*last), &ends_).next;
        while (first < end && byteAt(first) == ' ') ++first;
        // Short of column 80, what no drawing reaches is inside markup: no column is lost.
        if (first >= end || first - start < static_cast<std::uint32_t>(screenColumns)) return;
        bool markup = false;
        std::string words;
        for (std::uint32_t i = first; i < end; ++i) {
            markup = markup || byteAt(i) == '~';
            if (i < first + 20) words += cp437GlyphUtf8(byteAt(i));
        }
        add(FindingLevel::warning, line, first, "line-cut",
            "the line runs on past the last column any view shows (byte " + std::to_string(first - start) + "): \"" +
                words + (end - first > 20 ? "...\"" : "\"") + " is never shown" +
                (markup ? ", and the markup there never acts" : ""));
    }

    // The labels in line k's own bytes as the label jump finds them: only CR ends the line,
    // "~~" is no tilde of a label.
    void scanLabels(std::size_t k) {
        const std::uint32_t start = lineStart(k);
        forEachLabel(
            memory_, start, 0,
            [&](std::uint32_t tilde, std::uint8_t name) {
                if (name >= '0' && name <= '9') {
                    labels_[name - '0'].push_back({k, tilde});
                    return;
                }
                add(FindingLevel::warning, k, start + tilde, "label-name",
                    "label '~#" + cp437GlyphUtf8(name) + "' is hidden, but no key reaches it: labels are named 0 to 9");
            },
            lineStart(k + 1) - start);
    }

    // Where a label jump can leave the view: each label the jump's search of a line from its
    // first byte stops at, the line at the top and the offset its byte. The scan of a line
    // without a CR runs on into the lines after it, but a view whose offset passes every line
    // of its page draws nothing, and so runs no markup: the scan stops there. It so reads at
    // most the bytes of the 23 lines of each page.
    void labelStarts() {
        std::array<std::vector<Place>, 10> found;
        for (std::size_t line = 0; line < lines_; ++line) {
            std::uint32_t widest = 0;
            for (std::size_t j = line; j < lines_ && j < line + pageRows; ++j) {
                widest = std::max(widest, lineEnd(j) - lineStart(j));
            }
            const auto label = [&](std::uint32_t tilde, std::uint8_t name) {
                if ((tilde == 0 || tilde < widest) && name >= '0' && name <= '9')
                    found[name - '0'].push_back({line, tilde});
            };
            forEachLabel(memory_, lineStart(line), 0, label, std::max<std::uint32_t>(widest, 1));
        }
        for (int d = 0; d < 10; ++d) {
            for (const Place& place : found[static_cast<std::size_t>(d)]) {
                result_.starts.push_back({static_cast<std::uint16_t>(place.line),
                                          static_cast<std::uint16_t>(place.byte), "label " + std::to_string(d),
                                          place.line + 1, place.byte + 1});
            }
        }
    }

    static std::string functionKey(int digit) { return "F" + std::to_string(digit == 0 ? 10 : digit); }

    void checkLabels() {
        labelStarts();
        const bool anyLabel =
            std::any_of(labels_.begin(), labels_.end(), [](const std::vector<Place>& l) { return !l.empty(); });
        for (const auto& [digit, place] : labelCommands_) {
            if (!labels_[static_cast<std::size_t>(digit - '0')].empty()) continue;
            add(FindingLevel::warning, place.line, lineStart(place.line) + static_cast<std::uint32_t>(place.byte),
                "label-missing",
                "'~/" + std::string(1, static_cast<char>(digit)) + "' asks for a jump to label " +
                    std::string(1, static_cast<char>(digit)) +
                    ", which the text does not hold: the view stays as it is");
        }
        if (!anyLabel && labelCommands_.empty()) return;
        std::vector<std::string> keys;
        for (int d = 1; d <= 10; ++d) {
            if (labels_[static_cast<std::size_t>(d % 10)].empty()) keys.push_back(functionKey(d % 10));
        }
        if (keys.empty()) return;
        addWhole(FindingLevel::note, "unlabelled-keys",
                 listed(keys) + (keys.size() == 1 ? " has no label" : " have no label") +
                     " to jump to (F10 jumps to label 0): such a key leaves the view as it is");
    }

    // The lines that hold each hotkey's target where the search can stop: the key can be
    // pressed with any line at the top, so every one of them can be its landing. A search
    // never stops at a target's own place in a definition. All targets are looked for in one
    // reading of the text: at each byte, the upper-cased bytes from it, up to 10, are looked
    // up among the targets, whatever the number of definitions.
    std::map<std::vector<std::uint8_t>, std::vector<std::size_t>> landings() const {
        std::map<std::vector<std::uint8_t>, std::vector<std::size_t>> found;
        std::vector<bool> targetStart(layout::segmentSize, false);
        std::array<bool, HotkeyTable::targetLimit + 1> lengths{};
        for (const auto& d : definitions_) {
            targetStart[d.targetAt] = true;
            if (!d.target.empty()) {
                found.try_emplace(d.target);
                lengths[d.target.size()] = true;
            }
        }
        std::vector<std::uint8_t> key;
        for (std::size_t line = 0; line < lines_ && !found.empty(); ++line) {
            const std::uint32_t start = lineStart(line);
            std::uint32_t end = start;
            while (end < lineStart(line + 1) && byteAt(end) != cr) ++end;
            for (std::uint32_t keyStart = start; keyStart < end; ++keyStart) {
                if (targetStart[static_cast<layout::Address>(keyStart)]) continue;
                key.clear();
                for (std::uint32_t j = keyStart; j < end && key.size() < HotkeyTable::targetLimit; ++j) {
                    key.push_back(upperCase(byteAt(j)));
                    if (!lengths[key.size()]) continue;
                    const auto target = found.find(key);
                    if (target == found.end()) continue;
                    if (target->second.empty() || target->second.back() != line) target->second.push_back(line);
                }
            }
        }
        return found;
    }

    void checkHotkeys() {
        std::array<const HotkeyDefinition*, 256> first{};
        const auto landingsOf = landings();
        landingKeys_.assign(lines_, {});
        std::vector<bool> startHere(lines_, false);
        std::set<std::pair<std::uint8_t, std::vector<std::uint8_t>>> followed;
        for (const auto& definition : definitions_) {
            const std::uint32_t at = static_cast<std::uint32_t>(lineStart(definition.line) + definition.byte);
            if (const HotkeyDefinition* earlier = first[definition.key];
                earlier && definition.target != earlier->target) {
                add(FindingLevel::warning, definition.line, at, "hotkey-twice",
                    "hotkey " + shown(definition.key) + " is defined again (first on line " +
                        std::to_string(earlier->line + 1) + ", column " + std::to_string(earlier->byte + 1) +
                        "): the definition drawn last is the one in force");
            } else if (earlier) {
                add(FindingLevel::note, definition.line, at, "hotkey-twice",
                    "hotkey " + shown(definition.key) +
                        " is defined a second time with the same target (first on line " +
                        std::to_string(earlier->line + 1) + ")");
            }
            if (!first[definition.key]) first[definition.key] = &definition;
            if (definition.target.empty()) {
                add(FindingLevel::warning, definition.line, at, "target-empty",
                    "hotkey " + shown(definition.key) + " has an empty target: the key is taken and does nothing");
                continue;
            }
            const std::vector<std::size_t>& lines = landingsOf.at(definition.target);
            if (lines.empty()) {
                add(FindingLevel::warning, definition.line, at, "hotkey-target",
                    "the target \"" + shownText(definition.target) + "\" of hotkey " + shown(definition.key) +
                        " stands nowhere else in the text: the key leaves the view as it is");
            }
            // The same key and target lead to the same lines, however often they are defined.
            if (!followed.insert({definition.key, definition.target}).second) continue;
            for (const std::size_t k : lines) {
                landingKeys_[k].set(definition.key);
                // One run from each line: the view a landing leaves is the line at the top.
                if (startHere[k]) continue;
                startHere[k] = true;
                result_.starts.push_back({static_cast<std::uint16_t>(k), 0, "hotkey " + shown(definition.key),
                                          definition.line + 1, definition.byte + 1});
            }
        }
        for (const auto& del : deletions_) {
            if (first[del.key]) continue;
            add(FindingLevel::warning, del.line, lineStart(del.line) + static_cast<std::uint32_t>(del.byte),
                "hotkey-undefined",
                "hotkey " + shown(del.key) +
                    " is removed here but defined nowhere (a definition needs '\"' after the key)");
        }
    }

    // What brings a line onto the screen: the opening, label jumps and hotkeys whose landing
    // puts it on the page, and the reader's scrolling, which reaches every line.
    std::string waysTo(std::size_t shownLine) const {
        std::vector<std::string> ways;
        if (shownLine < static_cast<std::size_t>(pageRows))
            ways.push_back("as the document opens (and after every return from a command)");
        const std::size_t from = shownLine >= pageRows - 1u ? shownLine - (pageRows - 1u) : 0;
        for (int d = 1; d <= 10; ++d) {
            // The labels of a digit lie in the order of the lines.
            const auto& labels = labels_[static_cast<std::size_t>(d % 10)];
            const auto label = std::lower_bound(labels.begin(), labels.end(), from,
                                                [](const Place& p, std::size_t line) { return p.line < line; });
            if (label != labels.end() && label->line <= shownLine) {
                ways.push_back("by " + functionKey(d % 10) + " (label " + std::to_string(d % 10) + " on line " +
                               std::to_string(label->line + 1) + ")");
            }
        }
        std::bitset<256> keys;
        for (std::size_t line = from; line <= shownLine && line < landingKeys_.size(); ++line)
            keys |= landingKeys_[line];
        for (unsigned key = 0; key < keys.size(); ++key) {
            if (keys[key]) ways.push_back("by hotkey " + shown(static_cast<std::uint8_t>(key)));
        }
        ways.push_back("whenever the reader scrolls to it");
        return listed(ways);
    }

    // A definition that only another column offset or a run-on drawing makes takes its key
    // all the same: the plain reading warned of the others.
    void checkHiddenHotkeys() {
        for (const ReachedCommand& d : reach_.hotkeyDefinitions) {
            if (d.plain) continue;
            const auto taken = keysTakenBy(memory_, d.step.byte);
            if (taken.empty()) continue;
            const std::string message = "a hotkey definition the text does not show, reached " + d.how + ", takes " +
                                        shown(d.step.byte) + " and so the viewer's own " + listed(taken) +
                                        " away: pressing it jumps to the target instead";
            // The markup can lie outside every line; there is then no position to give, and the
            // finding goes to the document as a whole with the place described in words.
            if (d.place.line) {
                add(FindingLevel::warning, *d.place.line, d.step.at, "viewer-key", message);
            } else {
                addWhole(FindingLevel::warning, "viewer-key", message + " (" + d.place.outside + ")");
            }
        }
    }

    void checkCommands() {
        checkHiddenHotkeys();
        if (const auto& wraps = reach_.wrapsFrom) {
            add(FindingLevel::warning, wraps->first, lineStart(wraps->first), "drawing-wraps",
                "when this line is drawn" + (reach_.wrapsHow.empty() ? std::string() : " " + reach_.wrapsHow) +
                    ", the drawing runs on past the segment's end into the program segment prefix and the viewer's "
                    "own data, whose bytes change as the viewer runs: what markup it meets there cannot be told from "
                    "the file");
        }
        for (const ReachedCommand& command : reach_.commands) {
            if (command.step.byte != 'X' || !command.step.opened) continue;
            std::string program = "\"" + shownText(command.step.text) + "\"";
            if (command.step.textLength > command.step.text.size()) {
                program += " (the first " + std::to_string(command.step.text.size()) + " of its " +
                           std::to_string(command.step.textLength) + " bytes, all that a command holds)";
            }
            const std::string drawn = "line " + std::to_string(command.startLine + 1);
            const auto push = [&](FindingLevel level, std::string kind, std::string message) {
                if (command.place.line) {
                    add(level, *command.place.line, command.step.at, std::move(kind), std::move(message));
                } else {
                    addWhole(level, std::move(kind), std::move(message));
                }
            };
            if (command.plain) {
                push(FindingLevel::note, "runs-program",
                     "runs the program " + program + " through the command interpreter when " + drawn +
                         " is drawn: " + waysTo(command.startLine));
            } else {
                push(FindingLevel::warning, "hidden-command",
                     "a command the text does not show runs the program " + program + " " + command.how + " (" +
                         (command.place.line ? "line " + std::to_string(*command.place.line + 1) + ", byte " +
                                                   std::to_string(command.place.byte)
                                             : command.place.outside) +
                         "); " + drawn + " is drawn " + waysTo(command.startLine));
            }
        }
    }

    const DocumentPackage& package_;
    const Segment& memory_;
    const BraceEnds ends_;
    std::size_t lines_;
    MarkupReach reach_;
    std::vector<std::uint32_t> lineEnds_;
    DocumentCheck result_;
    std::vector<std::uint8_t> slots_;
    std::vector<HotkeyDefinition> definitions_;
    std::vector<HotkeyDefinition> deletions_;
    std::array<std::vector<Place>, 10> labels_;
    std::vector<std::pair<std::uint8_t, Place>> labelCommands_;
    // The keys whose search can stop at each line.
    std::vector<std::bitset<256>> landingKeys_;
};

}  // namespace

std::string_view levelName(FindingLevel level) {
    switch (level) {
        case FindingLevel::error:
            return "error";
        case FindingLevel::warning:
            return "warning";
        case FindingLevel::note:
            return "note";
    }
    // Reached only by a value that is none of the named levels.
    return "note";
}

// The sort is stable, so findings at the same line and column stay in the order the checks made
// them.
void sortFindings(std::vector<Finding>& findings) {
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        return std::tie(a.line, a.column) < std::tie(b.line, b.column);
    });
}

DocumentCheck checkDocument(const DocumentPackage& package) { return DocumentChecker(package).run(); }

}  // namespace selfdoc
