#pragma once
// The program as a document: a program made by `selfdoc pack --exe` shows the document in its
// slot when run on a terminal, writes its text when its output is not one, and answers
// --help, --version and --text. Every message goes under the program's own name.

#include <cstdint>
#include <span>

namespace selfdoc {

int documentMain(int argc, char** argv, std::span<const std::uint8_t> slot);

}  // namespace selfdoc
