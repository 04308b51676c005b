#pragma once
// The `selfdoc` command line: picks the sub-command and runs it.

namespace selfdoc {

// Exit codes: 0 success, 2 bad use or a bad file.
int cliMain(int argc, char** argv);

}  // namespace selfdoc
