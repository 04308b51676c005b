/*
 * Returns the address of runImage, the cast stating which signature is meant.
 */
#include "cli/image_engine_entry.hh"

#include "image_engine/run_image.hh"

namespace selfdoc {

ViewerEntry imageEngineEntry() { return static_cast<std::uint8_t (*)(Pc&, DocumentPackage&)>(&runImage); }

}  // namespace selfdoc
