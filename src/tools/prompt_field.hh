#pragma once
// A counted input field on the screen: capacity N, positions 0 to N - 1, and a terminator that
// is always 0. The content is the bytes before the first NUL.

#include <array>
#include <cstdint>
#include <span>

#include "base/invariant.hh"
#include "package/segment.hh"
#include "pc/pc.hh"

namespace selfdoc {

struct Viewer;

class PromptField {
public:
    static constexpr std::size_t maxCapacity = 64;

    // The capacity is fixed by the field's buffer; the stored characters come from the image,
    // or the field starts empty.
    PromptField(std::uint8_t capacity, const Segment& image, layout::Address chars);
    explicit PromptField(std::uint8_t capacity);

    std::uint8_t capacity() const { return capacity_; }
    // Position i for 0 <= i <= capacity; position capacity is the terminator.
    std::uint8_t& operator[](std::size_t i) {
        SELFDOC_INVARIANT(i <= capacity_);
        return chars_[i];
    }
    std::uint8_t operator[](std::size_t i) const {
        SELFDOC_INVARIANT(i <= capacity_);
        return chars_[i];
    }
    // The content: the bytes before the first NUL, the terminator ending a full field.
    std::span<const std::uint8_t> content() const;

private:
    std::uint8_t capacity_;
    std::array<std::uint8_t, maxCapacity + 1> chars_{};
};

// The capacities of the three fields of the image.
namespace FieldCapacity {
constexpr std::uint8_t lineNumber = 4;
constexpr std::uint8_t search = 63;
constexpr std::uint8_t fileName = 64;
}  // namespace FieldCapacity

constexpr unsigned promptSize = 81;  // a prompt's CR, 79 characters and NUL
using PromptText = std::array<std::uint8_t, promptSize>;

// Ending keys of the editor.
namespace PromptEnd {
constexpr std::uint8_t accepted = 0x0D;
constexpr std::uint8_t cancelled = 0x1B;
}  // namespace PromptEnd

// Edits the field from the BIOS cursor until Enter (content kept) or Esc (field emptied); Ins
// flips `insertMode`, which holds from one prompt to the next.
std::uint8_t editPromptField(Pc& pc, std::uint8_t& insertMode, PromptField& field);
// The same with the viewer's PC and insert mode.
std::uint8_t editPromptField(Viewer& viewer, PromptField& field);
// Writes a NUL-terminated prompt on row 24 by teletype and edits the field at `fieldColumn`;
// returns how the editor ended.
std::uint8_t promptOnStatusRow(Pc& pc, const PromptText& prompt, int fieldColumn, std::uint8_t& insertMode,
                               PromptField& field);
// Draws the field from the BIOS cursor, which ends where it was.
void drawPromptField(Pc& pc, const PromptField& field);
void clearPromptField(PromptField& field);

}  // namespace selfdoc
