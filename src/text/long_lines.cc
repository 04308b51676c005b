#include "text/long_lines.hh"

#include <algorithm>
#include <array>

namespace selfdoc {
namespace {

constexpr std::uint8_t foldAttribute = 0x70;  // black on grey, as the bars
constexpr std::uint8_t foldGlyph = 0xAF;      // »
constexpr std::uint8_t normalAttribute = 0x1F;
// The viewer's sideways step: Left and Right set column offsets that are multiples of it.
constexpr std::size_t sidewaysStep = 20;
constexpr char hexDigits[] = "0123456789ABCDEF";

bool hexDigit(std::uint8_t b) { return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'F') || (b >= 'a' && b <= 'f'); }
std::uint8_t hexValue(std::uint8_t b) { return static_cast<std::uint8_t>(b <= '9' ? b - '0' : (b | 0x20) - 'a' + 10); }
bool lineEnd(std::uint8_t b) { return b == '\n' || b == '\r'; }

// One thing a row holds: a byte, an escaped tilde, or a colour code.
struct Unit {
    std::size_t at = 0;  // in the text
    std::uint8_t size = 1;
    bool tildePair() const { return size == 2; }
};

// The unit that begins at byte `i` of a line, `i` being where one begins (units follow one
// another from the line's first byte). Rows are found a unit at a time: a line of a megabyte
// is never held as a list of its units.
Unit unitAt(std::span<const std::uint8_t> line, std::size_t i) {
    std::uint8_t size = 1;
    if (line[i] == '~' && i + 1 < line.size() && line[i + 1] == '~') {
        size = 2;
    } else if (line[i] == '~' && i + 2 < line.size() && hexDigit(line[i + 1]) && hexDigit(line[i + 2])) {
        size = 3;
    }
    return Unit{i, size};
}

// What a row's limit counts: stored bytes, for the viewer's reach (the rows after the first
// open with the fold mark), or columns on the screen, for --wrap (as fold -s folds).
enum class Measure { bytes, columns };

std::size_t columnsOf(std::span<const std::uint8_t> line) {
    std::size_t columns = 0;
    for (std::size_t at = 0; at < line.size(); at += unitAt(line, at).size)
        columns += unitAt(line, at).size == 3 ? 0 : 1;
    return columns;
}

class Folder {
public:
    Folder(std::vector<std::uint8_t>& out, std::size_t limit, Measure measure)
        : out_(out), limit_(limit), measure_(measure) {}

    // A line without its line end, the attribute in force at its start given and kept.
    void line(std::span<const std::uint8_t> line) {
        inRow_ = 0;
        if ((measure_ == Measure::bytes ? line.size() : columnsOf(line)) <= limit_) {
            out_.insert(out_.end(), line.begin(), line.end());
            follow(line);
            return;
        }
        ++folded_;
        for (std::size_t start = 0; start < line.size();) {
            if (start > 0) continuation();
            const std::size_t end = rowEnd(start, line);
            for (std::size_t at = start; at < end;) {
                const Unit unit = unitAt(line, at);
                emit(line, unit);
                at += unit.size;
            }
            start = end;
        }
    }

    std::size_t folded() const { return folded_; }

private:
    static constexpr std::size_t markBytes = 7;  // "~70", the glyph, a colour code back

    std::size_t filler(const Unit& unit, std::size_t at) const {
        return unit.tildePair() && (at + 1) % sidewaysStep == 0 ? 3 : 0;
    }

    // Where the row from byte `start` (where a unit begins) ends: the most units within the
    // limit, back to just after the last blank among them when there is one.
    std::size_t rowEnd(std::size_t start, std::span<const std::uint8_t> line) const {
        const bool bytes = measure_ == Measure::bytes;
        std::size_t at = start == 0 || !bytes ? 0 : markBytes;
        std::size_t stored = at;
        std::size_t end = start;
        std::size_t afterBlank = 0;
        while (end < line.size()) {
            const Unit unit = unitAt(line, end);
            const std::size_t size = unit.size + filler(unit, stored);
            const std::size_t cost = bytes ? size : unit.size == 3 ? 0 : 1;
            if (at + cost > limit_) break;
            at += cost;
            stored += size;
            end += unit.size;
            if (line[unit.at] == ' ' && unit.size == 1) afterBlank = end;
        }
        if (end < line.size() && afterBlank > start) return afterBlank;
        return end > start ? end : start + unitAt(line, start).size;
    }

