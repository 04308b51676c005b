#pragma once
// The viewer over a text in parts, which reads as one: the engine shows one part, a document
// of one segment, and this front end moves it across the parts with the reader's own keys.
// Down and PgDn on a part's last page go on to the first page of the next part, Up and PgUp
// on its first page back to the last page of the one before, End to the last page of the
// last part, Home to the first part; a find goes on through every part (and round to the
// start), the go-to-line prompt takes the whole text's line numbers (the front end draws it
// as the viewer does, with a field of ten digits), and writing out (T) writes the whole text.
// Each part's title says which lines of the whole text it shows.
//
// It does so from outside either engine: between keys it reads the running viewer's view
// and fields (ViewAccess), and to show another part it ends the run and starts the viewer on
// that part, set to the line it moves to (the view set, then a Left key that redraws it).
// The run ends without an exception (a web page is built without their catching): the
// front end hands the viewer the key that quits and keeps the quitting off the machine.

#include <cstdint>

#include "pc/pc.hh"
#include "program/engine_choice.hh"
#include "program/parted_text.hh"

namespace selfdoc {

// The whole text's line (from 0) at the top of the view.
using TopLineQuery = std::function<std::uint64_t()>;

// Runs the viewer on `engine` over the text from the first line of part `firstPart` (from 0)
// until the program ends; `tell` as for runViewer. `where` gets how to ask for the line at
// the top while a part is shown, and an empty query as it ends (a page's address follows it).
std::uint8_t runTextViewer(
    Engine engine, Pc& pc, PartedText& text, std::size_t firstPart,
    const std::function<void(HotkeyQuery)>& tell = [](const HotkeyQuery&) {},
    const std::function<void(TopLineQuery)>& where = [](const TopLineQuery&) {});

}  // namespace selfdoc
