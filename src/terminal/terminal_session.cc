#include "terminal/terminal_session.hh"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace selfdoc {
namespace {

// State the signal handlers read: one session at a time owns the terminal.
volatile std::sig_atomic_t gActive = 0;
volatile std::sig_atomic_t gResized = 0;
volatile std::sig_atomic_t gContinued = 0;
volatile std::sig_atomic_t gStopAsked = 0;
volatile std::sig_atomic_t gHungUp = 0;
volatile std::sig_atomic_t gRestoreLength = 0;
int gInput = -1;
int gOutput = -1;
// The terminal opened once more, without blocking, for the handlers' last words: a terminal
// that takes no output (gone, or not read) then loses them instead of holding the process.
int gRestoreOutput = -1;
int gWakeRead = -1;
int gWakeWrite = -1;
termios gSaved{};
char gRestore[256];
alignas(16) char gAlternateStack[1 << 16];

// Faults come from the program itself: they are caught even where they were ignored before.
constexpr std::array<int, 5> faultSignals = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
// Every other signal whose default action ends the process (the real-time ones as well).
constexpr std::array endingSignals = {SIGTERM, SIGINT,  SIGQUIT,   SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                                      SIGXCPU, SIGXFSZ, SIGSTKFLT, SIGIO,   SIGPWR,  SIGSYS,  SIGTRAP};
constexpr std::array<int, 5> noteSignals = {SIGHUP, SIGWINCH, SIGCONT, SIGTSTP, SIGPIPE};
struct sigaction gPrevious[NSIG];
bool gInstalled[NSIG];
std::terminate_handler gPreviousTerminate = nullptr;

void wake() {
    if (gWakeWrite >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(gWakeWrite, &byte, 1);
    }
}

// Only async-signal-safe calls from here on.
void writeRestoreSequence(int output) {
    const std::size_t length = static_cast<std::size_t>(gRestoreLength);
    std::size_t done = 0;
    int waits = 0;
    while (done < length) {
        const ssize_t wrote = ::write(output, gRestore + done, length - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0 && errno == EAGAIN && waits++ < 5) {
            pollfd out{output, POLLOUT, 0};
            poll(&out, 1, 100);
            continue;
        }
        if (wrote <= 0) break;
        done += static_cast<std::size_t>(wrote);
    }
}

// `mayBlock`: without the non-blocking descriptor, the sequence may still go the ordinary
// way, which waits for a terminal that does not read.
void restoreTerminal(bool mayBlock) {
    if (!gActive) return;
    gActive = 0;
    if (gRestoreOutput >= 0) {
        writeRestoreSequence(gRestoreOutput);
    } else if (mayBlock) {
        writeRestoreSequence(gOutput);
    }
    tcsetattr(gInput, TCSANOW, &gSaved);
}

extern "C" void onFatalSignal(int signal) {
    const int savedErrno = errno;
    restoreTerminal(true);
    errno = savedErrno;
    // The handler was reset on entry: raising again ends the process as the signal would.
    raise(signal);
}

extern "C" void onNoteSignal(int signal) {
    const int savedErrno = errno;
    switch (signal) {
        case SIGHUP:
            // The terminal may be gone: what still reaches it is handed back, without waiting.
            gHungUp = 1;
            restoreTerminal(false);
            break;
        case SIGWINCH:
            gResized = 1;
            break;
        case SIGCONT:
            gContinued = 1;
            break;
        case SIGTSTP:
            gStopAsked = 1;
            break;
        default:
            break;
    }
    wake();
    errno = savedErrno;
}

[[noreturn]] void onTerminate() {
    restoreTerminal(true);
    std::abort();
}

void install(int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    gInstalled[signal] = sigaction(signal, &action, &gPrevious[signal]) == 0;
}

// A signal that ends the process but was ignored when the program started stays ignored,
// as the shell or nohup meant it; nothing then needs restoring for it.
bool ignoredOnEntry(int signal) {
    struct sigaction current {};
    return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void installHandlers() {
    stack_t stack{};
    stack.ss_sp = gAlternateStack;
    stack.ss_size = sizeof gAlternateStack;
    sigaltstack(&stack, nullptr);
    // The handler is reset on entry and not blocked, so that raising the signal again ends
    // the process as the signal would have.
    constexpr int ending = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
    for (int signal : faultSignals) install(signal, onFatalSignal, ending);
    for (int signal : endingSignals) {
        if (!ignoredOnEntry(signal)) install(signal, onFatalSignal, ending);
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        if (!ignoredOnEntry(signal)) install(signal, onFatalSignal, ending);
    }
    for (int signal : noteSignals) {
        if (signal == SIGHUP && ignoredOnEntry(signal)) continue;
        install(signal, signal == SIGPIPE ? SIG_IGN : onNoteSignal, SA_RESTART | (signal == SIGHUP ? SA_RESETHAND : 0));
    }
    gPreviousTerminate = std::set_terminate(onTerminate);
}

void removeHandlers() {
    for (int signal = 1; signal < NSIG; ++signal) {
        if (gInstalled[signal]) sigaction(signal, &gPrevious[signal], nullptr);
        gInstalled[signal] = false;
    }
    std::set_terminate(gPreviousTerminate);
    stack_t stack{};
    stack.ss_flags = SS_DISABLE;
    sigaltstack(&stack, nullptr);
}

}  // namespace

bool haveTerminal() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

TerminalSession::TerminalSession(int input, int output, TerminalModes modes)
    : input_(input), output_(output), modes_(modes) {
    tcgetattr(input_, &saved_);
    gSaved = saved_;
    gInput = input_;
    gOutput = output_;
    char name[256];
    if (ttyname_r(output_, name, sizeof name) == 0) {
        gRestoreOutput = ::open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    }
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) == 0) {
        gWakeRead = pipeEnds[0];
        gWakeWrite = pipeEnds[1];
    }
    gResized = 0;
    gContinued = 0;
    gStopAsked = 0;
    gHungUp = 0;
    installHandlers();
    enterRaw();
    enterModes();
    active_ = true;
}

