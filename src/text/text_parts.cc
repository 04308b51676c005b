/*
 * Cuts a text into parts that each fit one document, and words the messages about sizes. linesOf
 * finds in one pass where lines begin and end and which are good places to end a part;
 * cutIntoParts then fills each part with whole lines and steps back to such a place. The parts are
 * views into the caller's bytes, which must outlive them.
 */
#include "text/text_parts.hh"

#include <algorithm>

namespace selfdoc {
namespace {

// Used by both sizeOf and storedSize, so that a part and a whole text are measured alike.
constexpr std::uint32_t tableEntryBytes = 2;

struct Line {
    std::size_t start = 0;
    std::size_t end = 0;  // after its LF
    bool pageBreak = false;
    bool blank = false;
    bool startsInColumnOne = false;  // not blank, and no blank before its first character
};

std::vector<Line> linesOf(std::span<const std::uint8_t> stored) {
    std::vector<Line> lines;
    Line line;
    bool onlySpaces = true;
    for (std::size_t at = 0; at < stored.size(); ++at) {
        const std::uint8_t byte = stored[at];
        if (byte == '\f') line.pageBreak = true;
        if (at == line.start) line.startsInColumnOne = byte != ' ' && byte != '\t' && byte != '\r' && byte != '\n';
        if (byte == '\n') {
            line.end = at + 1;
            line.blank = onlySpaces;
            lines.push_back(line);
            // If the text ends here, this new line starts at its size and the test after the loop
            // adds nothing.
            line = Line{at + 1, at + 1, false, false};
            onlySpaces = true;
        } else if (byte != ' ' && byte != '\t' && byte != '\r') {
            // A form feed counts as content too, so a line holding just that is a page break but
            // not blank.
            onlySpaces = false;
        }
    }
    if (line.start < stored.size()) {  // a last line without its LF
        line.end = stored.size();
        line.blank = onlySpaces;
        lines.push_back(line);
    }
    return lines;
}

// The stored size of lines [first, last): their bytes, a LineTable entry each, and the end entry.
std::uint64_t sizeOf(const std::vector<Line>& lines, std::size_t first, std::size_t last) {
    // Needs last > first. Two lines of 10 bytes take 20 + 2 * 3 = 26.
    return lines[last - 1].end - lines[first].start + tableEntryBytes * (last - first + 1);
}

}  // namespace

std::uint64_t storedSize(std::span<const std::uint8_t> stored) {
    const auto lines = static_cast<std::uint64_t>(std::count(stored.begin(), stored.end(), '\n'));
    // 100 bytes in 4 lines take 100 + 2 * 5 = 110.
    return stored.size() + tableEntryBytes * (lines + 1);
}

std::variant<std::vector<std::span<const std::uint8_t>>, LineTooLong> cutIntoParts(std::span<const std::uint8_t> stored,
                                                                                   std::uint32_t capacity) {
    const std::vector<Line> lines = linesOf(stored);
    std::vector<std::span<const std::uint8_t>> parts;
    if (lines.empty()) return std::vector{stored};
    const std::uint64_t nearTheEnd = capacity / 8;
    for (std::size_t first = 0; first < lines.size();) {
        // Once this passes, the part holds at least one line, so the loop moves forward each time.
        if (sizeOf(lines, first, first + 1) > capacity) {
            return LineTooLong{first + 1, lines[first].end - lines[first].start + tableEntryBytes * 2};
        }
        // The fullest part, then a better place to end it near its end.
        std::size_t last = first + 1;
        while (last < lines.size() && sizeOf(lines, first, last + 1) <= capacity) ++last;
        // When the rest of the text fits there is nothing to step back for.
        if (last < lines.size()) {
            const std::uint64_t full = sizeOf(lines, first, last);
            std::size_t pageBreak = 0;
            std::size_t heading = 0;
            std::size_t blank = 0;
            // With a capacity of 800 and a full part of 790, ends are tried down to a size of 690.
            // `end` stays below lines.size(), so lines[end] exists, and above first + 1, so 0 can
            // mean "not found".
            for (std::size_t end = last; end > first + 1 && full - sizeOf(lines, first, end) <= nearTheEnd; --end) {
                // Going backwards, the first place found of each kind is the latest, which leaves
                // the part fullest.
                if (pageBreak == 0 && lines[end - 1].pageBreak) pageBreak = end;
                // The blank line closes this part and the heading opens the next.
                if (heading == 0 && lines[end - 1].blank && lines[end].startsInColumnOne) heading = end;
                if (blank == 0 && lines[end - 1].blank) blank = end;
            }
            if (pageBreak != 0) {
                last = pageBreak;
            } else if (heading != 0) {
                last = heading;
            } else if (blank != 0) {
                last = blank;
            }
        }
        parts.push_back(stored.subspan(lines[first].start, lines[last - 1].end - lines[first].start));
        first = last;
    }
    return parts;
}

std::string tooLongForOneDocument(std::uint64_t size) {
    return "too long for one document: " + std::to_string(size) +
           " bytes as stored (CR LF line ends, tabs expanded, 2 bytes a line for the line table), and one holds "
           "at most " +
           std::to_string(documentCapacity);
}

std::string storedSizeBeyondOneDocument(std::uint64_t size) {
    return std::to_string(size) + " bytes as stored, more than the " + std::to_string(documentCapacity) +
           " one document holds";
}

std::string lineTooLongMessage(const LineTooLong& line) {
    return "line " + std::to_string(line.line) + " takes " + std::to_string(line.size) +
           " bytes as stored; one document holds at most " + std::to_string(documentCapacity) +
           ", so no cut can fit it: break the line";
}

std::vector<std::uint8_t> partTitle(std::span<const std::uint8_t> title, std::size_t k, std::size_t n) {
    if (n == 1) return {title.begin(), title.end()};
    const std::string number = "(" + std::to_string(k) + "/" + std::to_string(n) + ")";
    // Blanks at the end of the title would stand between it and the number.
    while (!title.empty() && (title.back() == ' ' || title.back() == 0)) title = title.first(title.size() - 1);
    // "(12/15)" has 7 characters, so of the 80 cells 72 are left for the title.
    const std::size_t room = layout::titleWidth - number.size() - 1;  // a space before the number
    std::vector<std::uint8_t> out(title.begin(),
                                  title.begin() + static_cast<std::ptrdiff_t>(std::min(title.size(), room)));
    // A title that was empty or all blanks leaves the number alone, with no space before it.
    if (!out.empty()) out.push_back(' ');
    out.insert(out.end(), number.begin(), number.end());
    return out;
}

}  // namespace selfdoc
