#pragma once
// Every embedded command that some drawing of the document can act on, wherever the drawing
// goes: from every line's start at every column offset the viewer can reach (Left and Right
// in steps of 20 up to 1020, a label jump to any label's byte and the steps from there), past
// column 80 of the plain view, behind escaped tildes, with the hotkey table full or not, and
// on past the end of the text into the LineTable and whatever the segment holds after it.
// Each drawing is followed through the segment step by step as the line drawing takes it;
// every place a drawing can stand at, with the column it is in, is visited once.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "authoring/markup_tokens.hh"
#include "package/document_package.hh"

namespace selfdoc {

// Where a byte of the segment stands: in a line of the text, or outside the text.
struct SegmentPlace {
    std::optional<std::uint16_t> line;  // from 0, when the byte is in the text
    std::uint16_t byte = 0;             // within that line, from 0
    std::string outside;                // "in the line table", ... when it is not
};

struct ReachedCommand {
    MarkupStep step;
    SegmentPlace place;
    // The first drawing found that acts on it: the line it starts at and its column offset.
    std::uint16_t startLine = 0;
    std::uint16_t offset = 0;
    // The drawing from the line's start at offset 0 acts on it, as the text reads.
    bool plain = false;
    // How it is reached when not plain: "after Right ×1, behind an escaped tilde".
    std::string how;
};

struct MarkupReach {
    std::vector<ReachedCommand> commands;  // in the order of their addresses
    // Every hotkey definition some drawing makes, the same way.
    std::vector<ReachedCommand> hotkeyDefinitions;
    // The addresses at which some drawing takes a step: every byte a view can show or act on
    // starts one, bytes inside markup do not.
    std::vector<bool> drawn;
    // The first drawing found that comes round the segment's end into the prefix and the
    // viewer's own data, whose bytes change as the viewer runs: what markup they hold then
    // cannot be told from the file. Its start line and column offset.
    std::optional<std::pair<std::uint16_t, std::uint16_t>> wrapsFrom;
    std::string wrapsHow;  // "after Right ×2", or empty at offset 0
    // The column offsets the viewer can reach, ascending.
    std::vector<std::uint16_t> offsets;
};

MarkupReach reachableMarkup(const DocumentPackage& package);

SegmentPlace placeOf(const DocumentPackage& package, layout::Address at);

}  // namespace selfdoc
