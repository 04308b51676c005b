#pragma once
// Running a program on the terminal the process was started from.

#include <cstdint>
#include <functional>
#include <string_view>

#include "control/viewer.hh"
#include "package/document_package.hh"
#include "platform/pc.hh"

namespace selfdoc {

// Runs the program on a TerminalPc and returns the exit code it gave DOS, after handing
// the terminal back as it was. Without a terminal on standard input and output, or on one
// that cannot place the cursor, it says so on standard error under `programName` and
// returns 2; when the terminal hangs up it returns 129.
int runOnTerminal(std::string_view programName, const std::function<std::uint8_t(Pc&)>& program);

// The viewer of a package on the terminal.
inline int runOnTerminal(std::string_view programName, DocumentPackage& package) {
    return runOnTerminal(programName, [&package](Pc& pc) { return startViewer(pc, package); });
}

}  // namespace selfdoc
