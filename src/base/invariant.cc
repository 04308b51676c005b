#include "base/invariant.hh"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace selfdoc {

namespace {

void put(const char* text) {
    for (std::size_t left = std::strlen(text); left > 0;) {
        const ssize_t written = ::write(2, text, left);
        if (written <= 0) return;
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

}  // namespace

// Straight to the descriptor, with nothing allocated: the program's state is not to be trusted.
void invariantBroken(const char* condition, const char* file, int line) {
    char number[16];
    int at = sizeof number - 1;
    number[at] = '\0';
    for (unsigned n = static_cast<unsigned>(line); at > 0 && (n > 0 || at == sizeof number - 1); n /= 10)
        number[--at] = static_cast<char>('0' + n % 10);
    put("selfdoc: internal error: ");
    put(file);
    put(":");
    put(number + at);
    put(": invariant broken: ");
    put(condition);
    put("\n");
    std::abort();
}

}  // namespace selfdoc
