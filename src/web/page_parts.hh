#pragma once
// The parts of a long text as its web page carries them: the text as it reads, whole, and for
// each part the edits that make its stored text from its stretch of that text (see
// cli/page_document.hh), its title and its lines. The page script makes a part's stored text
// only when the viewer reaches it (or a find looks into it); its file is packed here, as the
// command line packs a part.

#include <list>
#include <utility>
#include <vector>

#include "program/parted_text.hh"

namespace selfdoc {

class PageParts final : public PartedText {
public:
    // `lines`: each part's lines, in order.
    explicit PageParts(std::vector<std::uint64_t> lines);

    std::optional<Lines> part(std::size_t k) override;
    std::optional<std::span<const std::uint8_t>> stored(std::size_t k) override;
    std::optional<std::vector<std::uint8_t>> file(std::size_t k) override;
    std::size_t lastPart() override { return parts_.size() - 1; }
    std::optional<std::size_t> partOfLine(std::uint64_t line) override;
    bool complete() const override { return true; }
    std::uint64_t totalLines() const override { return parts_.back().firstLine + parts_.back().lines; }

private:
    std::vector<Lines> parts_;
    // The stored text of the parts used last, the latest first.
    std::list<std::pair<std::size_t, std::vector<std::uint8_t>>> kept_;
};

}  // namespace selfdoc
