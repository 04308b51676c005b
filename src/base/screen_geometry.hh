#pragma once
// The PC's text screen as the viewer uses it, and its sideways moves: facts that the engine,
// the machines and the tools for authors all reason with, stated once.

namespace selfdoc {

namespace ScreenSize {
constexpr int columns = 80;
constexpr int rows = 25;
// The text window: the rows between the title bar (row 0) and the status bar (row 24).
constexpr int textRows = rows - 2;
constexpr int lastTextRow = textRows;
constexpr int statusRow = rows - 1;
constexpr int lastColumn = columns - 1;
}  // namespace ScreenSize

namespace Sideways {
constexpr int step = 20;     // columns a Left or Right moves
constexpr int limit = 1020;  // the column offset Right goes no further than
}  // namespace Sideways

}  // namespace selfdoc
