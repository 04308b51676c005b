#include "web/page_parts.hh"

#include <emscripten.h>

#include <algorithm>
#include <variant>

#include "package/packer.hh"
#include "program/text_viewer.hh"
#include "web/script_host.hh"

EM_JS(double, pagePartLines, (int part), { return Module.page.partLines(part); });
// A part's bytes as the page script makes them: what 0 is its stored text, 1 its title.
// clang-format off
EM_JS(int, pagePartSize, (int part, int what), { return Module.page.partBytes(part, what).length; });
EM_JS(void, pagePartBytes, (int part, int what, std::uint8_t* into), {
    HEAPU8.set(Module.page.partBytes(part, what), into);
});
// clang-format on

namespace selfdoc {
namespace {

enum What { storedText = 0, titleText = 1 };

std::vector<std::uint8_t> partBytes(std::size_t k, What what) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(pagePartSize(static_cast<int>(k), what)));
    pagePartBytes(static_cast<int>(k), what, bytes.data());
    return bytes;
}

}  // namespace

PageParts::PageParts(std::vector<std::uint64_t> lines) {
    std::uint64_t first = 0;
    for (const std::uint64_t count : lines) {
        parts_.push_back(Lines{first, count});
        first += count;
    }
    if (parts_.empty()) parts_.push_back(Lines{});
}

std::optional<PartedText::Lines> PageParts::part(std::size_t k) {
    if (k >= parts_.size()) return std::nullopt;
    return parts_[k];
}

std::optional<std::span<const std::uint8_t>> PageParts::stored(std::size_t k) {
    if (k >= parts_.size()) return std::nullopt;
    auto kept = std::find_if(kept_.begin(), kept_.end(), [k](const auto& entry) { return entry.first == k; });
    if (kept != kept_.end()) {
        kept_.splice(kept_.begin(), kept_, kept);
    } else {
        // The part shown and the one beside it, for a reader going to and fro across their edge.
        constexpr std::size_t partsKept = 2;
        if (kept_.size() == partsKept) kept_.pop_back();
        kept_.emplace_front(k, partBytes(k, storedText));
    }
    return std::span<const std::uint8_t>(kept_.front().second);
}

std::optional<std::vector<std::uint8_t>> PageParts::file(std::size_t k) {
    const auto text = stored(k);
    if (!text) return std::nullopt;
    auto packed = packDocument(*text, partBytes(k, titleText));
    if (!std::holds_alternative<std::vector<std::uint8_t>>(packed)) return std::nullopt;
    return std::move(std::get<std::vector<std::uint8_t>>(packed));
}

std::optional<std::size_t> PageParts::partOfLine(std::uint64_t line) {
    const auto after = std::upper_bound(parts_.begin(), parts_.end(), line,
                                        [](std::uint64_t l, const Lines& p) { return l < p.firstLine; });
    if (after == parts_.begin()) return std::nullopt;
    const auto k = static_cast<std::size_t>(after - parts_.begin()) - 1;
    if (line >= parts_[k].firstLine + parts_[k].lines) return std::nullopt;
    return k;
}

}  // namespace selfdoc

using namespace selfdoc;

extern "C" {

// Runs the viewer over the `count` parts of a long text from part `first` (from 0) until it
// ends, as `view` does; the page gives each part's lines, title and stored text as asked.
EMSCRIPTEN_KEEPALIVE void selfdocRunParts(int count, int first) {
    std::vector<std::uint64_t> lines;
    for (int k = 0; k < count; ++k) lines.push_back(static_cast<std::uint64_t>(pagePartLines(k)));
    PageParts parts(std::move(lines));
    ScriptHost host;
    BrowserPc pc(host);
    struct PartsTop final : TopLineSource {
        double topLine() const override { return static_cast<double>(query() + 1); }
        TopLineQuery query;
    } top;
    const std::uint8_t exitCode = runTextViewer(
        Engine::native, pc, parts, static_cast<std::size_t>(first < 0 ? 0 : first), [](const HotkeyQuery&) {},
        [&top](TopLineQuery query) {
            top.query = std::move(query);
            pageTopLine = top.query ? &top : nullptr;
        });
    if (!pc.hasEnded()) pc.terminate(exitCode);
}

}  // extern "C"
