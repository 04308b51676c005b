#pragma once
// What `selfdoc check` finds in a document's text without running it: markup that the viewer
// takes differently from how it reads, labels and function keys that miss each other,
// hotkeys used but not defined or defined twice, lines cut at column 80, and the commands
// that run programs. Every line is read from its start by the tilde rules of the line drawing.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace selfdoc {

struct Finding {
    // From 1; the column counts stored bytes (one a character) from the line's first.
    std::size_t line = 0;
    std::size_t column = 0;
    // A short fixed name for tools: "lone-tilde", "colour-code", "unknown-command",
    // "unclosed-brace", "label-name", "label-missing", "hotkey-markup", "hotkey-undefined", "hotkey-twice",
    // "hotkey-target", "hotkey-table-full", "line-cut", "runs-program", "goes-round",
    // "dos-overwrites" (the file loses its last bytes on DOS).
    std::string kind;
    std::string message;
};

// A place the document can be started at to see whether it goes round without a key: the
// line it shows at the top and the bytes skipped, as a label jump or a hotkey leaves them.
struct StartPoint {
    std::uint16_t topLine = 0;
    std::uint16_t columnOffset = 0;
    // "the first page", "label 3", "hotkey K"
    std::string what;
    // Where the label or the hotkey definition stands, from 1.
    std::size_t line = 1;
    std::size_t column = 1;
    // The document as it opens, from the restart, rather than a jump's full redisplay.
    bool atOpening = false;
};

struct DocumentCheck {
    std::vector<Finding> findings;
    std::vector<StartPoint> starts;
};

// `text` is the document as stored: code page 437, lines ended by CR LF.
DocumentCheck checkDocumentText(std::span<const std::uint8_t> text);

// Findings in the order of the text, then by kind.
void sortFindings(std::vector<Finding>& findings);

}  // namespace selfdoc
