/*
 * Stands between the viewer and a PC, hands each call on and records it as text. Calls go through
 * traced(), which runs the call, passes on the lines the PC has added to its own trace, and then
 * adds a line describing the call and its result. Calls that change the screen raise a flag; a key
 * taken, or a clock read while the flag is up, writes the whole screen as one JSON line and lowers
 * it. When the machine halts, the trace says why and the exception goes on to the caller.
 */
#include "authoring/play_steps.hh"

#include <cstdio>

#include "authoring/screen_dump.hh"
#include "codepage/cp437.hh"

namespace selfdoc {
namespace {

// `digits` is a least width, not a limit: a larger value would print longer, which is why reg8()
// and reg16() mask theirs first. hex(0xF, 2) gives "0Fh".
std::string hex(unsigned value, int digits) {
    char text[12];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return std::string(text) + "h";
}
// The leading space lets the pieces be joined as they are.
std::string reg8(std::string_view name, unsigned value) { return " " + std::string(name) + "=" + hex(value & 0xFF, 2); }
std::string reg16(std::string_view name, unsigned value) {
    return " " + std::string(name) + "=" + hex(value & 0xFFFF, 4);
}

std::string windowRegisters(ScreenWindow w) {
    return reg8("CH", w.top) + reg8("CL", w.left) + reg8("DH", w.bottom) + reg8("DL", w.right);
}

}  // namespace

// `leadingFields` is put straight after the opening brace and before "ticks", so it must be empty
// or whole JSON fields ending in a comma.
std::string screenJsonLine(const VirtualPc& pc, std::string_view leadingFields) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string rows;
    std::string attrs;
    for (int row = 0; row < TextVideo::rows; ++row) {
        std::string text;
        std::string attributes;
        for (int column = 0; column < TextVideo::columns; ++column) {
            const TextCell cell = pc.cell(row, column);
            // A cell holding 0 goes in as a zero byte, not as a glyph, so it stays distinct from a
            // blank.
            text += cell.character == 0 ? std::string(1, '\0') : cp437GlyphUtf8(cell.character);
            // Two digits for each cell, background half first: attribute 1Fh gives "1F", and
            // column c is at 2c in the row's string.
            attributes += digits[cell.attribute >> 4];
            attributes += digits[cell.attribute & 0x0F];
        }
        rows += (row == 0 ? "" : ",") + jsonString(text);
        // Hexadecimal digits need no escaping, so this row is quoted by hand, while the text goes
        // through jsonString().
        attrs += (row == 0 ? "\"" : ",\"") + attributes + "\"";
    }
    return "{" + std::string(leadingFields) + "\"ticks\":" + std::to_string(pc.ticksUsed()) + ",\"cursor\":[" +
           std::to_string(pc.cursor().row) + "," + std::to_string(pc.cursor().column) + "],\"rows\":[" + rows +
           "],\"attrs\":[" + attrs + "]}";
}

// The same PC is kept twice: the base class forwards calls to it, and pc_ is read for its trace
// and its screen. Each callback is called only while its flag is set, so it may be empty when the
// flag is off.
StepRecorder::StepRecorder(VirtualPc& pc, bool traceAll, std::function<void(std::string_view)> traceLine,
                           bool screensEach, std::function<void(std::string_view)> screenLine)
    : ForwardingPc(pc),
      pc_(pc),
      traceAll_(traceAll),
      traceLine_(std::move(traceLine)),
      screensEach_(screensEach),
      screenLine_(std::move(screenLine)) {}

// The index is kept between calls, so a line is passed on once. It moves on with tracing off as
// well.
void StepRecorder::syncDosLines() {
    const auto& lines = pc_.trace();
    for (; dosLinesSeen_ < lines.size(); ++dosLinesSeen_) {
        if (traceAll_) traceLine_(lines[dosLinesSeen_]);
    }
}

// `describe` gets the result when there is one and gives the line to list; an empty string lists
// nothing. The return type is deduced, so this must stand above its first use in the file.
template <typename Call, typename Describe>
auto StepRecorder::traced(Call call, Describe describe) {
    try {
        // A void result cannot be stored in a variable, so the two cases are told apart when
        // compiling.
        if constexpr (std::is_void_v<decltype(call())>) {
            call();
            syncDosLines();
            if (traceAll_) {
                if (std::string line = describe(); !line.empty()) traceLine_(line);
            }
        } else {
            auto result = call();
            // The PC's own lines go first, as they arose during the call that the next line sums
            // up.
            syncDosLines();
            if (traceAll_) {
                if (std::string line = describe(result); !line.empty()) traceLine_(line);
            }
            return result;
        }
    } catch (const MachineHalted& halted) {
        // The halted call may have added lines before it stopped; they belong ahead of the closing
        // one.
        syncDosLines();
        if (traceAll_) {
            traceLine_(halted.reason == MachineHalted::Reason::waiting
                           ? "run ends: waiting for a key, the script is used up"
                           : "run ends: tick limit");
        }
        // The caller must still see the halt. What follows traced() in a method is skipped, so a
        // waitKey() that runs out of keys writes no screen.
        throw;
    }
}

