#pragma once
// The golden form of a screen's attributes, made to be read in a diff: 25 rows of 80
// characters, one a cell, each standing for one colour pair; then an empty line and the
// legend, a line a character: the character, the attribute in hex, and its colours in words
// ("1E yellow on blue"). Most cells show text, white on blue, written '.', so that what a
// change colours otherwise stands out. The characters of the common pairs are fixed, so that
// a pair keeps its character from case to case; a pair not among them takes the first free one.

#include <optional>
#include <string>
#include <string_view>

namespace selfdoc {

// The golden form of attributes as `selfdoc play --screen attrs` prints them (25 lines of 80
// two-digit hex numbers); nothing when the text is not of that form or holds more colour
// pairs than there are characters to give them.
std::optional<std::string> attributeLetters(std::string_view hexRows);

// Whether a golden file is in the earlier form, the hex rows themselves.
bool isHexAttributeForm(std::string_view file);

}  // namespace selfdoc
