#pragma once
// The terminal as the viewer borrows it: raw mode, the alternate screen and the keyboard
// modes while it runs, and the terminal handed back as it was at every way out: leave(),
// the signals that end a process, std::terminate, a suspend, a command run in between.

#include <termios.h>

#include <string>
#include <string_view>

namespace selfdoc {

// What the signal handlers have noted since the last look.
struct SessionEvents {
    bool resized = false;    // SIGWINCH
    bool continued = false;  // SIGCONT: the shell may have changed the terminal meanwhile
    bool stopAsked = false;  // SIGTSTP sent from outside
    bool hungUp = false;     // SIGHUP
};

struct TerminalModes {
    bool alternateScreen = true;  // else the screen is cleared (the Linux console has none)
    bool metaSendsEscape = true;  // xterm's mode 1036, saved and restored around the run
    bool kittyKeyboard = false;   // pushed with CSI > 1 u, popped on the way out
    bool synchronizedOutput = false;
    bool windowTitle = false;  // the window title pushed on xterm's title stack, popped on the way out
    bool mouse = false;        // presses and the wheel reported (xterm's modes 1000 and 1006)
};

class TerminalSession {
public:
    // Takes the terminal on `input` and `output` (both the same terminal): saves its
    // settings, installs the handlers, enters raw mode and the modes.
    TerminalSession(int input, int output, TerminalModes modes);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    int input() const { return input_; }
    // Writes all bytes, retrying short writes; false when the terminal is gone.
    bool write(std::string_view bytes);
    // Terminal size in cells; 80 x 25 when the terminal does not tell.
    void size(int& width, int& height) const;

    // Changes the modes entered (after the start-up queries have answered).
    void setModes(TerminalModes modes);
    const TerminalModes& modes() const { return modes_; }

    // Hands the terminal back as it was, for good.
    void leave();
    // Ctrl+Z: hands the terminal back, stops the process group, and takes the terminal
    // again once continued.
    void suspend();
    // Around a command run in between: the shell's settings and keyboard modes, the
    // alternate screen kept; then raw mode and the modes again.
    void handOver();
    void takeBack();
    // Re-enters raw mode and the modes after the process was continued from outside.
    void reenter();

    // Takes what the signal handlers noted, and clears it.
    static SessionEvents takeEvents();
    // True when a signal is waiting to be looked at (a poll was interrupted for it).
    static bool eventsPending();
    // Readable when a signal has come: poll it beside the terminal so none is missed.
    static int wakeDescriptor();

private:
    void enterRaw();
    void enterModes();
    // The modes set on entering and again on taking the terminal back from a command, all
    // but the screen: the keyboard's, the window title's and the mouse's.
    std::string inputModes() const;
    std::string leaveModes(bool leaveScreen) const;
    void publishRestore();

    int input_;
    int output_;
    TerminalModes modes_;
    termios saved_{};
    bool active_ = false;
};

// Whether standard input and output are both terminals.
bool haveTerminal();

}  // namespace selfdoc