// `detail` must be empty or end in a comma, as it joins the leading fields. The flag is lowered
// even when no screens are wanted, and the step number counts only screens written. The screen is
// read from pc_ directly, so taking it adds no trace lines.
void StepRecorder::screenStep(std::string_view after, std::string_view detail) {
    screenChanged_ = false;
    if (!screensEach_) return;
    screenLine_(screenJsonLine(pc_, "\"step\":" + std::to_string(++steps_) + ",\"after\":\"" + std::string(after) +
                                        "\"," + std::string(detail)));
}

std::uint8_t StepRecorder::readVideoMode() {
    // Only AL comes from the call; the 80 columns (50h) and page 0 are fixed text.
    return traced(
        [&] { return ForwardingPc::readVideoMode(); },
        [](std::uint8_t mode) { return "10h AH=0Fh read video mode -> AL=" + hex(mode, 2) + " AH=50h BH=00h"; });
}

void StepRecorder::selectVideoMode(std::uint8_t mode) {
    screenChanged_ = true;
    traced([&] { ForwardingPc::selectVideoMode(mode); },
           [&] { return "10h AH=00h set video mode" + reg8("AL", mode); });
}

std::uint8_t StepRecorder::readScreenRows() {
    return traced([&] { return ForwardingPc::readScreenRows(); },
                  [](std::uint8_t rows) { return "0040:0084 BIOS rows field -> " + hex(rows, 2); });
}

bool StepRecorder::mouseDriverPresent() {
    return traced(
        [&] { return ForwardingPc::mouseDriverPresent(); },
        [](bool present) { return std::string("0000:00CC INT 33h vector -> ") + (present ? "a driver" : "none"); });
}

void StepRecorder::hideMouseCursor() {
    traced([&] { ForwardingPc::hideMouseCursor(); }, [] { return std::string("33h AX=0002h hide mouse cursor"); });
}

void StepRecorder::showMouseCursor() {
    traced([&] { ForwardingPc::showMouseCursor(); }, [] { return std::string("33h AX=0001h show mouse cursor"); });
}

void StepRecorder::setCursorPosition(CursorPosition p) {
    // A cursor move alone counts as a change, since the JSON line holds the cursor too.
    screenChanged_ = true;
    traced([&] { ForwardingPc::setCursorPosition(p); },
           [&] { return "10h AH=02h set cursor position" + reg8("BH", 0) + reg8("DH", p.row) + reg8("DL", p.column); });
}

CursorPosition StepRecorder::readCursorPosition() {
    return traced([&] { return ForwardingPc::readCursorPosition(); },
                  [](CursorPosition p) {
                      return "10h AH=03h read cursor position" + reg8("BH", 0) + " ->" + reg8("DH", p.row) +
                             reg8("DL", p.column);
                  });
}

void StepRecorder::scrollWindowUp(ScreenWindow w, std::uint8_t lines, std::uint8_t fill) {
    screenChanged_ = true;
    traced([&] { ForwardingPc::scrollWindowUp(w, lines, fill); },
           [&] { return "10h AH=06h scroll window up" + reg8("AL", lines) + reg8("BH", fill) + windowRegisters(w); });
}

void StepRecorder::scrollWindowDown(ScreenWindow w, std::uint8_t lines, std::uint8_t fill) {
    screenChanged_ = true;
    traced([&] { ForwardingPc::scrollWindowDown(w, lines, fill); },
           [&] { return "10h AH=07h scroll window down" + reg8("AL", lines) + reg8("BH", fill) + windowRegisters(w); });
}

void StepRecorder::writeCharAttribute(std::uint8_t character, std::uint8_t attribute, std::uint16_t count) {
    screenChanged_ = true;
    traced([&] { ForwardingPc::writeCharAttribute(character, attribute, count); },
           [&] {
               return "10h AH=09h write character and attribute" + reg8("AL", character) + reg8("BH", 0) +
                      reg8("BL", attribute) + reg16("CX", count);
           });
}

void StepRecorder::teletype(std::uint8_t character) {
    screenChanged_ = true;
    traced([&] { ForwardingPc::teletype(character); },
           [&] { return "10h AH=0Eh teletype output" + reg8("AL", character) + reg8("BH", 0); });
}

