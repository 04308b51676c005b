/*
 * Lets a program run on the process's own terminal and turns its outcome into an exit code. Both
 * refusals come before the TerminalPc exists, so they go out as plain lines on standard error.
 */
#include "platform/terminal/terminal_run.hh"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "platform/terminal/terminal_capabilities.hh"
#include "platform/terminal/terminal_pc.hh"
#include "platform/terminal/terminal_session.hh"

namespace selfdoc {

int runOnTerminal(const std::function<std::uint8_t(Pc&)>& program) {
    if (!haveTerminal()) {
        constexpr std::string_view message = "selfdoc: the viewer needs a terminal on standard input and output\n";
        [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, message.data(), message.size());
        return 2;
    }
    // getenv gives null when TERM is unset, which is passed on as an empty name.
    const char* term = std::getenv("TERM");
    if (const std::optional<std::string> refusal = terminalRefusal(term ? term : "")) {
        const std::string message = "selfdoc: " + *refusal + "\n";
        [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, message.data(), message.size());
        return 2;
    }
    TerminalPc pc;
    try {
        const std::uint8_t exitCode = program(pc);
        pc.close();
        return exitCode;
    } catch (const MachineHalted&) {
        pc.close();
        // 129 is 128 plus 1, the number of SIGHUP.
        return pc.leftSizeNotice() ? 0 : 129;
    }
}

}  // namespace selfdoc
