/*
 * Refuses an unsuitable terminal before the PC takes it over, then runs the caller's program and
 * turns its end into an exit code.
 */
#include "terminal/terminal_run.hh"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "host/console.hh"
#include "terminal/terminal_capabilities.hh"
#include "terminal/terminal_pc.hh"
#include "terminal/terminal_session.hh"

namespace selfdoc {

int runOnTerminal(std::string_view programName, TerminalPc::Options options,
                  const std::function<std::uint8_t(TerminalPc&)>& program) {
    const std::string name(programName);
    if (!haveTerminal()) {
        writeError(name + ": the viewer needs a terminal on standard input and output\n");
        return 2;
    }
    const char* term = std::getenv("TERM");
    // An unset TERM comes back null and is judged as an empty name.
    if (const std::optional<std::string> refusal = terminalRefusal(term ? term : "")) {
        writeError(name + ": " + *refusal + "\n");
        return 2;
    }
    // Lives outside the try block so the handler can still query it.
    TerminalPc pc(options);
    try {
        const std::uint8_t exitCode = program(pc);
        pc.close();
        return exitCode;
    } catch (const MachineHalted&) {
        pc.close();
        // Leaving by key is a normal end; any other halt gives 128 + SIGHUP (1) = 129.
        return pc.leftSizeNotice() || pc.leftLongRun() ? 0 : 129;
    }
}

}  // namespace selfdoc
