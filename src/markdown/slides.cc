#include "markdown/slides.hh"

#include <algorithm>

namespace selfdoc {
namespace {

constexpr std::size_t pageLines = 23;

bool isBlank(const DocumentLine& line) { return line.lead.empty() && line.cells.empty() && line.tail.empty(); }

}  // namespace

// Rounded by adding a half, not by std::lround, so that the maths library is no library that
// selfdoc loads; the half-way case that this rounding gets wrong is a negative one, and the
// lines are never negative.
std::size_t slideShowLines(unsigned seconds) {
    const double lines = seconds * ticksPerSecond / ticksPerLine;
    return std::max<std::size_t>(1, static_cast<std::size_t>(lines + 0.5));  // NOLINT(bugprone-incorrect-roundings)
}

std::vector<DocumentLine> asSlides(const WrittenBlocks& written, const std::optional<unsigned>& autoSeconds) {
    std::vector<std::size_t> starts{0};
    for (const std::size_t start : written.slideStarts) {
        if (start > starts.back()) starts.push_back(start);
    }
    starts.push_back(written.lines.size());
    const std::size_t height = autoSeconds ? slideShowLines(*autoSeconds) : pageLines;
    std::vector<DocumentLine> out;
    for (std::size_t slide = 0; slide + 1 < starts.size(); ++slide) {
        std::size_t from = starts[slide], to = starts[slide + 1];
        while (from < to && isBlank(written.lines[from])) ++from;
        while (to > from && isBlank(written.lines[to - 1])) --to;
        if (from == to && slide > 0) continue;  // nothing between two breaks
        const std::size_t first = out.size();
        out.emplace_back();  // a blank row above the slide's text
        out.insert(out.end(), written.lines.begin() + static_cast<std::ptrdiff_t>(from),
                   written.lines.begin() + static_cast<std::ptrdiff_t>(to));
        const std::size_t taken = out.size() - first;
        const std::size_t pages = (taken + height - 1) / height;
        out.resize(first + std::max<std::size_t>(pages, 1) * height);
    }
    if (autoSeconds && !out.empty()) {
        out.front().lead = "~/S" + out.front().lead;
        out.push_back(DocumentLine{"~/Z", {}, {}});
    }
    return out;
}

}  // namespace selfdoc
