// Writes the numbers the image shares with the C++ engine as NASM definitions, one
// `name equ value` a line, from the engine's own headers: the address map, the dispatch
// indices, the keys, the page and sideways steps, the field capacities, the hotkey table's sizes, the
// status bar's columns, the attributes and the flags' values. The C++ side is the source,
// since its compiler checks each value where the engine uses it; the image's assembly then
// cannot hold another number under the same name.
//
//   image_constants OUT.inc

#include <cstdio>
#include <tuple>

#include "base/screen_geometry.hh"
#include "control/key_codes.hh"
#include "control/key_translation.hh"
#include "control/viewer_state.hh"
#include "navigation/scrolling.hh"
#include "package/layout.hh"
#include "render/hotkey_table.hh"
#include "screen/text_screen.hh"
#include "tools/go_to_line.hh"
#include "tools/prompt_field.hh"
#include "tools/run_command.hh"
#include "tools/search.hh"

namespace {

// Null until main has opened the output file; emit writes through it without a check, so it may be
// called only after that.
std::FILE* out = nullptr;

// Pads the name to 28 columns and writes the value as at least four hex digits: 80 becomes 0x0050.
// The width is a minimum, so a value above 0xFFFF gets more digits and is not cut; a negative one
// would wrap to a huge number on conversion to unsigned long.
void emit(const char* name, unsigned long value) { std::fprintf(out, "%-28s equ 0x%04lX\n", name, value); }

}  // namespace

// One spelling serves as both the NASM name and the C++ constant, so a constant renamed in the
// layout header stops the build here instead of leaving a stale name in the output.
#define LAYOUT(name) emit(#name, selfdoc::layout::name)