TerminalSession::~TerminalSession() {
    leave();
    removeHandlers();
    if (gWakeRead >= 0) {
        close(gWakeRead);
        close(gWakeWrite);
        gWakeRead = gWakeWrite = -1;
    }
    if (gRestoreOutput >= 0) {
        close(gRestoreOutput);
        gRestoreOutput = -1;
    }
}

bool TerminalSession::write(std::string_view bytes) {
    while (!bytes.empty()) {
        // After a hang-up the terminal has been handed back: nothing more goes to it.
        if (gHungUp) return false;
        const ssize_t wrote = ::write(output_, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0 && errno == EAGAIN) {
            pollfd out{output_, POLLOUT, 0};
            poll(&out, 1, 100);
            continue;
        }
        if (wrote <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}

void TerminalSession::size(int& width, int& height) const {
    winsize size{};
    if (ioctl(output_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        width = size.ws_col;
        height = size.ws_row;
    } else {
        width = 80;
        height = 25;
    }
}

void TerminalSession::enterRaw() {
    termios raw = saved_;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    // Reads come only after poll has seen input, so one byte always satisfies them.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(input_, TCSADRAIN, &raw);
    gActive = 1;
}

void TerminalSession::enterModes() {
    write((modes_.alternateScreen ? "\x1B[?1049h" : "\x1B[0m\x1B[H\x1B[2J") + inputModes());
    publishRestore();
}

std::string TerminalSession::inputModes() const {
    std::string out;
    if (modes_.metaSendsEscape) out += "\x1B[?1036s\x1B[?1036h";
    if (modes_.kittyKeyboard) out += "\x1B[>1u";
    if (modes_.windowTitle) out += "\x1B[22;0t";
    if (modes_.mouse) out += "\x1B[?1000h\x1B[?1006h";
    return out;
}

std::string TerminalSession::leaveModes(bool leaveScreen) const {
    std::string out;
    if (modes_.synchronizedOutput) out += "\x1B[?2026l";
    if (modes_.mouse) out += "\x1B[?1006l\x1B[?1000l";
    if (modes_.kittyKeyboard) out += "\x1B[<u";
    if (modes_.metaSendsEscape) out += "\x1B[?1036r";
    if (modes_.windowTitle) out += "\x1B[23;0t";
    out += "\x1B[r\x1B[0m\x1B[?25h";
    if (leaveScreen) out += modes_.alternateScreen ? "\x1B[?1049l" : "\x1B[H\x1B[2J";
    return out;
}

void TerminalSession::publishRestore() {
    const std::string sequence = leaveModes(true);
    gRestoreLength = 0;
    const std::size_t length = std::min(sequence.size(), sizeof gRestore);
    std::memcpy(gRestore, sequence.data(), length);
    gRestoreLength = static_cast<std::sig_atomic_t>(length);
}

void TerminalSession::setModes(TerminalModes modes) {
    std::string out;
    if (modes_.kittyKeyboard && !modes.kittyKeyboard) out += "\x1B[<u";
    if (!modes_.kittyKeyboard && modes.kittyKeyboard) out += "\x1B[>1u";
    if (modes_.windowTitle && !modes.windowTitle) out += "\x1B[23;0t";
    if (!modes_.windowTitle && modes.windowTitle) out += "\x1B[22;0t";
    modes_ = modes;
    write(out);
    publishRestore();
}

void TerminalSession::leave() {
    if (!active_) return;
    active_ = false;
    if (!gActive) return;  // a hang-up already gave the settings back
    write(leaveModes(true));
    gActive = 0;
    tcsetattr(input_, TCSADRAIN, &saved_);
}

void TerminalSession::suspend() {
    write(leaveModes(true));
    tcsetattr(input_, TCSADRAIN, &saved_);
    gActive = 0;
    struct sigaction ours {};
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(SIGTSTP, &standard, &ours);
    kill(0, SIGTSTP);
    // Here the process has been continued.
    sigaction(SIGTSTP, &ours, nullptr);
    enterRaw();
    enterModes();
}

void TerminalSession::handOver() {
    write(leaveModes(false));
    tcsetattr(input_, TCSADRAIN, &saved_);
    // A signal that ends the viewer meanwhile still leaves the alternate screen.
    const std::string sequence = modes_.alternateScreen ? "\x1B[0m\x1B[?1049l" : "\x1B[0m";
    gRestoreLength = 0;
    std::memcpy(gRestore, sequence.data(), sequence.size());
    gRestoreLength = static_cast<std::sig_atomic_t>(sequence.size());
}

void TerminalSession::takeBack() {
    enterRaw();
    write(inputModes());
    publishRestore();
}

void TerminalSession::reenter() {
    enterRaw();
    enterModes();
}

SessionEvents TerminalSession::takeEvents() {
    if (gWakeRead >= 0) {
        char drain[64];
        while (::read(gWakeRead, drain, sizeof drain) > 0) {
        }
    }
    SessionEvents events;
    events.resized = gResized;
    events.continued = gContinued;
    events.stopAsked = gStopAsked;
    events.hungUp = gHungUp;
    gResized = 0;
    gContinued = 0;
    gStopAsked = 0;
    return events;
}

int TerminalSession::wakeDescriptor() { return gWakeRead; }

bool TerminalSession::eventsPending() { return gResized || gContinued || gStopAsked || gHungUp; }

}  // namespace selfdoc
