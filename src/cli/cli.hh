#pragma once
// The `selfdoc` command line: picks the sub-command and runs it.

namespace selfdoc {

// The exit code, one of program/exit_codes.hh: 0 success, 1 the findings of check, 2 bad use
// or a bad file.
int cliMain(int argc, char** argv);

}  // namespace selfdoc
