/*
 * Answers the viewer's screen, keyboard, clock and DOS calls from a page. Screen calls only edit
 * video_ and mark it dirty; the picture reaches the host when the viewer next asks for a key or
 * the clock, or ends. Those same calls are where the thread may sleep, and lastCall_ decides it:
 * an empty key test or a clock read sets it, and calls that draw, read a port or use a file clear
 * it, so a loop doing real work is not held up. Bytes written to a handle gather in files_ and go
 * to the host when the handle is closed.
 */
#include "browser/browser_pc.hh"

#include <cmath>
#include <string_view>
#include <variant>

#include "codepage/cp437.hh"
#include "pc/dos_name.hh"

namespace selfdoc {
namespace {

constexpr std::uint16_t colourTextSegment = 0xB800;
// DOS keeps handles 0 to 4 for the standard devices, so files_[i] is handle 5 + i.
constexpr FileHandle firstHandle = 5;
constexpr std::string_view interpreter = "COMSPEC=C:\\COMMAND.COM";

// The name as the reader typed it, each byte its glyph.
std::string typedName(std::span<const std::uint8_t> name) {
    std::string shown;
    for (std::uint8_t byte : name) shown += cp437GlyphUtf8(byte);
    return shown;
}

// Why a page cannot write out to `name`, in the reader's terms.
std::string refusalOf(std::span<const std::uint8_t> name, const std::variant<DosName, DosError>& parsed) {
    // Must be called only with an error or a device name: for a plain file name the std::get at
    // the end would throw.
    const std::string quoted = "\"" + typedName(name) + "\"";
    if (const auto* error = std::get_if<DosError>(&parsed)) {
        if (name.empty()) return "Nothing was written: no name was typed.";
        return "Nothing was written: DOS refuses the name " + quoted + " (" + std::string(dosErrorName(*error)) +
               "): a name of up to 8 letters and a 3-letter extension, with no drive, no \\ at the start, no .. and "
               "none of \" * + , : ; < = > ? [ ] |";
    }
    return "Nothing was written: a page has no " +
           std::string(dosDeviceName(std::get<DosDevice>(std::get<DosName>(parsed)))) +
           " device; a file name gives a download, PRN, LPT1 and LPT2 print.";
}

}  // namespace

// Pairs one moment of the steady clock with the BIOS tick count at that moment; later ticks are
// worked out from this pair, so a change of the wall clock does not move them. Started at noon,
// 43,200 seconds after midnight, startTicks_ is about 786,520.
BrowserPc::BrowserPc(PageHost& host) : host_(host) {
    start_ = host_.now();
    startTicks_ = host_.sinceMidnight() / 1000.0 * ticksPerSecond;
    environment_.assign(interpreter.begin(), interpreter.end());
    // The first zero ends the string, the second ends the environment block.
    environment_.push_back(0);
    environment_.push_back(0);
}

void BrowserPc::paintNow() {
    if (!dirty_) return;
    host_.paint(video_);
    dirty_ = false;
}

// ---- Video ----

void BrowserPc::selectVideoMode(std::uint8_t) {
    lastCall_ = LastCall::other;
    video_ = TextVideo();
    changed();
}

void BrowserPc::setCursorPosition(CursorPosition position) {
    lastCall_ = LastCall::other;
    video_.setCursor(position);
    changed();
}

void BrowserPc::scrollWindowUp(ScreenWindow window, std::uint8_t lines, std::uint8_t fillAttribute) {
    lastCall_ = LastCall::other;
    video_.scrollUp(window, lines, fillAttribute);
    changed();
}

void BrowserPc::scrollWindowDown(ScreenWindow window, std::uint8_t lines, std::uint8_t fillAttribute) {
    lastCall_ = LastCall::other;
    video_.scrollDown(window, lines, fillAttribute);
    changed();
}

void BrowserPc::writeCharAttribute(std::uint8_t character, std::uint8_t attribute, std::uint16_t count) {
    lastCall_ = LastCall::other;
    video_.writeCharAttribute(character, attribute, count);
    changed();
}

void BrowserPc::teletype(std::uint8_t character) {
    lastCall_ = LastCall::other;
    (void)video_.teletype(character);  // the bell only sounds, and a page keeps quiet
    changed();
}

void BrowserPc::storeVideoWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t word) {
    lastCall_ = LastCall::other;
    // Words for other segments are dropped, as video_ holds the colour text memory alone.
    if (segment != colourTextSegment) return;
    // The low byte goes first, as on the PC: 0x1F41 stores 0x41 at offset and 0x1F after it. The
    // cast makes an offset of 0xFFFF wrap to 0.
    video_.storeByte(offset, static_cast<std::uint8_t>(word & 0xFF));
    video_.storeByte(static_cast<std::uint16_t>(offset + 1), static_cast<std::uint8_t>(word >> 8));
    changed();
}

std::uint8_t BrowserPc::readPort(std::uint16_t) {
    lastCall_ = LastCall::other;
    // Each read flips bits 0 and 3 together, so a loop waiting for either bit to be set or clear
    // ends within two reads.
    retrace_ = !retrace_;
    return retrace_ ? 0x09 : 0x00;
}

// ---- Keyboard ----

KeyWord BrowserPc::waitKey() {
    lastCall_ = LastCall::other;
    paintNow();
    for (;;) {
        // Keys the reader typed go before those the page supplies. After a sleep both are looked
        // at again, as waking alone is no proof of a key.
        if (auto key = host_.typedKey()) {
            host_.takeTypedKey();
            return *key;
        }
        if (auto key = host_.takeKeyForWait()) return *key;
        host_.sleep(std::nullopt, true);
        paintNow();
    }
}

