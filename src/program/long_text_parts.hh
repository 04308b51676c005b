/*
 * Adapts LongText to the PartedText interface by passing the calls straight on. Only part() does
 * more, as it turns the part found into Lines. What has been converted so far is kept by the
 * LongText, not here.
 */
#pragma once
// A LongText as the front end's text in parts: converted as the reader reaches each part.

#include "program/parted_text.hh"
#include "text/long_text.hh"

namespace selfdoc {

class LongTextParts final : public PartedText {
public:
    explicit LongTextParts(LongText& text) : text_(text) {}

    std::optional<Lines> part(std::size_t k) override;
    std::optional<std::span<const std::uint8_t>> stored(std::size_t k) override { return text_.stored(k); }
    std::optional<std::vector<std::uint8_t>> file(std::size_t k) override { return text_.file(k); }
    std::size_t lastPart() override { return text_.lastPart(); }
    std::optional<std::size_t> partOfLine(std::uint64_t line) override { return text_.partOfLine(line); }
    bool complete() const override { return text_.complete(); }
    std::uint64_t totalLines() const override { return text_.totalLines(); }
    void onProgress(std::function<void()> progress) override { text_.onProgress(std::move(progress)); }

private:
    // Held by reference and not owned, so the LongText must outlive this object.
    LongText& text_;
};

}  // namespace selfdoc
