/*
 * Maps engine names to engines and starts the chosen one, handing the caller a hotkey query that
 * is valid only while the viewer runs.
 */
#include "program/engine_choice.hh"

#include "control/viewer.hh"
#include "image_engine/image_fault.hh"
#include "program/image_engine_entry.hh"

namespace selfdoc {

std::optional<Engine> engineNamed(std::string_view name) {
    if (name == "native") return Engine::native;
    if (name == "image") return Engine::image;
    return std::nullopt;
}

// Any value other than image reads as "native".
std::string_view engineName(Engine engine) { return engine == Engine::image ? "image" : "native"; }

std::uint8_t runViewer(Engine engine, Pc& pc, DocumentPackage& package) {
    // For callers with no use for hotkeys: the query is dropped.
    return runViewer(engine, pc, package, [](const HotkeyQuery&) {});
}

std::uint8_t runViewer(Engine engine, Pc& pc, DocumentPackage& package, const std::function<void(HotkeyQuery)>& tell) {
    if (engine == Engine::native) {
        // startViewer's two halves, with the viewer's own HotkeyTable to ask in between.
        struct Untell {
            const std::function<void(HotkeyQuery)>& tell;
            ~Untell() { tell({}); }
        };
        Viewer viewer(pc, package);
        // The query holds a reference to the local viewer, so it must not be called after this
        // block.
        tell([&viewer](std::uint8_t character) { return viewer.hotkeys.slotForKey(character).has_value(); });
        // Declared after viewer and therefore destroyed before it: the empty query replaces the
        // one above while viewer still exists, on the early return and on an exception too.
        const Untell untell{tell};
        if (!startUpViewer(viewer)) return 0;
        return runMainLoop(viewer, Next::restart);
    }
    const ViewerEntry image = imageEngineEntry();
    if (image == nullptr) throw ImageFault("this program carries no image engine");
    return image(pc, package, tell);
}

}  // namespace selfdoc
