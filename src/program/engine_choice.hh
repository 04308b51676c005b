#pragma once
// The one place that picks the engine a viewer runs on: the C++ engine, or the image engine
// that runs the viewer image's own 8086 code. Machines only provide a PC; play, view and
// the document programs start the viewer through here.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "package/document_package.hh"
#include "pc/pc.hh"
#include "program/image_engine_entry.hh"

namespace selfdoc {

enum class Engine { native, image };

// "native" or "image".
std::optional<Engine> engineNamed(std::string_view name);
std::string_view engineName(Engine engine);

// Runs the viewer of the package on the machine until the program ends, as startViewer
// does; the image engine always runs selfdoc's own image from the package's segment. Throws
// ImageFault when the image does what no PC service answers, or when the program lacks the
// engine.
std::uint8_t runViewer(Engine engine, Pc& pc, DocumentPackage& package);
// As runViewer, and first hands `tell` how to ask whether the running viewer's document
// defines a hotkey on an upper-cased character (its HotkeyTable as it stands), then an
// empty query once the viewer has ended: the terminal's pager keys leave those keys alone.
std::uint8_t runViewer(Engine engine, Pc& pc, DocumentPackage& package,
                       const std::function<void(std::function<bool(std::uint8_t)>)>& tell);
// As runViewer, handing `watch` the viewer's hotkeys and its view (for a front end that moves
// it across the parts of a long text).
std::uint8_t runViewer(Engine engine, Pc& pc, DocumentPackage& package, const ViewerWatch& watch);

}  // namespace selfdoc
