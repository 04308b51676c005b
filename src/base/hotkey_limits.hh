#pragma once
// How many hotkeys a document's table holds and how long a target may be: the drawing, the
// text written out and check all read a definition by them.

namespace selfdoc::HotkeyLimit {

constexpr int slots = 20;
constexpr int targetLength = 10;  // upper-cased characters, then the NUL

}  // namespace selfdoc::HotkeyLimit
