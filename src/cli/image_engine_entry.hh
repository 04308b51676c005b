#pragma once
// Where the front end finds the image engine. Defined in image_engine_entry.cc, compiled
// into selfdoc alone, or in native_engine_only.cc for a program without libx86emu.

#include <cstdint>

#include "package/document_package.hh"
#include "platform/pc.hh"

namespace selfdoc {

using ViewerEntry = std::uint8_t (*)(Pc& pc, DocumentPackage& package);

// The image engine's entry, or nullptr when the program carries none.
ViewerEntry imageEngineEntry();

}  // namespace selfdoc
