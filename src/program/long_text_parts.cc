/*
 * Gives a part's first line and its lines, or nothing when LongText finds none.
 */
#include "program/long_text_parts.hh"

namespace selfdoc {

std::optional<PartedText::Lines> LongTextParts::part(std::size_t k) {
    const LongText::Part* found = text_.part(k);
    if (!found) return std::nullopt;
    return Lines{found->firstLine, found->lines};
}

}  // namespace selfdoc
