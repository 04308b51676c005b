#include "terminal/terminal_pc.hh"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "base/attributes.hh"
#include "base/screen_geometry.hh"
#include "terminal/host_command.hh"
#include "terminal/status_bar_keys.hh"

extern char** environ;

namespace selfdoc {
namespace {

constexpr KeyWord escKey = 0x011B;
constexpr KeyWord ctrlZ = 0x2C1A;
constexpr std::uint32_t videoBase = 0xB8000;
constexpr std::uint16_t crtStatusPort = 0x3DA;
constexpr int blinkTicks = 4;  // the VGA shows and hides blinking text about every 0.22 s
constexpr std::chrono::milliseconds cursorReportWait{1000};
constexpr KeyWord upKey = 0x4800;
constexpr KeyWord downKey = 0x5000;
constexpr int wheelLines = 3;

// Another pager's key and the viewer's key that does its work. The viewer's words carry no
// character, so that no hotkey of the document takes them over again; Q already quits.
struct PagerKey {
    std::uint8_t typed;
    KeyWord viewerKey;
};
constexpr PagerKey pagerKeys[] = {
    {' ', 0x5100},  // PgDn
    {'b', 0x4900},  // PgUp
    {'g', 0x4700},  // Home
    {'G', 0x4F00},  // End
    {'/', 0x2100},  // F: find
    {'n', 0x2E00},  // C: find again
};

std::uint8_t upperCase(std::uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 0x20) : c; }

std::string_view environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool localeIsUtf8() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        std::string value(environmentValue(name));
        if (value.empty()) continue;
        std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::tolower(c); });
        return value.find("utf-8") != std::string::npos || value.find("utf8") != std::string::npos;
    }
    return false;
}

// Terminals known not to blink SGR 5.
bool terminalWillNotBlink() {
    const std::string_view term = environmentValue("TERM");
    return term.starts_with("xterm-kitty") || term.starts_with("alacritty") ||
           term.find("ghostty") != std::string_view::npos || !environmentValue("KITTY_WINDOW_ID").empty() ||
           !environmentValue("ALACRITTY_WINDOW_ID").empty() || !environmentValue("ALACRITTY_SOCKET").empty();
}

std::int64_t nanosecondsSinceMidnight() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    const std::int64_t seconds = local.tm_hour * 3600 + local.tm_min * 60 + std::min(local.tm_sec, 59);
    return seconds * 1'000'000'000 + now.tv_nsec;
}

// Runs a command and waits for it as a shell does: the interrupt keys are the command's,
// and a stop stops both. Nothing when it could not be started.
std::optional<pid_t> runInForeground(const std::vector<std::string>& arguments) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction standard = ignore;
    standard.sa_handler = SIG_DFL;
    struct sigaction savedInterrupt {};
    struct sigaction savedQuit {};
    struct sigaction savedStop {};
    sigaction(SIGINT, &ignore, &savedInterrupt);
    sigaction(SIGQUIT, &ignore, &savedQuit);
    sigaction(SIGTSTP, &standard, &savedStop);
    const std::optional<pid_t> program = spawnProgram(arguments, environ);
    if (program) waitProgram(*program);
    sigaction(SIGINT, &savedInterrupt, nullptr);
    sigaction(SIGQUIT, &savedQuit, nullptr);
    sigaction(SIGTSTP, &savedStop, nullptr);
    return program;
}

}  // namespace

