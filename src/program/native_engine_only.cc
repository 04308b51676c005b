/*
 * Answers with a null entry, so callers must test before calling.
 */
#include "program/image_engine_entry.hh"

namespace selfdoc {

ViewerEntry imageEngineEntry() { return nullptr; }

}  // namespace selfdoc
