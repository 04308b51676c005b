#include "tools/write_out.hh"

#include "control/viewer.hh"

namespace selfdoc {
namespace {

constexpr std::uint16_t ordinaryFile = 0;
constexpr std::uint8_t readWrite = 2;

}  // namespace

// A name that can be created is replaced; only when creating fails and opening succeeds is the
// text written over the start of what is there, as a device takes it.
Next writeOut(Viewer& viewer) {
    viewer.screen.clearTextWindow();
    viewer.screen.placeHardwareCursor(2, 0);
    viewer.pc.printString(viewer.memory.from(layout::writeOutPrompt));
    if (editPromptField(viewer, viewer.fileNameField) == PromptEnd::cancelled) return Next::fullRedisplay;
    const auto name = viewer.fileNameField.content();
    auto handle = viewer.pc.createFile(name, ordinaryFile);
    if (!handle) handle = viewer.pc.openFile(name, readWrite);
    if (!handle) return Next::fullRedisplay;
    (void)viewer.pc.writeFile(*handle, viewer.package.text());
    viewer.pc.closeFile(*handle);
    return Next::fullRedisplay;
}

}  // namespace selfdoc