    void emit(std::span<const std::uint8_t> line, const Unit& unit) {
        if (filler(unit, inRow_)) colourCode(attribute_);
        const auto bytes = line.subspan(unit.at, unit.size);
        out_.insert(out_.end(), bytes.begin(), bytes.end());
        inRow_ += unit.size;
        if (unit.size == 3) attribute_ = static_cast<std::uint8_t>(hexValue(bytes[1]) << 4 | hexValue(bytes[2]));
    }

    void continuation() {
        out_.push_back('\n');
        inRow_ = 0;
        if (measure_ == Measure::columns) return;  // a wrapped line's rows are lines
        colourCode(foldAttribute);
        out_.push_back(foldGlyph);
        ++inRow_;
        colourCode(attribute_);
    }

    void colourCode(std::uint8_t attribute) {
        out_.insert(out_.end(), {'~', static_cast<std::uint8_t>(hexDigits[attribute >> 4]),
                                 static_cast<std::uint8_t>(hexDigits[attribute & 0xF])});
        inRow_ += 3;
    }

    // The attribute a line that needs no fold leaves in force.
    void follow(std::span<const std::uint8_t> line) {
        for (std::size_t at = 0; at < line.size(); at += unitAt(line, at).size) {
            if (const Unit unit = unitAt(line, at); unit.size == 3) {
                attribute_ = static_cast<std::uint8_t>(hexValue(line[unit.at + 1]) << 4 | hexValue(line[unit.at + 2]));
            }
        }
    }

    std::vector<std::uint8_t>& out_;
    std::size_t limit_;
    Measure measure_;
    std::size_t folded_ = 0;
    std::size_t inRow_ = 0;
    std::uint8_t attribute_ = normalAttribute;
};

bool anyLineLongerThan(std::span<const std::uint8_t> text, std::size_t limit) {
    std::size_t length = 0;
    for (const std::uint8_t byte : text) {
        length = lineEnd(byte) ? 0 : length + 1;
        if (length > limit) return true;
    }
    return false;
}

}  // namespace

namespace {

std::size_t fold(std::vector<std::uint8_t>& text, std::size_t limit, Measure measure) {
    if (!anyLineLongerThan(text, limit)) return 0;  // a line of fewer bytes has fewer columns
    std::vector<std::uint8_t> out;
    out.reserve(text.size() + text.size() / 64);
    Folder folder(out, limit, measure);
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = start;
        while (end < text.size() && !lineEnd(text[end])) ++end;
        folder.line(std::span(text).subspan(start, end - start));
        std::size_t next = end;
        if (next < text.size() && text[next] == '\r') ++next;
        if (next < text.size() && text[next] == '\n') ++next;
        out.insert(out.end(), text.begin() + static_cast<std::ptrdiff_t>(end),
                   text.begin() + static_cast<std::ptrdiff_t>(next));
        start = next;
    }
    text = std::move(out);
    return folder.folded();
}

}  // namespace

std::size_t foldLongLines(std::vector<std::uint8_t>& text, std::size_t limit) {
    return fold(text, limit, Measure::bytes);
}

std::size_t wrapLines(std::vector<std::uint8_t>& text, std::size_t columns) {
    return fold(text, columns, Measure::columns);
}

bool opensFoldRow(std::span<const std::uint8_t> line) {
    constexpr std::array<std::uint8_t, 4> mark = {'~', '7', '0', foldGlyph};
    return line.size() >= mark.size() + 3 && std::equal(mark.begin(), mark.end(), line.begin()) && line[4] == '~' &&
           hexDigit(line[5]) && hexDigit(line[6]);
}

std::vector<std::uint8_t> unfoldedText(std::span<const std::uint8_t> stored) {
    constexpr std::array<std::uint8_t, 6> mark = {'\r', '\n', '~', '7', '0', foldGlyph};
    std::vector<std::uint8_t> out;
    out.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const auto rest = stored.subspan(i);
        if (rest.size() >= mark.size() + 3 && std::equal(mark.begin(), mark.end(), rest.begin()) && rest[6] == '~' &&
            hexDigit(rest[7]) && hexDigit(rest[8])) {
            i += mark.size() + 2;  // and the colour code back to the line's, which is in force
            continue;
        }
        out.push_back(stored[i]);
    }
    return out;
}

}  // namespace selfdoc
