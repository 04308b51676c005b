#pragma once
// Whether a plain text's tildes are markup or characters. A document (a self-displaying file,
// a document program) is always markup; a plain text is read as markup only when it holds
// something that only a document's author writes, and as it is otherwise, so that a log's
// "1.2~deb12u1", a path's "~/.bashrc", Lua's "a ~= b" or git's "HEAD~1" show as the file has
// them. --markup and --literal choose for the text at hand.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace selfdoc {

enum class TildeReading {
    automatic,  // markup when findAuthoredMarkup finds something, as it is otherwise
    markup,     // --markup
    literal,    // --literal: every tilde shown as a tilde
};

// A plain text is read as markup when it holds something that only a document's author
// writes and no tilde that an author would not write.
//
// What only a document's author writes, in the drawing's reading of a tilde (an escaped
// "~~" pair is passed over whole):
// - a label: "~#" and a digit;
// - a hotkey definition with its quoted target: "~=", a letter or digit, '"', up to 10
//   bytes on the same line, '"';
// - the title, status or run command with its text in braces: "~/H{", "~/F{" or "~/X{"
//   and a '}' on the same line;
// - a label jump, the function key's command: "~/" and a digit that no letter, digit, '.',
//   '-', '_' or '/' follows (so "~/2024/notes" and "~/1password" are paths).
// Not: colour codes ("~1E" is also "1.2~deb12u1"), "~/{" (bash writes "~/{bin,src}"), the
// commands without braces ("~/D", "~/T" are "~/Documents", "~/Templates"), "~~", "~R".
//
// What an author does not write (`check` calls each a mistake): a tilde that the drawing
// shows as itself ("NAME~", "~ "), one that a single hexadecimal digit follows ("HEAD~1"),
// and "~/" before a byte that is no command letter ("~/.bashrc"). A text that explains the
// markup in prose, as a man page does, has such tildes.
struct AuthoredMarkup {
    std::size_t line = 0;   // from 1
    std::string_view what;  // "a label", "a hotkey definition", ...
    std::string sequence;   // its first bytes as written: "~#1", "~=k\"", "~/H{", "~/3"
};

struct TildeSigns {
    std::optional<AuthoredMarkup> authored;  // the first
    std::optional<std::size_t> strayLine;    // the line of the first tilde an author does not write
    bool readAsMarkup() const { return authored && !strayLine; }
};

// The signs of a text (code page 437 or UTF-8 bytes: every byte they are made of is ASCII),
// overstrike read as the letters it shows.
TildeSigns findTildeSigns(std::span<const std::uint8_t> text);
TildeSigns findTildeSigns(std::u32string_view text);

// Sets what `--markup` or `--literal` names; false for any other argument. Inline: the lean
// viewer program takes the words from SELFDOC_OPTIONS too, and carries nothing else of this.
inline bool takeTildeOption(std::string_view argument, TildeReading& reading) {
    if (argument == "--markup") {
        reading = TildeReading::markup;
    } else if (argument == "--literal") {
        reading = TildeReading::literal;
    } else {
        return false;
    }
    return true;
}

// What the automatic reading chose, said on standard error for a text that holds tildes,
// without "selfdoc: NAME: ": "shown as it is: 516 tildes kept; --markup reads them as markup",
// "read as markup for a label \"~#1\" on line 3: 12 tildes; --literal shows them as they are",
// or "shown as it is: 28 tildes kept, a run command \"~/X{\" on line 338 but a tilde that
// starts nothing on line 75; --markup reads them as markup". Nothing is said when --markup or
// --literal chose.
std::string tildeNotice(std::size_t tildes, const TildeSigns& signs);

}  // namespace selfdoc
