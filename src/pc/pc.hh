#pragma once
// The PC as the viewer sees it: the BIOS and DOS services it calls, and nothing else.
// The engine holds a Pc& and never includes another platform header. Two machines
// implement it: VirtualPc (tests, headless runs) and TerminalPc (a real terminal).

#include <cstdint>
#include <optional>
#include <span>

namespace selfdoc {

// BIOS keystroke word: scan code in the high byte, character code in the low byte.
using KeyWord = std::uint16_t;

constexpr std::uint8_t scanCode(KeyWord key) { return static_cast<std::uint8_t>(key >> 8); }
constexpr std::uint8_t charCode(KeyWord key) { return static_cast<std::uint8_t>(key & 0xFF); }

struct CursorPosition {
    std::uint8_t row = 0;
    std::uint8_t column = 0;
    friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

// A rectangle of the screen, corners included, as INT 10h functions 06h and 07h take it.
struct ScreenWindow {
    std::uint8_t top = 0;
    std::uint8_t left = 0;
    std::uint8_t bottom = 24;
    std::uint8_t right = 79;
};

// A DOS file handle as returned in AX by functions 3Ch and 3Dh.
using FileHandle = std::uint16_t;

// What the viewer hands to INT 21h function 4Bh, subfunction 0 (load and execute).
struct ExecRequest {
    // The interpreter's path, without its NUL, as it stands in the environment block.
    std::span<const std::uint8_t> programPath;
    // The command tail: count byte, the characters, then CR (count + 2 bytes).
    std::span<const std::uint8_t> commandTail;
    // Environment segment of the parameter block; 0 hands the program a copy of ours.
    std::uint16_t environmentSegment = 0;
};

class Pc {
public:
    virtual ~Pc() = default;

    // ---- Video, INT 10h, always display page 0 ----

    // 0Fh read video mode: returns AL, the current mode (2, 3, 7 are 80-column text).
    virtual std::uint8_t readVideoMode() = 0;
    // 00h set video mode AL: the mode's screen blank (light grey on black), the cursor at the
    // top left, and a text mode's 25 rows with its usual font.
    virtual void selectVideoMode(std::uint8_t mode) = 0;
    // The BIOS data area's rows field (0040:0084): the rows of the text screen less one, as
    // EGA and VGA BIOSes keep it (24 for 25 rows, 42 or 49 in their 43- and 50-line modes;
    // 0 where the BIOS keeps none, as on CGA and MDA).
    virtual std::uint8_t readScreenRows() = 0;
    // 02h set cursor position: DH row, DL column. Moves the visible cursor.
    virtual void setCursorPosition(CursorPosition position) = 0;
    // 03h read cursor position: returns DH row, DL column.
    virtual CursorPosition readCursorPosition() = 0;
    // 06h scroll window up: AL lines (0 blanks the window), BH fill attribute.
    virtual void scrollWindowUp(ScreenWindow window, std::uint8_t lines, std::uint8_t fillAttribute) = 0;
    // 07h scroll window down: AL lines (0 blanks the window), BH fill attribute.
    virtual void scrollWindowDown(ScreenWindow window, std::uint8_t lines, std::uint8_t fillAttribute) = 0;
    // 09h write character and attribute CX times from the cursor; the cursor does not move.
    // Every code is written as its glyph; none is acted on.
    virtual void writeCharAttribute(std::uint8_t character, std::uint8_t attribute, std::uint16_t count) = 0;
    // 0Eh teletype output: CR, LF, BS and BEL are acted on, other codes written as glyphs
    // keeping the cell's attribute; the cursor advances, and output past row 24 column 79
    // scrolls the whole screen up one line.
    virtual void teletype(std::uint8_t character) = 0;

    // ---- Text video memory and the CRT status register ----

    // Store one 16-bit cell word (attribute high, character low) at segment:offset of text
    // video memory (B800h in modes 2 and 3, B000h in mode 7). Other segments are ignored.
    virtual void storeVideoWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t word) = 0;
    // IN AL, port: the CRT status register (3DAh or 3BAh) has bit 0 set during retrace and
    // alternates as it is read, so a wait for either value ends.
    virtual std::uint8_t readPort(std::uint16_t port) = 0;
    // CLI and STI around the direct store.
    virtual void disableInterrupts() = 0;
    virtual void enableInterrupts() = 0;

