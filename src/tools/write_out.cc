#include "tools/write_out.hh"

#include "control/viewer.hh"

namespace selfdoc {
namespace {

constexpr std::uint16_t ordinaryFile = 0;
constexpr std::uint8_t readWrite = 2;

}  // namespace

// A name that can be created is replaced; only when creating fails and opening succeeds is the
// text written over the start of what is there, as a device takes it.
Next writeOut(Viewer& v) {
    v.screen.clearTextWindow();
    v.screen.placeHardwareCursor(2, 0);
    v.pc.printString(v.memory.from(layout::writeOutPrompt));
    if (editPromptField(v, v.fileNameField) == PromptEnd::cancelled) return Next::fullRedisplay;
    const auto name = v.fileNameField.content();
    auto handle = v.pc.createFile(name, ordinaryFile);
    if (!handle) handle = v.pc.openFile(name, readWrite);
    if (!handle) return Next::fullRedisplay;
    (void)v.pc.writeFile(*handle, v.package.text());
    v.pc.closeFile(*handle);
    return Next::fullRedisplay;
}

}  // namespace selfdoc
