#pragma once
// ANSI colour escapes in a text (what `ls --color=always`, `git log --color` and
// `grep --color=always` write) read as the viewer's colours, as `less -R` shows them: SGR
// sequences ("ESC [ 1 ; 32 m") set the attribute of the characters after them and are taken
// out of the text. The 16 colours, bold, underline, reverse and their resets are shown; 256
// colours and true colours take the nearest of the 16. Every other escape sequence stays in
// the text, where the viewer draws its bytes as glyphs (ESC as ←).

#include <cstdint>
#include <string>
#include <vector>

namespace selfdoc {

struct AnsiColours {
    std::u32string characters;  // the text without its SGR sequences
    // The attribute of each character, from `normal`; empty when the text had no SGR
    // sequence. Every line end is in `normal`, so that each line sets its own colours and
    // shows them whichever way the view comes to it.
    std::vector<std::uint8_t> attributes;
    std::size_t sequences = 0;  // SGR sequences taken out
};

// `normal` is the attribute of the text without escapes (the viewer's bright white on blue).
AnsiColours resolveAnsiColours(std::u32string&& text, std::uint8_t normal);

}  // namespace selfdoc
