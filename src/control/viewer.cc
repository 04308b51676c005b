#include "control/viewer.hh"

#include <algorithm>

#include "control/main_loop.hh"
#include "navigation/scrolling.hh"
#include "package/program_load.hh"
#include "render/page_render.hh"

namespace selfdoc {
namespace {

bool isDeparture(Next next) { return next == Next::restart || next == Next::fullRedisplay; }
bool isLineScroll(Next next) { return next == Next::lineForwardThenRedisplay || next == Next::lineBackThenRedisplay; }

// The package's segment as DOS leaves it for a program at the PC's segment, before the
// viewer reads anything of it.
DocumentPackage& loadedFor(Pc& pc, DocumentPackage& package) {
    loadProgram(package.segment(), package.mzHeader(), pc.programSegment());
    return package;
}

}  // namespace

// Start-up: the video mode decides where video memory lies; a mode other than 80-column text
// ends the program with its message before anything is drawn. A text screen of more than 25
// rows (EGA's 43, VGA's 50) is set back to the 25 rows of the same mode, so that the bars
// stand at its top and bottom and DOS's prompt comes back below them.
bool startUpViewer(Viewer& viewer) {
    const std::uint8_t mode = viewer.pc.readVideoMode();
    if (mode != VideoMode::monochromeText) {
        viewer.state.videoSegment = ColourAdapter::videoSegment;
        viewer.state.crtStatusPort = ColourAdapter::crtStatusPort;
        if (mode != VideoMode::greyText && mode != VideoMode::colourText) {
            viewer.pc.printString(viewer.memory.from(layout::wrongVideoModeMessage));
            viewer.pc.endProgram();
            return false;
        }
    }
    if (viewer.pc.readScreenRows() > BiosRows::ofTwentyFive) viewer.pc.selectVideoMode(mode);
    // A mouse cursor that an earlier program left shown would stand over the text as it is
    // redrawn; hidden now, it is shown again as the viewer quits.
    viewer.mouseDriver = viewer.pc.mouseDriverPresent();
    if (viewer.mouseDriver) viewer.pc.hideMouseCursor();
    viewer.state.topLine = 0;
    return true;
}

Viewer::Viewer(Pc& pc_, DocumentPackage& package_)
    : pc(pc_),
      package(loadedFor(pc_, package_)),
      memory(package_.segment()),
      state(ViewerState::fromImage(package_.segment())),
      screen(pc_, state, package_.segment()),
      keyTable(keyTableFromImage(package_.segment())),
      hotkeys(package_.segment()),
      lineNumberField(FieldCapacity::lineNumber, package_.segment(), layout::lineNumberField + 1),
      searchField(FieldCapacity::search, package_.segment(), layout::searchField + 1),
      fileNameField(FieldCapacity::fileName, package_.segment(), layout::fileNameField + 1),
      searchLength(std::min<std::uint16_t>(package_.segment().word(layout::searchLength), FieldCapacity::search)) {}

std::uint8_t startViewer(Pc& pc, DocumentPackage& package) {
    Viewer v(pc, package);
    if (!startUpViewer(v)) return 0;
    return runMainLoop(v, Next::restart);
}

std::uint8_t runMainLoop(Viewer& viewer, Next from) {
    Next next = from;
    // Departures taken while the loop draws a page or checks the flags pass the guard; those
    // of a key's handler do not. A one-line scroll of "~/D" or "~/U" goes on as the drawing
    // that held the command would have.
    bool watched = false;
    for (;;) {
        switch (next) {
            case Next::restart:
                applyLeadingColourCode(viewer);
                [[fallthrough]];
            case Next::fullRedisplay:
                viewer.screen.clearTextWindow();
                next = renderPage(viewer);
                if (next != Next::goOn) {
                    watched = true;
                    if (isDeparture(next)) next = viewer.guard.depart(viewer, next);
                    continue;
                }
                [[fallthrough]];
            case Next::statusUpdate:
                viewer.screen.updateStatus();
                [[fallthrough]];
            case Next::flagsCheck:
                next = checkFlags(viewer);
                if (next != Next::goOn) {
                    watched = true;
                    if (isDeparture(next)) next = viewer.guard.depart(viewer, next);
                    continue;
                }
                [[fallthrough]];
            case Next::keyRead:
                viewer.guard.keyRead();
                next = readAndDispatchKey(viewer);
                watched = false;
                continue;
            case Next::lineForwardThenRedisplay:
            case Next::lineBackThenRedisplay:
                next =
                    next == Next::lineForwardThenRedisplay ? scrollForwardOneLine(viewer) : scrollBackOneLine(viewer);
                if (next == Next::goOn) {
                    next = Next::fullRedisplay;
                } else if (isLineScroll(next)) {
                    // The line the scroll brought in scrolls again: no key read separates the
                    // two, so lines that scroll each other back and forth let the reader out.
                    next = viewer.guard.depart(viewer, next);
                }
                if (watched && isDeparture(next)) next = viewer.guard.depart(viewer, next);
                continue;
            case Next::goOn:
                next = Next::keyRead;
                continue;
            case Next::programEnded:
                return 0;
        }
    }
}

}  // namespace selfdoc
