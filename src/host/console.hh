#pragma once
// Messages and listings on the standard streams, written straight to the descriptors: the
// C++ streams would set up their locales at start-up, which costs the viewer more memory
// than all it shows.

#include <string>
#include <string_view>

namespace selfdoc {

// False when standard output refused the text (a closed pipe, a full disk).
[[nodiscard]] bool writeOut(std::string_view text);
void writeError(std::string_view text);

// The name a program was called by: the last part of argv[0] ("document" when it has none).
std::string_view programNameOf(const char* argv0);

// A file or program name as it may be printed on a terminal, escaped as in C: a backslash
// doubled; the control characters as \a \b \t \n \v \f \r \e, the others and DEL as \xHH;
// a byte that is no part of valid UTF-8 as \xHH (\x9B); a character that steers the
// terminal or the text's direction (C1 controls, line and paragraph separators, bidi
// marks, embeddings, overrides and isolates) as \uHHHH. Every message that names a file or
// a program passes it through here, so a name cannot clear the screen or retitle it.
std::string shownName(std::string_view name);

}  // namespace selfdoc
