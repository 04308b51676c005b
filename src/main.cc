#include <csignal>

#include "cli/cli.hh"

int main(int argc, char** argv) {
    // Past the file size limit (ulimit -f) a write fails, and is reported, instead of ending
    // the program with its temporary files left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    return selfdoc::cliMain(argc, argv);
}
