#pragma once
// Running a program on the terminal the process was started from. The front end says which
// program: the machine only provides the PC.

#include <cstdint>
#include <functional>

#include "platform/pc.hh"

namespace selfdoc {

// Runs the program on a TerminalPc and returns the exit code it gave DOS, after handing
// the terminal back as it was. Without a terminal on standard input and output it says so
// on standard error and returns 2; when the terminal hangs up it returns 129.
int runOnTerminal(const std::function<std::uint8_t(Pc&)>& program);

}  // namespace selfdoc