std::optional<KeyWord> BrowserPc::peekKey() {
    // The first empty test returns at once, so a program that tests once and goes on is never
    // held. The key found is left in the buffer for waitKey to take.
    const bool again = lastCall_ == LastCall::emptyPeek;
    paintNow();
    // Between two key tests with nothing else done, only a key can change anything.
    if (again) {
        while (!host_.typedKey()) {
            host_.sleep(std::nullopt, false);
            paintNow();
        }
    }
    auto key = host_.typedKey();
    // A found key clears the state, so the next empty test is again a first one and returns at
    // once.
    lastCall_ = key ? LastCall::other : LastCall::emptyPeek;
    return key;
}

// Counts on past midnight without wrapping, so that comparing with lastTick_ and adding 1 stay
// valid there; only readTickCount wraps.
std::uint64_t BrowserPc::ticksNow() const {
    return static_cast<std::uint64_t>(std::floor(startTicks_ + (host_.now() - start_) / 1000.0 * ticksPerSecond));
}

double BrowserPc::momentOfTick(std::uint64_t tick) const {
    // The inverse of ticksNow: with start_ 0 and startTicks_ 100.5, tick 101 begins half a tick
    // later, at about 27.5 ms.
    return start_ + (static_cast<double>(tick) - startTicks_) * 1000.0 / ticksPerSecond;
}

std::uint32_t BrowserPc::readTickCount() {
    const bool again = lastCall_ == LastCall::tickRead;
    paintNow();
    std::uint64_t tick = ticksNow();
    // The program waits for the clock to move: sleep until it does, or until a key comes.
    if (again && tick == lastTick_) {
        // Sleeps once and does not loop: when a key ends the sleep early, the same tick is
        // returned and the program gets its chance to test the keyboard.
        host_.sleep(momentOfTick(tick + 1), false);
        paintNow();
        tick = ticksNow();
    }
    lastTick_ = tick;
    lastCall_ = LastCall::tickRead;
    // The BIOS count restarts each day: tick 1,573,040 is returned as 0.
    return static_cast<std::uint32_t>(tick % ticksPerDay);
}

// ---- DOS ----

void BrowserPc::printString(std::span<const std::uint8_t> text) {
    for (std::uint8_t byte : text) {
        if (byte == '$') break;
        teletype(byte);
    }
}

std::optional<FileHandle> BrowserPc::open(std::span<const std::uint8_t> name, bool create) {
    lastCall_ = LastCall::other;
    const auto parsed = parseDosName(name);
    // The viewer opens the name only once creating it failed: the reader hears why once.
    const auto refuse = [&]() -> std::optional<FileHandle> {
        if (!create) host_.refusedName(refusalOf(name, parsed));
        return std::nullopt;
    };
    const auto* dosName = std::get_if<DosName>(&parsed);
    if (!dosName) return refuse();
    OpenFile file;
    // Device names are taken by create and open alike, since under DOS they exist without being
    // created.
    if (const auto* device = std::get_if<DosDevice>(dosName)) {
        switch (*device) {
            case DosDevice::nul:
                file.sink = Sink::nul;
                break;
            case DosDevice::lpt1:
            case DosDevice::lpt2:
                file.sink = Sink::printer;
                break;
            default:
                return refuse();  // no console, serial line or clock in a page
        }
    } else if (create) {
        // Only the file's own name reaches the download; the browser picks the folder.
        file.sink = Sink::download;
        file.name = std::get<DosFileName>(*dosName).file;
    } else {
        return std::nullopt;  // a page has no files to open
    }
    // The lowest free slot wins, so a closed handle is the next to be given out again.
    for (std::size_t i = 0; i < files_.size(); ++i) {
        if (files_[i]) continue;
        files_[i] = std::move(file);
        return static_cast<FileHandle>(firstHandle + i);
    }
    if (!create) host_.refusedName("Nothing was written: too many files are open.");
    return std::nullopt;
}

std::optional<FileHandle> BrowserPc::createFile(std::span<const std::uint8_t> name, std::uint16_t) {
    return open(name, true);
}

std::optional<FileHandle> BrowserPc::openFile(std::span<const std::uint8_t> name, std::uint8_t) {
    return open(name, false);
}

std::optional<std::uint16_t> BrowserPc::writeFile(FileHandle handle, std::span<const std::uint8_t> bytes) {
    lastCall_ = LastCall::other;
    // The range tests must come before the lookup, which would otherwise index outside files_. A
    // handle that is not open gives no count.
    if (handle < firstHandle || handle >= firstHandle + files_.size() || !files_[handle - firstHandle])
        return std::nullopt;
    OpenFile& file = *files_[handle - firstHandle];
    // Bytes for the nul device are counted as written but not kept.
    if (file.sink != Sink::nul) file.bytes.insert(file.bytes.end(), bytes.begin(), bytes.end());
    return static_cast<std::uint16_t>(bytes.size());
}

void BrowserPc::closeFile(FileHandle handle) {
    lastCall_ = LastCall::other;
    if (handle < firstHandle || handle >= firstHandle + files_.size() || !files_[handle - firstHandle]) return;
    // The file is moved out and its slot freed before the host is called, so the handle is already
    // closed while the download or print runs. An empty file is handed over too.
    OpenFile file = std::move(*files_[handle - firstHandle]);
    files_[handle - firstHandle].reset();
    if (file.sink == Sink::download) host_.download(file.name, file.bytes);
    if (file.sink == Sink::printer) host_.print(file.bytes);
}

void BrowserPc::terminate(std::uint8_t exitCode) {
    lastCall_ = LastCall::other;
    ended_ = true;
    // Paints the last changes first, as no later key or clock call will do it.
    paintNow();
    host_.ended(exitCode);
}

}  // namespace selfdoc
