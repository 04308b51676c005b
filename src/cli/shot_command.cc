#include "cli/commands.hh"
namespace selfdoc {
int shotCommand(std::span<char*>) { return fail("shot: not yet"); }
}
