#pragma once
// Where the front end finds the image engine. Defined in image_engine_entry.cc, compiled
// into selfdoc alone, or in native_engine_only.cc for a program without libx86emu.

#include <cstdint>
#include <functional>

#include "package/document_package.hh"
#include "platform/pc.hh"

namespace selfdoc {

// Whether the running viewer's document defines a hotkey on an upper-cased character.
using HotkeyQuery = std::function<bool(std::uint8_t character)>;
// Runs the viewer, first handing `tell` how to ask for its hotkeys while it runs, and an
// empty query once it has ended.
using ViewerEntry = std::uint8_t (*)(Pc& pc, DocumentPackage& package, const std::function<void(HotkeyQuery)>& tell);

// The image engine's entry, or nullptr when the program carries none.
ViewerEntry imageEngineEntry();

}  // namespace selfdoc
