#include "cli/cli.hh"

int main(int argc, char** argv) { return selfdoc::cliMain(argc, argv); }
