#pragma once
// Running a program on the terminal the process was started from. The front end says which
// program: the machine only provides the PC.

#include <cstdint>
#include <functional>
#include <string_view>

#include "pc/pc.hh"
#include "terminal/terminal_pc.hh"

namespace selfdoc {

// Runs the program on a TerminalPc and returns the exit code it gave DOS, after handing
// the terminal back as it was. Without a terminal on standard input and output, or on one
// that cannot place the cursor, it says so on standard error under `programName` and
// returns 2; when the terminal hangs up it returns 129.
int runOnTerminal(std::string_view programName, TerminalPc::Options options,
                  const std::function<std::uint8_t(TerminalPc&)>& program);

}  // namespace selfdoc