namespace {

// What the build's check of the assembled image reads: its size, and each code region as
// its number, its start and the fixed address that follows it.
bool writeImageLayout(const char* path) {
    using namespace selfdoc::layout;
    std::FILE* cmake = std::fopen(path, "w");
    if (cmake == nullptr) {
        std::perror(path);
        return false;
    }
    const struct {
        Address start;
        Address limit;
    } regions[] = {{imageStart, notice},
                   {viewerCode, autoScrollDirection},
                   {viewerCodeAfterDirection, dispatchTable},
                   {viewerCodeAfterDispatch, insertMode},
                   {viewerCode2, reservedWords},
                   {viewerCode3, textStart}};
    std::fprintf(cmake, "# Written by the build from src/package/layout.hh (src/dos/image_constants.cc).\n");
    std::fprintf(cmake, "set(imageSize %u)\nset(regions", static_cast<unsigned>(imageSize));
    for (std::size_t n = 0; n < std::size(regions); ++n)
        std::fprintf(cmake, " \"%zu:0x%04X:0x%04X\"", n, unsigned{regions[n].start}, unsigned{regions[n].limit});
    std::fprintf(cmake, ")\n");
    return std::fclose(cmake) == 0;
}

// The addresses before the viewer's code: the start-up code and its messages, the flags
// and the hotkey table.
void writeStartAddresses() {
    using namespace selfdoc;
    LAYOUT(startupCode);
    LAYOUT(notice);
    LAYOUT(endOfFileMark);
    LAYOUT(pressAnyKeyMessage);
    LAYOUT(wrongVideoModeMessage);
    LAYOUT(hiddenMessageDecoded);
    LAYOUT(hiddenMessage);
    LAYOUT(hiddenMessageSize);
    LAYOUT(videoSegment);
    LAYOUT(crtStatusPort);
    LAYOUT(directCellOffset);
    LAYOUT(pendingMotion);
    LAYOUT(quitRequested);
    LAYOUT(outputHidden);
    LAYOUT(pendingLabel);
    LAYOUT(reservedFlag);
    LAYOUT(keysLocked);
    LAYOUT(outputPath);
    LAYOUT(showPosition);
    LAYOUT(hotkeyKeys);
    LAYOUT(hotkeyTargetAddresses);
    LAYOUT(hotkeyTargets);
}

// The addresses from the viewer's code on: its regions with what stands between them, the
// document's header, the stack, the text; and the widths of the bars.
void writeViewerAddresses() {
    using namespace selfdoc;
    LAYOUT(viewerCode);
    LAYOUT(autoScrollDirection);
    LAYOUT(viewerCodeAfterDirection);
    LAYOUT(dispatchTable);
    LAYOUT(viewerCodeAfterDispatch);
    LAYOUT(insertMode);
    LAYOUT(viewerCode2);
    LAYOUT(reservedWords);
    LAYOUT(writeOutPrompt);
    LAYOUT(fileNameField);
    LAYOUT(textAttribute);
    LAYOUT(statusBar);
    LAYOUT(statusPadding);
    LAYOUT(keyTable);
    LAYOUT(titleBar);
    LAYOUT(searchLength);
    LAYOUT(searchField);
    LAYOUT(lineNumberPrompt);
    LAYOUT(lineNumberField);
    LAYOUT(searchPrompt);
    LAYOUT(topLine);
    LAYOUT(columnOffset);
    LAYOUT(renderRow);
    LAYOUT(documentHeader);
    LAYOUT(textLength);
    LAYOUT(entryCount);
    LAYOUT(lineTableAddress);
    LAYOUT(stackArea);
    LAYOUT(stackTop);
    LAYOUT(savedStack);
    LAYOUT(reservedStack);
    LAYOUT(commandTail);
    LAYOUT(execParameterBlock);
    LAYOUT(viewerCode3);
    LAYOUT(textStart);
    emit("imageEnd", layout::imageStart + layout::imageSize);
    emit("titleWidth", layout::titleWidth);
    emit("statusWidth", layout::statusWidth);
}

// The dispatch indices, the keys the viewer reads and the command line's limit.
void writeKeys() {
    using namespace selfdoc;
    emit("keyTableSize", std::tuple_size_v<KeyTable>);
    emit("dispatchLabelJump", DispatchIndex::labelJump);
    emit("dispatchEsc", DispatchIndex::esc);
    emit("dispatchUp", DispatchIndex::up);
    emit("dispatchHotkey", DispatchIndex::hotkey);
    emit("dispatchCount", DispatchIndex::count);

    emit("keyBackspace", KeyChar::backspace);
    emit("keyEnter", KeyChar::enter);
    emit("keyEsc", KeyChar::esc);
    emit("keySpace", KeyChar::space);
    emit("scanF1", ScanCode::f1);
    emit("scanF10", ScanCode::f10);
    emit("scanHome", ScanCode::home);
    emit("scanLeft", ScanCode::left);
    emit("scanRight", ScanCode::right);
    emit("scanEnd", ScanCode::end);
    emit("scanIns", ScanCode::ins);
    emit("scanDel", ScanCode::del);
    emit("altK", altK);
    emit("commandLimit", commandLimit);
}

// The page and sideways steps, the text window and the prompts' fields.
void writeStepsAndFields() {
    using namespace selfdoc;
    emit("pageLines", pageLines);
    emit("sidewaysStep", sidewaysStep);
    emit("sidewaysLimit", sidewaysLimit);
    emit("textWindowTop", textWindow.top);
    emit("textWindowBottom", textWindow.bottom);

    emit("lineNumberCapacity", FieldCapacity::lineNumber);
    emit("searchCapacity", FieldCapacity::search);
    emit("fileNameCapacity", FieldCapacity::fileName);
    emit("promptAccepted", PromptEnd::accepted);
    emit("promptCancelled", PromptEnd::cancelled);
    emit("lineNumberFieldColumn", lineNumberFieldColumn);
    emit("searchFieldColumn", searchFieldColumn);
    emit("promptSize", promptSize);
}

// The hotkey table's sizes, the status bar's columns and the attributes.
void writeHotkeysAndScreen() {
    using namespace selfdoc;
    emit("hotkeySlots", HotkeyTable::slots);
    emit("hotkeyTargetSize", HotkeyTable::targetSize);
    emit("hotkeyTargetLimit", HotkeyTable::targetLimit);
    emit("hotkeyFreeSlot", HotkeyTable::freeSlot);

    emit("screenColumns", ScreenSize::columns);
    emit("statusRow", ScreenSize::statusRow);
    emit("statusHelpEnd", StatusColumns::helpAreaEnd);
    emit("statusRowDigits", StatusColumns::rowDigits);
    emit("statusColumnDigits", StatusColumns::columnDigits);
    emit("barAttribute", Attribute::bar);
    emit("promptBlankAttribute", Attribute::promptBlank);
    emit("exitStatusAttribute", Attribute::exitStatusRow);
    emit("commandScreenAttribute", Attribute::commandScreen);
}

// The pending motions, the video modes and adapters, and the output paths.
void writeModesAndFlags() {
    using namespace selfdoc;
    emit("motionNone", PendingMotion::none);
    emit("motionForward", PendingMotion::autoScrollForward);
    emit("motionBackward", PendingMotion::autoScrollBackward);
    emit("motionGoToTop", PendingMotion::goToTop);
    emit("greyTextMode", VideoMode::greyText);
    emit("colourTextMode", VideoMode::colourText);
    emit("monochromeTextMode", VideoMode::monochromeText);
    emit("colourVideoSegment", ColourAdapter::videoSegment);
    emit("colourCrtStatusPort", ColourAdapter::crtStatusPort);
    emit("biosDataSegment", BiosRows::segment);
    emit("biosRowsField", BiosRows::offset);
    emit("rowsOfTwentyFive", BiosRows::ofTwentyFive);
    emit("mouseVector", MouseDriver::vectorAddress);
    emit("iretOpcode", MouseDriver::iretOpcode);
    emit("outputBios", OutputPath::bios);
    emit("outputDirect", OutputPath::direct);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: image_constants OUT.inc OUT.cmake\n");
        return 2;
    }
    if (!writeImageLayout(argv[2])) return 1;
    out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "; Written by the build from the engine's headers (src/dos/image_constants.cc).\n");

    writeStartAddresses();
    writeViewerAddresses();
    writeKeys();
    writeStepsAndFields();
    writeHotkeysAndScreen();
    writeModesAndFlags();

    return std::fclose(out) == 0 ? 0 : 1;
}
