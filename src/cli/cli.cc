#include "cli/cli.hh"

#include <array>
#include <iostream>
#include <span>
#include <string_view>

#include "cli/commands.hh"

namespace selfdoc {
namespace {

struct Command {
    std::string_view name;
    int (*run)(std::span<char*> args);
    std::string_view summary;
};

constexpr std::array commands = {
    Command{"pack", packCommand, "join a text and the viewer into a self-displaying file"},
    Command{"info", infoCommand, "check a self-displaying file and describe its layout"},
    Command{"extract", extractCommand, "write out the text a self-displaying file carries"},
    Command{"play", playCommand, "run the viewer headless on a virtual PC and print its screen"},
    Command{"view", viewCommand, "show a self-displaying file or a text on this terminal"},
    Command{"check", checkCommand, "report markup, labels, hotkeys and loops a reader would trip over"},
    Command{"shot", shotCommand, "draw the screen after some keys as an SVG or HTML picture"},
    // Further sub-commands take one line each here.
};

void printUsage(std::ostream& out) {
    out << "Usage: selfdoc COMMAND [ARGUMENTS]\n"
           "       selfdoc --help | --version\n"
           "\n"
           "selfdoc makes and shows self-displaying documents: DOS programs that carry a text\n"
           "and the full-screen viewer for it.\n"
           "\n"
           "Commands:\n";
    for (const Command& command : commands) {
        out << "  " << command.name << std::string(10 - command.name.size(), ' ') << command.summary << "\n";
    }
    out << "\nRun 'selfdoc COMMAND --help' for the arguments of a command.\n";
}

}  // namespace

int fail(std::string_view message) {
    std::cerr << "selfdoc: " << message << "\n";
    return exitFailure;
}

int failUsage(std::string_view command, std::string_view message) {
    std::cerr << "selfdoc: " << command << ": " << message << "\n"
              << "Try 'selfdoc " << command << " --help'.\n";
    return exitFailure;
}

int cliMain(int argc, char** argv) {
    const std::span<char*> args(argv, static_cast<std::size_t>(argc));
    if (args.size() < 2) {
        printUsage(std::cerr);
        return exitFailure;
    }
    const std::string_view first = args[1];
    if (first == "--help" || first == "-h" || first == "help") {
        printUsage(std::cout);
        return exitSuccess;
    }
    if (first == "--version") {
        std::cout << "selfdoc " << SELFDOC_VERSION << "\n";
        return exitSuccess;
    }
    for (const Command& command : commands) {
        if (command.name == first) return command.run(args.subspan(2));
    }
    std::cerr << "selfdoc: unknown command '" << first << "'\nRun 'selfdoc --help' for the commands.\n";
    return exitFailure;
}

}  // namespace selfdoc