TerminalPc::TerminalPc(Options options)
    : options_(options),
      painter_({.trueColour = environmentValue("COLORTERM") == "truecolor" || environmentValue("COLORTERM") == "24bit",
                .utf8 = localeIsUtf8(),
                .brightByBold = environmentValue("TERM") == "linux",
                .softwareBlink = terminalWillNotBlink(),
                .synchronizedOutput = false,
                .scrollByIndex = environmentValue("TERM") == "linux",
                .monochrome = !environmentValue("NO_COLOR").empty()}),
      decoder_(localeIsUtf8()),
      consent_(options.askBeforeCommands),
      environment_(hostEnvironmentBlock(environ)),
      start_(Clock::now()),
      startSinceMidnight_(nanosecondsSinceMidnight()) {
    const bool linuxConsole = environmentValue("TERM") == "linux";
    session_ = std::make_unique<TerminalSession>(STDIN_FILENO, STDOUT_FILENO,
                                                 TerminalModes{.alternateScreen = !linuxConsole,
                                                               .metaSendsEscape = !linuxConsole,
                                                               .kittyKeyboard = false,
                                                               .synchronizedOutput = false,
                                                               .windowTitle = false,
                                                               .mouse = options.mouse});
    takeTerminalSize();
    probeTerminal();
}

TerminalPc::~TerminalPc() { close(); }

void TerminalPc::close() { session_.reset(); }

// Asks for the kitty keyboard protocol and synchronized output, and goes on at once: a
// terminal that knows neither, or none of the queries, may never answer. The answers are
// taken whenever they come (takeInput); the device attributes answer, which most terminals
// give, comes last.
void TerminalPc::probeTerminal() { writeOut("\x1B[?u\x1B[?2026$p\x1B[c"); }

std::chrono::milliseconds TerminalPc::currentEscapeDelay(Clock::time_point now) const {
    return !answersDone_ && now - start_ < answerWait ? answerEscapeDelay : escapeDelay;
}

bool TerminalPc::setMode(bool TerminalModes::*mode, bool on) {
    TerminalModes modes = session_->modes();
    if (modes.*mode == on) return false;
    modes.*mode = on;
    session_->setModes(modes);
    return true;
}

void TerminalPc::showTitle(const TerminalPainter::Image& image) {
    const bool shown = painter_.titleInWindow();
    // Going to a window title saves the one the terminal had; leaving gives it back.
    if (setMode(&TerminalModes::windowTitle, shown)) windowTitle_.reset();
    if (!shown) return;
    std::string title;
    for (int column = 0; column < TextVideo::columns; ++column) {
        const std::uint8_t glyph = image[static_cast<std::size_t>(column)].character;
        if (glyph == 0x00 || glyph == 0x20 || glyph == 0xFF) {
            title += ' ';
        } else {
            painter_.appendGlyph(glyph, title);
        }
    }
    // The bar centres its title with blanks that a window title does not need.
    const std::size_t first = title.find_first_not_of(' ');
    title = first == std::string::npos ? std::string() : title.substr(first, title.find_last_not_of(' ') + 1 - first);
    if (windowTitle_ == title) return;
    writeOut("\x1B]0;" + title + "\x1B\\");
    windowTitle_ = std::move(title);
}

void TerminalPc::writeOut(std::string_view bytes) {
    if (bytes.empty()) return;
    if (!session_->write(bytes)) hangUp();
}

void TerminalPc::hangUp() { throw MachineHalted{MachineHalted::Reason::hangUp}; }

