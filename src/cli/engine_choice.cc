/*
 * Translates engine names to values and back, and starts the viewer on the engine chosen.
 */
#include "cli/engine_choice.hh"

#include "cli/image_engine_entry.hh"
#include "control/viewer.hh"
#include "image_engine/image_fault.hh"

namespace selfdoc {

std::optional<Engine> engineNamed(std::string_view name) {
    // Names match exactly, case included; anything else, the empty name too, gives nullopt.
    if (name == "native") return Engine::native;
    if (name == "image") return Engine::image;
    return std::nullopt;
}

std::string_view engineName(Engine engine) { return engine == Engine::image ? "image" : "native"; }


std::uint8_t runViewer(Engine engine, Pc& pc, DocumentPackage& package) {
    if (engine == Engine::native) return startViewer(pc, package);
    const ViewerEntry image = imageEngineEntry();
    // Thrown before any viewer code has touched the machine or the package.
    if (image == nullptr) throw ImageFault("this program carries no image engine");
    return image(pc, package);
}

}  // namespace selfdoc
