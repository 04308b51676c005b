#include "cli/cli.hh"
#include "cli/document_main.hh"
#include "cli/executable_package.hh"

// An executable that carries a document shows it; the plain program is the selfdoc tool.
int main(int argc, char** argv) {
    if (auto package = selfdoc::packageOfRunningProgram()) return selfdoc::documentMain(argc, argv, std::move(*package));
    return selfdoc::cliMain(argc, argv);
}