    // ---- Keyboard, INT 16h ----

    // 00h wait for a key and remove it from the buffer.
    virtual KeyWord waitKey() = 0;
    // 01h is a key waiting: returns it, leaving it in the buffer, or nothing.
    virtual std::optional<KeyWord> peekKey() = 0;

    // ---- Mouse, INT 33h ----

    // Whether a mouse driver is there: the INT 33h vector (0000:00CC) is set, and not to a
    // lone IRET. Nothing is called through it.
    virtual bool mouseDriverPresent() = 0;
    // 02h hide the cursor and 01h show it: the driver counts them, so a hide and a show leave
    // the cursor as it was, shown or hidden.
    virtual void hideMouseCursor() = 0;
    virtual void showMouseCursor() = 0;

    // ---- Clock, INT 1Ah ----

    // 00h read the tick count since midnight (CX high word, DX low word), 18.2065 per second.
    virtual std::uint32_t readTickCount() = 0;

    // ---- DOS, INT 21h ----

    // 09h print string: the bytes up to the first '$' (not printed), through teletype
    // output. A text with no '$' is printed to its end.
    virtual void printString(std::span<const std::uint8_t> text) = 0;
    // 3Ch create or truncate a file, CX attribute; the name without its NUL.
    // Returns the handle (carry clear) or nothing (carry set).
    virtual std::optional<FileHandle> createFile(std::span<const std::uint8_t> name, std::uint16_t attribute) = 0;
    // 3Dh open an existing file or device, AL access code (2: read and write).
    virtual std::optional<FileHandle> openFile(std::span<const std::uint8_t> name, std::uint8_t accessCode) = 0;
    // 40h write: returns the number of bytes written (AX), or nothing when carry is set.
    virtual std::optional<std::uint16_t> writeFile(FileHandle handle, std::span<const std::uint8_t> bytes) = 0;
    // 3Eh close a handle.
    virtual void closeFile(FileHandle handle) = 0;
    // 4Ah resize the program's memory block (which begins at its prefix) to BX paragraphs.
    virtual void resizeMemoryBlock(std::uint16_t paragraphs) = 0;
    // 4Bh subfunction 0 load and execute, waiting until the program ends.
    // Returns false (carry set) when the program could not be loaded.
    virtual bool execute(const ExecRequest& request) = 0;
    // 4Ch end the program with an exit code. The machine records it; the engine then
    // unwinds to its entry and returns.
    virtual void terminate(std::uint8_t exitCode) = 0;
    // INT 20h end the program (exit code 0).
    virtual void endProgram() = 0;

    // The DOS environment block, found through the word at offset 2Ch of the program segment
    // prefix: "NAME=value" strings, each ended by NUL, the block ended by one more NUL.
    virtual std::span<const std::uint8_t> environmentBlock() = 0;
    // The segment of the program segment prefix, the one segment the viewer lives in.
    virtual std::uint16_t programSegment() = 0;

    // ---- Not a service: the machine's own look at its input ----

    // The program has run a long stretch without calling the PC (the image engine says so
    // every so many instructions, as a real PC's keyboard interrupt would come). It is no
    // call of the program's: it counts for nothing and changes nothing the program sees. A
    // machine may take in its input meanwhile and stop the run by throwing MachineHalted, as
    // the terminal does on Esc and on a hang-up.
    virtual void stillRunning() {}
};

}  // namespace selfdoc

namespace selfdoc {

// Thrown by a machine from inside any call when it stops the program from outside: the
// virtual PC when its key script is used up or its tick limit is reached, the terminal when
// it hangs up. The engine never catches it; it owns nothing that needs unwinding by hand.
struct MachineHalted {
    enum class Reason { waiting, tickLimit, hangUp };
    Reason reason;
};

}  // namespace selfdoc
