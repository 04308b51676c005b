/*
 * Turns engine names into values and back, and runs the viewer on the engine chosen. The shorter
 * runViewer forms end in the one that takes a ViewerWatch. There the native engine is built on the
 * spot and shows its hotkeys and view through callbacks, while the image engine is handed the
 * watch itself. The native callbacks refer to a Viewer on the stack, so they are withdrawn before
 * it goes.
 */
#include "program/engine_choice.hh"

#include "control/viewer.hh"
#include "image_engine/image_fault.hh"

namespace selfdoc {
namespace {

// The C++ viewer keeps its view and insert mode in its ViewerState and its search field in a
// PromptField.
ViewAccess viewOf(Viewer& viewer) {
    return ViewAccess{[&viewer] {
                          ViewState view;
                          view.topLine = viewer.state.topLine;
                          view.columnOffset = viewer.state.columnOffset;
                          view.keysLocked = viewer.state.keysLocked != 0;
                          // The view's field sets the count, so the viewer's field must be at
                          // least as long.
                          for (std::size_t i = 0; i < view.searchField.size(); ++i) {
                              view.searchField[i] = viewer.searchField[i];
                          }
                          view.searchLength = viewer.searchLength;
                          view.insertMode = viewer.state.insertMode;
                          return view;
                      },
                      [&viewer](const ViewState& view) {
                          // keysLocked is read out above but not written back: setting a view
                          // leaves the viewer's own lock alone.
                          viewer.state.topLine = view.topLine;
                          viewer.state.columnOffset = view.columnOffset;
                          for (std::size_t i = 0; i < view.searchField.size(); ++i) {
                              viewer.searchField[i] = view.searchField[i];
                          }
                          viewer.searchLength = view.searchLength;
                          viewer.state.insertMode = view.insertMode;
                      }};
}

}  // namespace

// The match is exact: "Native" or an empty name gives nothing.
std::optional<Engine> engineNamed(std::string_view name) {
    if (name == "native") return Engine::native;
    if (name == "image") return Engine::image;
    return std::nullopt;
}

std::string_view engineName(Engine engine) { return engine == Engine::image ? "image" : "native"; }

std::uint8_t runViewer(Engine engine, Pc& pc, DocumentPackage& package) {
    return runViewer(engine, pc, package, ViewerWatch{});
}

std::uint8_t runViewer(Engine engine, Pc& pc, DocumentPackage& package, const std::function<void(HotkeyQuery)>& tell) {
    ViewerWatch watch;
    watch.tell = tell;
    return runViewer(engine, pc, package, watch);
}

std::uint8_t runViewer(Engine engine, Pc& pc, DocumentPackage& package, const ViewerWatch& watch) {
    if (engine == Engine::native) {
        // startViewer's two halves, with the viewer's own tables to ask in between.
        struct Unwatch {
            const ViewerWatch& watch;
            ~Unwatch() {
                watch.tell({});
                watch.watch({});
            }
        };
        Viewer viewer(pc, package);
        watch.tell([&viewer](std::uint8_t character) { return viewer.hotkeys.slotForKey(character).has_value(); });
        watch.watch(viewOf(viewer));
        // Declared after `viewer` and so destroyed before it, also when an exception such as
        // MachineHalted passes through.
        const Unwatch unwatch{watch};
        // A start that gives false ends with code 0 and skips the main loop.
        if (!startUpViewer(viewer)) return 0;
        return runMainLoop(viewer, Next::restart);
    }
    const ViewerEntry image = imageEngineEntry();
    if (image == nullptr) throw ImageFault("this program carries no image engine");
    return image(pc, package, watch);
}

}  // namespace selfdoc