std::uint64_t TerminalPc::ticksAt(Clock::time_point moment) const {
    const std::int64_t since =
        startSinceMidnight_ + std::chrono::duration_cast<std::chrono::nanoseconds>(moment - start_).count();
    const std::uint64_t nanoseconds = static_cast<std::uint64_t>(std::max<std::int64_t>(since, 0));
    const std::uint64_t seconds = nanoseconds / 1'000'000'000;
    const std::uint64_t rest = nanoseconds % 1'000'000'000;
    // 1193180 / 65536 ticks a second, the rate of the PC's timer channel 0.
    return (seconds * 1193180 + rest * 1193180 / 1'000'000'000) / 65536;
}

TerminalPc::Clock::time_point TerminalPc::momentOfTick(std::uint64_t tick) const {
    const long double nanoseconds = static_cast<long double>(tick) * 65536.0L * 1e9L / 1193180.0L;
    const auto sinceStart = static_cast<std::int64_t>(nanoseconds) - startSinceMidnight_ + 1;
    return start_ + std::chrono::nanoseconds(sinceStart);
}

bool TerminalPc::blinkPhase() const { return (ticksAt(Clock::now()) / blinkTicks) % 2 == 0; }

void TerminalPc::flush() {
    while (!painter_.fits()) {
        std::string out;
        painter_.paint({}, {}, true, out);
        writeOut(out);
        dirty_ = true;
        serve(std::nullopt);
        // Keys typed at the notice go nowhere, but Esc and Q leave the program.
        while (!keys_.empty()) {
            const KeyWord key = keys_.front();
            keys_.pop_front();
            frontSeen_ = false;
            if (key == escKey || (key & 0xFF) == 'q' || (key & 0xFF) == 'Q') {
                leftSizeNotice_ = true;
                throw MachineHalted{MachineHalted::Reason::hangUp};
            }
        }
    }
    const bool phase = blinkPhase();
    if (!dirty_ && !(blinking_ && phase != lastBlinkPhase_) && !bell_) return;
    TerminalPainter::Image image;
    for (int row = 0; row < TextVideo::rows; ++row) {
        for (int column = 0; column < TextVideo::columns; ++column) {
            image[static_cast<std::size_t>(row * TextVideo::columns + column)] = video_.cell(row, column);
        }
    }
    showTitle(image);
    std::string out;
    if (bell_) out += '\a';
    painter_.paint(image, video_.cursor(), phase, out);
    writeOut(out);
    blinking_ = painter_.blinks(image);
    lastBlinkPhase_ = phase;
    dirty_ = false;
    bell_ = false;
}

void TerminalPc::stillRunning() {
    serve(Clock::now());
    if (std::find(keys_.begin(), keys_.end(), escKey) != keys_.end()) {
        leftLongRun_ = true;
        throw MachineHalted{MachineHalted::Reason::hangUp};
    }
}

void TerminalPc::serve(std::optional<Clock::time_point> deadline) {
    handleEvents();
    const Clock::time_point now = Clock::now();
    std::optional<Clock::time_point> wakeAt = deadline;
    auto earliest = [&wakeAt](Clock::time_point moment) {
        if (!wakeAt || moment < *wakeAt) wakeAt = moment;
    };
    if (heldSince_) earliest(*heldSince_ + currentEscapeDelay(now));
    if (blinking_) earliest(momentOfTick((ticksAt(now) / blinkTicks + 1) * blinkTicks));
    int timeout = -1;
    if (wakeAt) {
        // Rounded up, so that a wait never ends a little early and spins on the rest.
        const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(*wakeAt - now).count();
        timeout = static_cast<int>(std::clamp<long long>((wait + 999) / 1000, 0, 60'000));
    }
    pollfd watched[2] = {{session_->input(), POLLIN, 0}, {TerminalSession::wakeDescriptor(), POLLIN, 0}};
    const int ready = poll(watched, watched[1].fd >= 0 ? 2 : 1, timeout);
    if (ready > 0 && (watched[0].revents & POLLIN)) {
        char bytes[4096];
        const ssize_t got = read(session_->input(), bytes, sizeof bytes);
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) hangUp();
        if (got > 0) {
            decoder_.feed(std::span(reinterpret_cast<const std::uint8_t*>(bytes), static_cast<std::size_t>(got)));
            heldSince_.reset();
            if (decoder_.holding()) heldSince_ = Clock::now();
        }
    } else if (ready > 0 && (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
        hangUp();
    }
    if (heldSince_ && Clock::now() >= *heldSince_ + currentEscapeDelay(Clock::now())) {
        decoder_.expire();
        heldSince_.reset();
    }
    takeInput();
    handleEvents();
}

void TerminalPc::takeInput() {
    while (const std::optional<TerminalInput> input = decoder_.next()) {
        switch (input->kind) {
            case TerminalInput::Kind::key:
                if (input->key == ctrlZ) {
                    suspend();
                } else {
                    keys_.push_back(input->key);
                    lastKeyArrival_ = Clock::now();
                }
                break;
            case TerminalInput::Kind::kittyFlags:
                setMode(&TerminalModes::kittyKeyboard, true);
                break;
            case TerminalInput::Kind::deviceAttributes:
                answersDone_ = true;
                break;
            case TerminalInput::Kind::untypable:
                bell_ = true;
                break;
            case TerminalInput::Kind::mousePress:
                takeMousePress(input->key, input->mode, input->value);
                break;
            case TerminalInput::Kind::modeReport:
                if (input->mode == 2026 && (input->value == 1 || input->value == 2) &&
                    setMode(&TerminalModes::synchronizedOutput, true)) {
                    painter_.setSynchronizedOutput(true);
                }
                break;
            case TerminalInput::Kind::cursorReport:
                // Terminal rows from 1; on 24 rows the first of them shows text memory row 1.
                // On a larger terminal the screen stands centred: the margins are taken off.
                cursorReport_ = CursorPosition{
                    static_cast<std::uint8_t>(std::clamp(input->mode - 1 - painter_.terminalRow(0), 0, 24)),
                    static_cast<std::uint8_t>(std::clamp(input->value - 1 - painter_.terminalColumn(0), 0, 79))};
                break;
        }
    }
}

void TerminalPc::handleEvents() {
    if (!TerminalSession::eventsPending()) return;
    const SessionEvents events = TerminalSession::takeEvents();
    if (events.hungUp) hangUp();
    if (events.stopAsked) suspend();
    if (events.continued) {
        // Stopped and continued from outside: the shell may have reset the terminal.
        session_->reenter();
        modesReentered();
        painter_.invalidate();
        dirty_ = true;
    }
    if (events.resized || events.continued) {
        takeTerminalSize();
        dirty_ = true;
    }
}

void TerminalPc::takeTerminalSize() {
    int width = 0;
    int height = 0;
    session_->size(width, height);
    painter_.resize(width, height);
}

void TerminalPc::suspend() {
    session_->suspend();
    modesReentered();
    // Our own stop and continue: the session has taken the terminal again already.
    const SessionEvents events = TerminalSession::takeEvents();
    if (events.hungUp) hangUp();
    takeTerminalSize();
    dirty_ = true;
}

void TerminalPc::takeMousePress(int button, int column, int row) {
    // While a command's question shows, only a key answers it: a click or the wheel is no
    // answer, wherever it lands.
    if (!options_.mouse || asking_) return;
    // Shift, Alt and Ctrl add 4, 8 and 16; 64 and 65 are the wheel's notches up and down.
    const int pressed = button & ~(4 | 8 | 16);
    if (pressed == 64 || pressed == 65) {
        for (int k = 0; k < wheelLines; ++k) keys_.push_back(pressed == 64 ? upKey : downKey);
        return;
    }
    // Only the status bar names keys: a prompt on its row ("Enter string:") does not.
    if (pressed != 0 || !atViewerKeyRead()) return;
    const std::optional<CursorPosition> cell = painter_.cellAt(column - 1, row - 1);
    if (!cell || cell->row != ScreenSize::statusRow) return;
    std::array<std::uint8_t, TextVideo::columns> bar{};
    for (int k = 0; k < TextVideo::columns; ++k)
        bar[static_cast<std::size_t>(k)] = video_.cell(ScreenSize::statusRow, k).character;
    if (const std::optional<KeyWord> key = statusBarKeyAt(bar, cell->column)) keys_.push_back(*key);
}

bool TerminalPc::atViewerKeyRead() const {
    // The BIOS path leaves the cursor after the status bar's last cell, the direct path where
    // the viewer placed it before drawing; a prompt's field and a pause stand elsewhere.
    const CursorPosition cursor = video_.cursor();
    return cursor == CursorPosition{24, 79} || cursor == CursorPosition{23, 0};
}

void TerminalPc::applyPagerKey() {
    if (!options_.pagerKeys || frontSeen_ || keys_.empty() || !atViewerKeyRead()) return;
    KeyWord& key = keys_.front();
    for (const PagerKey& pager : pagerKeys) {
        if (charCode(key) != pager.typed) continue;
        if (!hotkeyDefined_ || !hotkeyDefined_(upperCase(pager.typed))) key = pager.viewerKey;
        return;
    }
}

KeyWord TerminalPc::takeKey() {
    const KeyWord key = keys_.front();
    keys_.pop_front();
    frontSeen_ = false;
    if (repaintAfterKey_) {
        // The screen still shows a command's output beside the text memory: draw it anew.
        painter_.invalidate();
        dirty_ = true;
        repaintAfterKey_ = false;
    }
    return key;
}

// ---- Video ----

std::uint8_t TerminalPc::readVideoMode() {
    noteCall(LastCall::other);
    return 3;
}

// The terminal shows 25 rows whatever its size: the viewer never needs to set a mode.
void TerminalPc::selectVideoMode(std::uint8_t) {
    noteCall(LastCall::other);
    video_ = TextVideo();
    screenChanged();
}

bool TerminalPc::mouseDriverPresent() {
    noteCall(LastCall::other);
    return false;
}

std::uint8_t TerminalPc::readScreenRows() {
    noteCall(LastCall::other);
    return 24;
}

void TerminalPc::setCursorPosition(CursorPosition position) {
    noteCall(LastCall::other);
    video_.setCursor(position);
    screenChanged();
}

CursorPosition TerminalPc::readCursorPosition() {
    noteCall(LastCall::other);
    return video_.cursor();
}

void TerminalPc::scrollWindowUp(ScreenWindow window, std::uint8_t lines, std::uint8_t fillAttribute) {
    noteCall(LastCall::other);
    video_.scrollUp(window, lines, fillAttribute);
    if (window.left == 0 && window.right >= TextVideo::columns - 1) {
        painter_.scrolled(window.top, std::min<int>(window.bottom, TextVideo::rows - 1), lines, true, fillAttribute);
    }
    screenChanged();
}

void TerminalPc::scrollWindowDown(ScreenWindow window, std::uint8_t lines, std::uint8_t fillAttribute) {
    noteCall(LastCall::other);
    video_.scrollDown(window, lines, fillAttribute);
    if (window.left == 0 && window.right >= TextVideo::columns - 1) {
        painter_.scrolled(window.top, std::min<int>(window.bottom, TextVideo::rows - 1), lines, false, fillAttribute);
    }
    screenChanged();
}

void TerminalPc::writeCharAttribute(std::uint8_t character, std::uint8_t attribute, std::uint16_t count) {
    noteCall(LastCall::other);
    video_.writeCharAttribute(character, attribute, count);
    screenChanged();
}

void TerminalPc::teletype(std::uint8_t character) {
    noteCall(LastCall::other);
    const CursorPosition at = video_.cursor();
    const bool bottom = at.row == TextVideo::rows - 1;
    const bool printable = character != 0x07 && character != 0x08 && character != 0x0A && character != 0x0D;
    std::optional<std::uint8_t> scrollFill;
    if (bottom && character == 0x0A && at.column < TextVideo::columns) {
        scrollFill = video_.cell(at.row, at.column).attribute;
    } else if (bottom && printable && at.column == TextVideo::columns - 1) {
        scrollFill = video_.cell(at.row, 0).attribute;
    }
    if (video_.teletype(character)) bell_ = true;
    // Output past the bottom row scrolls the whole screen; the terminal scrolls with it.
    if (scrollFill) painter_.scrolled(0, TextVideo::rows - 1, 1, true, *scrollFill);
    screenChanged();
}

void TerminalPc::storeVideoWord(std::uint16_t wordSegment, std::uint16_t offset, std::uint16_t word) {
    noteCall(LastCall::other);
    for (std::uint16_t i = 0; i < 2; ++i) {
        const std::uint32_t address = (std::uint32_t{wordSegment} << 4) + static_cast<std::uint16_t>(offset + i);
        if (address >= videoBase && address - videoBase < TextVideo::memorySize) {
            video_.storeByte(static_cast<std::uint16_t>(address - videoBase),
                             static_cast<std::uint8_t>(word >> (8 * i)));
        }
    }
    screenChanged();
}

std::uint8_t TerminalPc::readPort(std::uint16_t port) {
    noteCall(LastCall::other);
    if (port != crtStatusPort) return 0xFF;
    // No beam to wait for: the retrace bit alternates, so every wait ends at once.
    crtRetrace_ = !crtRetrace_;
    return crtRetrace_ ? 0x01 : 0x00;
}

// ---- Keyboard and clock ----

KeyWord TerminalPc::waitKey() {
    noteCall(LastCall::other);
    flush();
    serve(Clock::now());
    while (keys_.empty()) {
        flush();
        serve(std::nullopt);
    }
    applyPagerKey();
    return takeKey();
}

std::optional<KeyWord> TerminalPc::peekKey() {
    const bool again = lastCall_ == LastCall::emptyPeek;
    flush();
    serve(Clock::now());
    // Between two key tests with nothing else done, only a key can change anything.
    while (again && keys_.empty()) {
        flush();
        serve(std::nullopt);
    }
    if (keys_.empty()) {
        noteCall(LastCall::emptyPeek);
        return std::nullopt;
    }
    noteCall(LastCall::other);
    // A key test sees the key as typed, and the key read that takes it later gets it so:
    // automatic scrolling keeps Space for its pause.
    frontSeen_ = true;
    return keys_.front();
}

std::uint32_t TerminalPc::readTickCount() {
    const bool again = lastCall_ == LastCall::tickRead;
    flush();
    serve(Clock::now());
    std::uint64_t tick = ticksAt(Clock::now());
    // The program waits for the clock to move: sleep until it does.
    while (again && tick == lastTick_) {
        flush();
        serve(momentOfTick(tick + 1));
        tick = ticksAt(Clock::now());
    }
    lastTick_ = tick;
    noteCall(LastCall::tickRead);
    return static_cast<std::uint32_t>(tick % ticksPerDay);
}

// ---- DOS ----

void TerminalPc::printString(std::span<const std::uint8_t> text) {
    for (std::uint8_t byte : text) {
        if (byte == '$') break;
        teletype(byte);
    }
}

std::optional<FileHandle> TerminalPc::createFile(std::span<const std::uint8_t> name, std::uint16_t attribute) {
    noteCall(LastCall::other);
    return files_.create(name, attribute);
}

std::optional<FileHandle> TerminalPc::openFile(std::span<const std::uint8_t> name, std::uint8_t accessCode) {
    noteCall(LastCall::other);
    return files_.open(name, accessCode);
}

std::optional<std::uint16_t> TerminalPc::writeFile(FileHandle handle, std::span<const std::uint8_t> bytes) {
    noteCall(LastCall::other);
    // Standard output and standard error are the console.
    if (handle == 1 || handle == 2) {
        for (std::uint8_t byte : bytes) teletype(byte);
        return static_cast<std::uint16_t>(std::min<std::size_t>(bytes.size(), 0xFFFF));
    }
    return files_.write(handle, bytes);
}

void TerminalPc::closeFile(FileHandle handle) {
    noteCall(LastCall::other);
    files_.close(handle);
}

bool TerminalPc::execute(const ExecRequest& request) {
    noteCall(LastCall::other);
    const std::vector<std::string> arguments = commandArguments(request.programPath, request.commandTail);
    // Only an absolute path runs: never a file that happens to stand in the current directory.
    if (!arguments[0].starts_with('/') || !isExecutableFile(arguments[0])) return false;
    std::optional<bool> consented = consent_.answerFor(arguments);
    if (!consented) {
        consented = askToRun(commandText(request.commandTail));
        consent_.remember(arguments, *consented);
    }
    // Refused, the command is one that could not be run.
    if (!*consented) return false;
    awaitStartUpAnswers();
    flush();
    handOverScreen();
    const std::optional<pid_t> program = runInForeground(arguments);
    takeBackScreen();
    return program.has_value();
}

void TerminalPc::handOverScreen() {
    // The command gets the screen as the viewer left it, writing in the command
    // screen's colours from the cursor on.
    session_->handOver();
    std::string start = painter_.attributeSgr(Attribute::commandScreen);
    const CursorPosition cursor = video_.cursor();
    if (cursor.row < TextVideo::rows && cursor.column < TextVideo::columns) {
        const int row = std::max(painter_.terminalRow(cursor.row), 0);
        start +=
            "\x1B[" + std::to_string(row + 1) + ";" + std::to_string(painter_.terminalColumn(cursor.column) + 1) + "H";
    }
    writeOut(start);
}

void TerminalPc::takeBackScreen() {
    session_->takeBack();
    modesReentered();
    const SessionEvents events = TerminalSession::takeEvents();
    if (events.hungUp) hangUp();
    if (events.resized) {
        takeTerminalSize();
    }
    // The viewer's next output goes where the command's ended.
    cursorReport_.reset();
    decoder_.expectCursorReport(true);
    writeOut("\x1B[6n");
    const Clock::time_point until = Clock::now() + cursorReportWait;
    while (!cursorReport_ && Clock::now() < until) serve(until);
    decoder_.expectCursorReport(false);
    if (cursorReport_) video_.setCursor(*cursorReport_);
    painter_.forgetModes();
    repaintAfterKey_ = true;
    dirty_ = true;
}

void TerminalPc::awaitStartUpAnswers() {
    const Clock::time_point until = start_ + answerWait;
    while (!answersDone_ && Clock::now() < until) serve(until);
}

bool TerminalPc::askToRun(std::span<const std::uint8_t> command) {
    const CommandGlyphs glyphs = painter_.options().utf8 ? CommandGlyphs::shown : CommandGlyphs::asciiStandIns;
    // Every cell the question covers, and the cursor, as the program left them.
    const int top = commandQuestionTop(command, glyphs);
    std::vector<TextCell> kept;
    for (int row = top; row < TextVideo::rows; ++row) {
        for (int column = 0; column < TextVideo::columns; ++column) kept.push_back(video_.cell(row, column));
    }
    const CursorPosition cursor = video_.cursor();
    // Keys typed ahead go; so do the keys of the hold-off that follows.
    flush();
    serve(Clock::now());
    keys_.clear();
    frontSeen_ = false;
    CommandAnswer answer(Clock::now());
    QuestionState shown = answer.state(Clock::now());
    drawCommandQuestion(video_, command, shown, glyphs);
    screenChanged();
    asking_ = true;
    std::optional<bool> yes;
    while (!yes) {
        flush();
        serve(shown == QuestionState::holding ? std::optional(answer.readyAt()) : std::nullopt);
        while (!yes && !keys_.empty()) yes = answer.take(takeKey(), lastKeyArrival_.value_or(Clock::now()));
        if (const QuestionState now = answer.state(Clock::now()); !yes && now != shown) {
            drawQuestionRow(video_, now);
            screenChanged();
            shown = now;
        }
    }
    asking_ = false;
    std::size_t keptCell = 0;
    for (int row = top; row < TextVideo::rows; ++row) {
        for (int column = 0; column < TextVideo::columns; ++column) {
            const TextCell cell = kept[keptCell++];
            const auto offset = static_cast<std::uint16_t>((row * TextVideo::columns + column) * 2);
            video_.storeByte(offset, cell.character);
            video_.storeByte(static_cast<std::uint16_t>(offset + 1), cell.attribute);
        }
    }
    video_.setCursor(cursor);
    screenChanged();
    return *yes;
}

void TerminalPc::terminate(std::uint8_t exitCode) {
    noteCall(LastCall::other);
    exitCode_ = exitCode;
}

void TerminalPc::endProgram() {
    noteCall(LastCall::other);
    exitCode_ = 0;
}

}  // namespace selfdoc
