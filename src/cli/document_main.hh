#pragma once
// The program as a document: an executable made by `selfdoc pack --exe` shows the document it
// carries when run, and answers --help, --version and --text.

#include <cstdint>
#include <vector>

namespace selfdoc {

int documentMain(int argc, char** argv, std::vector<std::uint8_t> package);

}  // namespace selfdoc
