/*
 * Carries out a program's platform calls on a screen, keyboard and clock held in memory and on
 * files in a host directory. Every call but programSegment goes through enter, which moves the
 * clock, types the keys now due and turns the call away once the program has ended. A wait that no
 * key can end, or reaching the tick limit, throws MachineHalted through the program back to run,
 * which turns it into the run's end. DOS console output and BIOS teletype output meet on the same
 * screen, and the DOS calls also leave lines in the trace.
 */
#include "pc/virtual_pc.hh"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

namespace selfdoc {
namespace {

// Bytes as a quoted text for the trace: printable ASCII as it stands, the rest escaped.
std::string quoted(std::span<const std::uint8_t> bytes) {
    std::string text = "\"";
    for (const std::uint8_t byte : bytes) {
        switch (byte) {
            case '"':
                text += "\\\"";
                break;
            case '\\':
                text += "\\\\";
                break;
            case '\r':
                text += "\\r";
                break;
            case '\n':
                text += "\\n";
                break;
            case '\a':
                text += "\\a";
                break;
            case '\t':
                text += "\\t";
                break;
            default:
                if (byte >= 0x20 && byte < 0x7F) {
                    text += static_cast<char>(byte);
                } else {
                    // Backslash, x, two digits and the closing null take five of the eight bytes.
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\x%02X", byte);
                    text += escape;
                }
        }
    }
    return text + "\"";
}

std::string hex4(std::uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

std::string refusal(DosError error) {
    return "refused: " + std::string(dosErrorName(error)) + " (" + std::to_string(static_cast<int>(error)) + ")";
}

// Shared by create and open. The caller gets only an empty result on a refusal; the DOS error
// itself is kept in the trace line.
std::optional<FileHandle> handleResult(std::vector<std::string>& trace, std::string line,
                                       const std::variant<FileHandle, DosError>& result) {
    if (const auto* error = std::get_if<DosError>(&result)) {
        trace.push_back(line + " -> " + refusal(*error));
        return std::nullopt;
    }
    const FileHandle handle = std::get<FileHandle>(result);
    trace.push_back(line + " -> handle " + std::to_string(handle));
    return handle;
}

}  // namespace

std::string_view runEndName(RunEnd end) {
    switch (end) {
        case RunEnd::running:
            return "running";
        case RunEnd::quit:
            return "quit";
        case RunEnd::waiting:
            return "waiting";
        case RunEnd::tickLimit:
            return "tick-limit";
    }
    // Reached only by a value outside the enumerators.
    return "running";
}

// Bytes the file system hands to the callback take the same path as printString's. The callback
// captures `this`, so it stays bound to this object's address. printer_ is passed to files_ and so
// must stay declared before it, since members are built in order of declaration.
VirtualPc::VirtualPc(std::filesystem::path directory)
    : keyboard_({}, callsPerTick),
      files_(
          std::move(directory), [this](std::uint8_t byte) { consoleByte(byte); }, printer_) {}

void VirtualPc::setKeyScript(std::vector<ScriptedKey> script) {
    // A new keyboard drops waiting keys and sets the typed and lost counts back to 0. Its waits
    // count from moment 0, so a first key with a wait of 0 ticks is typed by the next line.
    keyboard_ = ScriptedKeyboard(std::move(script), callsPerTick);
    keyboard_.typeDueKeys(clock_);
}

RunEnd VirtualPc::run(const std::function<std::uint8_t(Pc&)>& program) {
    try {
        const std::uint8_t returned = program(*this);
        // The returned code counts only if the program did not end itself; otherwise the code from
        // terminate or endProgram stands.
        if (ended_ == RunEnd::running) {
            trace_.push_back("program returned " + std::to_string(returned) + " without ending");
            ended_ = RunEnd::quit;
            exitCode_ = returned;
        }
    } catch (const MachineHalted& halted) {
        // Calls made after the end still move the clock and can reach the limit; the run then
        // stays quit.
        if (ended_ == RunEnd::running) {
            ended_ = halted.reason == MachineHalted::Reason::waiting ? RunEnd::waiting : RunEnd::tickLimit;
        }
    }
    return ended_;
}

std::uint64_t VirtualPc::limitMoment() const {
    constexpr auto most = std::numeric_limits<std::uint64_t>::max();
    // A product too large for 64 bits becomes the largest moment instead of wrapping to an early
    // limit. The default of 100000 ticks gives 100000000 moments.
    return maxTicks_ > most / callsPerTick ? most : maxTicks_ * callsPerTick;
}

void VirtualPc::halt(MachineHalted::Reason reason) {
    // Remembered so that a program that catches the exception meets it again at its next call,
    // before anything is counted.
    halted_ = reason;
    throw MachineHalted{reason};
}

bool VirtualPc::enter(std::string_view call) {
    if (halted_) throw MachineHalted{*halted_};
    ++calls_;
    ++clock_;
    keyboard_.typeDueKeys(clock_);
    // Tested before the exit check, so a program that goes on calling after its end is stopped
    // too. With a limit of 1 tick and no time jumps, the 1000th call throws.
    if (clock_ >= limitMoment()) halt(MachineHalted::Reason::tickLimit);
    if (ended_ == RunEnd::running) return true;
    ++callsAfterExit_;
    trace_.push_back("ignored after exit: " + std::string(call));
    return false;
}

void VirtualPc::consoleByte(std::uint8_t byte) {
    // The raw byte is kept as well, because the screen does not show control bytes and loses the
    // lines it scrolls off.
    console_.push_back(byte);
    if (video_.teletype(byte)) ++bells_;
}

// ---- Video, INT 10h ----

std::uint8_t VirtualPc::readVideoMode() {
    if (!enter("10h 0Fh read video mode")) return 0;
    return videoMode_;
}

// The video memory of this PC holds the 80 x 25 text screen alone: a mode set blanks it, and
// a text mode has 25 rows again.
void VirtualPc::selectVideoMode(std::uint8_t mode) {
    if (!enter("10h 00h set video mode")) return;
    videoMode_ = mode;
    // The new object also puts the cursor back at the top left.
    video_ = TextVideo();
    if (mode == 2 || mode == 3 || mode == 7) screenRows_ = 24;
}

std::uint8_t VirtualPc::readScreenRows() {
    if (!enter("0040:0084 BIOS rows field")) return 0;
    return screenRows_;
}

void VirtualPc::setCursorPosition(CursorPosition position) {
    if (!enter("10h 02h set cursor")) return;
    video_.setCursor(position);
}

CursorPosition VirtualPc::readCursorPosition() {
    if (!enter("10h 03h read cursor")) return {};
    return video_.cursor();
}

void VirtualPc::scrollWindowUp(ScreenWindow window, std::uint8_t lines, std::uint8_t fillAttribute) {
    if (!enter("10h 06h scroll up")) return;
    video_.scrollUp(window, lines, fillAttribute);
}

void VirtualPc::scrollWindowDown(ScreenWindow window, std::uint8_t lines, std::uint8_t fillAttribute) {
    if (!enter("10h 07h scroll down")) return;
    video_.scrollDown(window, lines, fillAttribute);
}

void VirtualPc::writeCharAttribute(std::uint8_t character, std::uint8_t attribute, std::uint16_t count) {
    if (!enter("10h 09h write character and attribute")) return;
    video_.writeCharAttribute(character, attribute, count);
}

void VirtualPc::teletype(std::uint8_t character) {
    if (!enter("10h 0Eh teletype")) return;
    if (video_.teletype(character)) ++bells_;
}

// ---- Video memory and the CRT status register ----

void VirtualPc::storeVideoWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t word) {
    if (!enter("store video word")) return;
    const std::uint32_t base = std::uint32_t{displaySegment()} << 4;
    for (std::uint16_t i = 0; i < 2; ++i) {
        // A real-mode address is the segment times 16 plus the offset. B80A:0000 gives B80A0h, 160
        // bytes past B8000h, which is row 1, column 0. The cast makes the second byte of a word at
        // offset FFFFh wrap to offset 0 of the same segment.
        const std::uint32_t address = (std::uint32_t{segment} << 4) + static_cast<std::uint16_t>(offset + i);
        if (address >= base && address - base < TextVideo::memorySize) {
            // The low byte goes first, so a word aligned to a cell holds the character low and the
            // attribute high.
            video_.storeByte(static_cast<std::uint16_t>(address - base), static_cast<std::uint8_t>(word >> (8 * i)));
        }
    }
}

std::uint8_t VirtualPc::readPort(std::uint16_t port) {
    if (!enter("in port")) return 0;
    // The retrace bit alternates with every read, so a wait for either value ends at the
    // next read. A port no adapter answers reads as 0xFF, as on the bus.
    if (port != crtStatusPort()) return 0xFF;
    // Bit 0 alone changes: the first read gives 0, the second 1.
    const std::uint8_t value = retrace_ ? 0x01 : 0x00;
    retrace_ = !retrace_;
    return value;
}

void VirtualPc::disableInterrupts() {
    if (!enter("cli")) return;
    interruptsEnabled_ = false;
}

void VirtualPc::enableInterrupts() {
    if (!enter("sti")) return;
    interruptsEnabled_ = true;
}

// ---- Keyboard, INT 16h ----

KeyWord VirtualPc::waitKey() {
    if (!enter("16h 00h wait for key")) return 0;
    // The ring is empty inside the loop, so the next key typed always finds room and one pass is
    // enough.
    while (!keyboard_.peek()) {
        if (keyboard_.nextIsUnmarked()) {
            keyboard_.typeNext(clock_);
        } else if (const auto due = keyboard_.nextDue()) {
            if (*due >= limitMoment()) {
                // The clock stops exactly at the limit, so ticksUsed does not count the rest of
                // the wait.
                clock_ = limitMoment();
                halt(MachineHalted::Reason::tickLimit);
            }
            // The jump adds moments but no calls, so from here moments() can exceed calls(). A
            // last key at 2500 and a wait of 3 ticks bring the clock to 5500.
            clock_ = std::max(clock_, *due);
            keyboard_.typeDueKeys(clock_);
        } else {
            // The script is used up and nothing waits, so no later moment could bring a key.
            halt(MachineHalted::Reason::waiting);
        }
    }
    return *keyboard_.take();
}

// Never types an unmarked key: a program that only polls sees the timed keys as its own calls move
// the clock, while an unmarked one holds up the script until waitKey.
std::optional<KeyWord> VirtualPc::peekKey() {
    if (!enter("16h 01h key waiting")) return std::nullopt;
    return keyboard_.peek();
}

// ---- Clock, INT 1Ah ----

std::uint32_t VirtualPc::readTickCount() {
    if (!enter("1Ah 00h read tick count")) return 0;
    // Starting at tick 0x1800AF, a clock of 1500 moments adds one tick and the count returns to 0.
    return static_cast<std::uint32_t>((startTick_ + clock_ / callsPerTick) % ticksPerDay);
}

// ---- Mouse, INT 33h ----

bool VirtualPc::mouseDriverPresent() {
    if (!enter("0000:00CC INT 33h vector")) return false;
    return mouseDriver_;
}

// A driver counts the shows and hides; the cursor shows at 0, and a show beyond it is no more.
void VirtualPc::hideMouseCursor() {
    if (!enter("33h 02h hide mouse cursor")) return;
    --mouseCursor_;
}

void VirtualPc::showMouseCursor() {
    if (!enter("33h 01h show mouse cursor")) return;
    // Two hides need two shows, but extra shows are not saved up: after them a single hide gives
    // -1 again.
    mouseCursor_ = std::min(mouseCursor_ + 1, 0);
}

// ---- DOS, INT 21h ----

void VirtualPc::printString(std::span<const std::uint8_t> text) {
    // The dollar sign ends the text and is not printed; without one the whole span is shown.
    const auto dollar = std::find(text.begin(), text.end(), std::uint8_t{'$'});
    const auto shown = text.first(static_cast<std::size_t>(dollar - text.begin()));
    if (!enter("21h 09h print " + quoted(shown))) return;
    trace_.push_back("09h print " + quoted(shown));
    for (const std::uint8_t b : shown) consoleByte(b);
}

std::optional<FileHandle> VirtualPc::createFile(std::span<const std::uint8_t> name, std::uint16_t attribute) {
    if (!enter("21h 3Ch create " + quoted(name))) return std::nullopt;
    return handleResult(trace_, "3Ch create " + quoted(name) + " attribute " + std::to_string(attribute),
                        files_.create(name, attribute));
}

std::optional<FileHandle> VirtualPc::openFile(std::span<const std::uint8_t> name, std::uint8_t accessCode) {
    // Returning here keeps a program that has ended from touching the host directory; the other
    // file calls do the same.
    if (!enter("21h 3Dh open " + quoted(name))) return std::nullopt;
    return handleResult(trace_, "3Dh open " + quoted(name) + " access " + std::to_string(accessCode),
                        files_.open(name, accessCode));
}

std::optional<std::uint16_t> VirtualPc::writeFile(FileHandle handle, std::span<const std::uint8_t> bytes) {
    if (!enter("21h 40h write")) return std::nullopt;
    std::string line =
        "40h write handle " + std::to_string(handle) + ", " + std::to_string(bytes.size()) + " bytes -> ";
    const auto result = files_.write(handle, bytes);
    if (const auto* error = std::get_if<DosError>(&result)) {
        trace_.push_back(line + refusal(*error));
        return std::nullopt;
    }
    const std::uint16_t written = std::get<std::uint16_t>(result);
    // The line holds both the bytes asked for and the bytes written, so a short write shows in the
    // trace.
    trace_.push_back(line + std::to_string(written));
    return written;
}

void VirtualPc::closeFile(FileHandle handle) {
    if (!enter("21h 3Eh close")) return;
    const auto error = files_.close(handle);
    // The program gets no result from a close, so a refusal shows only here.
    trace_.push_back("3Eh close handle " + std::to_string(handle) + " -> " + (error ? refusal(*error) : "ok"));
}

void VirtualPc::resizeMemoryBlock(std::uint16_t paragraphs) {
    if (!enter("21h 4Ah resize memory block")) return;
    // The request is only recorded; no memory changes size.
    memoryResizes_.push_back(paragraphs);
    trace_.push_back("4Ah resize memory block to " + std::to_string(paragraphs) + " paragraphs");
}

bool VirtualPc::execute(const ExecRequest& request) {
    if (!enter("21h 4Bh execute " + quoted(request.programPath))) return false;
    ExecRecord record;
    // The bytes are copied because the request's spans only view the caller's memory.
    record.programPath.assign(request.programPath.begin(), request.programPath.end());
    record.commandTail.assign(request.commandTail.begin(), request.commandTail.end());
    record.environmentSegment = request.environmentSegment;
    // For any other segment the record's environment stays empty and only the segment number is
    // kept.
    if (request.environmentSegment == 0) record.environment = environment_;
    record.loaded = executeLoads_;

    std::string tail;
    if (request.commandTail.empty()) {
        tail = "none";
    } else {
        // The first byte is shown as a number and the rest as text: 03 20 2F 43 gives 3 " /C". The
        // empty case is taken apart above because there is no first byte to read.
        tail = std::to_string(request.commandTail[0]) + " " + quoted(request.commandTail.subspan(1));
    }
    const std::string environment =
        request.environmentSegment == 0 ? "copy" : "segment " + hex4(request.environmentSegment) + "h";
    trace_.push_back("4Bh execute " + quoted(request.programPath) + " tail " + tail + " environment " + environment +
                     " -> " + (executeLoads_ ? "loaded" : "not loaded"));
    executions_.push_back(std::move(record));
    return executeLoads_;
}

// Both ways of ending meet here. It does not throw: control goes back to the program, and enter
// turns away the calls it still makes until it returns to run.
void VirtualPc::end(std::uint8_t exitCode, std::string line) {
    trace_.push_back(std::move(line));
    exitCode_ = exitCode;
    ended_ = RunEnd::quit;
}

void VirtualPc::terminate(std::uint8_t exitCode) {
    if (!enter("21h 4Ch terminate " + std::to_string(exitCode))) return;
    end(exitCode, "4Ch terminate " + std::to_string(exitCode));
}

void VirtualPc::endProgram() {
    if (!enter("20h end program")) return;
    end(0, "20h end program");
}

std::span<const std::uint8_t> VirtualPc::environmentBlock() {
    if (!enter("environment block")) return {};
    // The span views the machine's own block, so a later setEnvironmentBlock makes it invalid.
    return environment_;
}

// Where DOS loaded the program is set-up, not a service the program calls: it neither counts
// nor moves the clock, so that an engine that asks for it keeps the C++ engine's time.
std::uint16_t VirtualPc::programSegment() { return programSegment_; }

}  // namespace selfdoc
