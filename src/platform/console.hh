#pragma once
// Messages and listings on the standard streams, written straight to the descriptors: the
// C++ streams would set up their locales at start-up, which costs the viewer more memory
// than all it shows.

#include <string_view>

namespace selfdoc {

// False when standard output refused the text (a closed pipe, a full disk).
[[nodiscard]] bool writeOut(std::string_view text);
void writeError(std::string_view text);

// The name a program was called by: the last part of argv[0] ("document" when it has none).
std::string_view programNameOf(const char* argv0);

}  // namespace selfdoc