void StepRecorder::storeVideoWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t word) {
    // The store lists no line, but it must raise the flag: a picture drawn only by such stores
    // would otherwise be missed at the next pause.
    screenChanged_ = true;
    traced([&] { ForwardingPc::storeVideoWord(segment, offset, word); }, [] { return std::string(); });
}

std::uint8_t StepRecorder::readPort(std::uint16_t port) {
    return traced([&] { return ForwardingPc::readPort(port); },
                  [&](std::uint8_t value) { return "in AL,DX" + reg16("DX", port) + " ->" + reg8("AL", value); });
}

// CLI and STI list no line of their own, but the run can end on one of them.
void StepRecorder::disableInterrupts() {
    traced([&] { ForwardingPc::disableInterrupts(); }, [] { return std::string(); });
}

void StepRecorder::enableInterrupts() {
    traced([&] { ForwardingPc::enableInterrupts(); }, [] { return std::string(); });
}

KeyWord StepRecorder::waitKey() {
    // The screen is written after the key has come but before the viewer gets it, so it shows what
    // the key was pressed at. This happens whether or not anything changed, and lowers the flag,
    // so a clock read straight afterwards is no pause.
    const KeyWord key = traced([&] { return ForwardingPc::waitKey(); },
                               [](KeyWord k) { return "16h AH=00h wait for key ->" + reg16("AX", k); });
    // hex() ends in "h", which substr() cuts off: "1C0Dh" becomes 0x1C0D.
    screenStep("key", "\"key\":\"0x" + hex(key, 4).substr(0, 4) + "\",");
    return key;
}

// Looking for a key writes no screen, so a loop that polls the keyboard does not fill the output.
std::optional<KeyWord> StepRecorder::peekKey() {
    return traced([&] { return ForwardingPc::peekKey(); },
                  [](std::optional<KeyWord> k) {
                      return std::string("16h AH=01h key waiting ->") +
                             (k ? " ZF=0" + reg16("AX", *k) : std::string(" ZF=1"));
                  });
}

// The viewer reads the clock to wait (automatic scrolling between lines, the loop guard
// between rounds): when it does so with something new on the screen, that is a pause.
std::uint32_t StepRecorder::readTickCount() {
    // The count is split over two registers, high word first: 00012345h is listed as CX=0001h
    // DX=2345h.
    const std::uint32_t ticks = traced(
        [&] { return ForwardingPc::readTickCount(); },
        [](std::uint32_t t) { return "1Ah AH=00h read tick count -> AL=00h" + reg16("CX", t >> 16) + reg16("DX", t); });
    // Writing the screen lowers the flag, so a loop that reads the clock many times during one
    // wait gives one pause.
    if (screenChanged_) screenStep("pause", "");
    return ticks;
}

// This call and those below describe nothing themselves; traced() still passes on what the PC
// lists for them and reports a halt.
void StepRecorder::printString(std::span<const std::uint8_t> text) {
    traced([&] { ForwardingPc::printString(text); }, [] { return std::string(); });
}
std::optional<FileHandle> StepRecorder::createFile(std::span<const std::uint8_t> name, std::uint16_t attribute) {
    return traced([&] { return ForwardingPc::createFile(name, attribute); }, [](auto) { return std::string(); });
}
std::optional<FileHandle> StepRecorder::openFile(std::span<const std::uint8_t> name, std::uint8_t accessCode) {
    return traced([&] { return ForwardingPc::openFile(name, accessCode); }, [](auto) { return std::string(); });
}
std::optional<std::uint16_t> StepRecorder::writeFile(FileHandle handle, std::span<const std::uint8_t> bytes) {
    return traced([&] { return ForwardingPc::writeFile(handle, bytes); }, [](auto) { return std::string(); });
}
void StepRecorder::closeFile(FileHandle handle) {
    traced([&] { ForwardingPc::closeFile(handle); }, [] { return std::string(); });
}
void StepRecorder::resizeMemoryBlock(std::uint16_t paragraphs) {
    traced([&] { ForwardingPc::resizeMemoryBlock(paragraphs); }, [] { return std::string(); });
}
bool StepRecorder::execute(const ExecRequest& request) {
    return traced([&] { return ForwardingPc::execute(request); }, [](bool) { return std::string(); });
}
void StepRecorder::terminate(std::uint8_t exitCode) {
    traced([&] { ForwardingPc::terminate(exitCode); }, [] { return std::string(); });
}
void StepRecorder::endProgram() {
    traced([&] { ForwardingPc::endProgram(); }, [] { return std::string(); });
}

std::span<const std::uint8_t> StepRecorder::environmentBlock() {
    // The span is a view: traced() copies and returns the view, not the bytes it points to.
    return traced([&] { return ForwardingPc::environmentBlock(); },
                  [](std::span<const std::uint8_t>) { return std::string(); });
}

}  // namespace selfdoc
