#pragma once
// Keys from the terminal when standard input is something else (a text piped in).

namespace selfdoc {

// Makes the process's terminal its standard input, unless standard input is a terminal
// already. False when there is no terminal to open.
bool takeKeysFromTerminal();

}  // namespace selfdoc
