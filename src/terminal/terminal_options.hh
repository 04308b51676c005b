#pragma once
// What the reader asks of the terminal: whether a document's commands need a yes, and,
// beyond the PC's own keyboard, keys of other pagers and the mouse, both off by default so
// that a document keeps its own keys.

#include <cstdint>
#include <functional>

namespace selfdoc {

struct TerminalOptions {
    // Ask the reader before each new command (false: --allow-commands).
    bool askBeforeCommands = true;
    // At the viewer's key read: Space and b page, g and G go to the top and the end, / finds
    // and n finds again, each only where the document defines no hotkey on that key.
    bool pagerKeys = false;
    // The wheel moves three lines a notch; a click on a key's name in the status bar is that key.
    bool mouse = false;
};

// Whether the document running defines a hotkey on an upper-cased character, asked of the
// engine's own table while it runs; no hotkey is known until the viewer says how to ask.
using HotkeyQuery = std::function<bool(std::uint8_t character)>;

}  // namespace selfdoc
