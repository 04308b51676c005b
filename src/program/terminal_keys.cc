/*
 * Puts the terminal on descriptor 0, so that later reads of standard input get keys and not the
 * piped text.
 */
#include "program/terminal_keys.hh"

#include <fcntl.h>
#include <unistd.h>

namespace selfdoc {

bool takeKeysFromTerminal() {
    if (isatty(STDIN_FILENO)) return true;
    const int terminal = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (terminal < 0) return false;
    const bool taken = ::dup2(terminal, STDIN_FILENO) == STDIN_FILENO;
    ::close(terminal);
    return taken && isatty(STDIN_FILENO);
}

}  // namespace selfdoc
