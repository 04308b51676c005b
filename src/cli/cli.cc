/*
 * Dispatches the selfdoc program: the first argument is matched against a table of commands, and
 * the handler found gets the arguments after its name and returns the exit code. An argument that
 * matches no command is tried as a file name and handed to viewCommand. The same table feeds the
 * usage text, so a new row shows up in both places. The functions outside the unnamed namespace
 * give commands one way to print errors, notices and help and to end with an exit code.
 */
#include "cli/cli.hh"

#include <unistd.h>

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "cli/commands.hh"
#include "host/console.hh"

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
    Command{"text", textCommand, "write the text of a document as it reads, without markup"},
    Command{"play", playCommand, "run the viewer headless on a virtual PC and print its screen"},
    Command{"view", viewCommand, "show a self-displaying file or a text on this terminal"},
    Command{"check", checkCommand, "report markup, labels, hotkeys and loops a reader would trip over"},
    Command{"shot", shotCommand, "draw the screen after some keys as a PNG, SVG or HTML picture"},
    Command{"html", htmlCommand, "write one web page that shows a document in the browser"},
    // Further sub-commands take one line each here.
};

std::string usage() {
    std::string out =
        "Usage: selfdoc COMMAND [ARGUMENTS]\n"
        "       selfdoc FILE          (as 'selfdoc view FILE' when FILE is no command)\n"
        "       selfdoc -- FILE       (as 'selfdoc view -- FILE')\n"
        "       selfdoc --help | --version\n"
        "\n"
        "selfdoc makes and shows self-displaying documents: DOS programs that carry a text\n"
        "and the full-screen viewer for it.\n"
        "\n"
        "Commands:\n";
    for (const Command& command : commands) {
        // Pads the name to a column of 10: "pack" gets 6 spaces, "extract" gets 3. The subtraction
        // is unsigned, so a name in the table must not exceed 10 characters, or the count wraps to
        // a huge value.
        out += "  " + std::string(command.name) + std::string(10 - command.name.size(), ' ') +
               std::string(command.summary) + "\n";
    }
    return out + "\nRun 'selfdoc COMMAND --help' for the arguments of a command.\n";
}

}  // namespace

int fail(std::string_view message) {
    writeError("selfdoc: " + std::string(message) + "\n");
    return exitFailure;
}

int fail(const TextRefusal& refusal) {
    std::string said;
    // Gathers the reasons first, so that they go out in one writeError call.
    for (const std::string& reason : refusal.reasons) said += "selfdoc: " + reason + "\n";
    writeError(said);
    return exitFailure;
}

void sayNotices(std::string* afterwards, const std::string& notices) {
    if (afterwards) {
        *afterwards += notices;
    } else if (!notices.empty()) {
        writeError(notices);
    }
}

int failUsage(std::string_view command, std::string_view message) {
    const std::string name(command);
    writeError("selfdoc: " + name + ": " + std::string(message) + "\nTry 'selfdoc " + name + " --help'.\n");
    return exitFailure;
}

int showHelp(std::string_view text) { return writeOut(text) ? exitSuccess : fail("cannot write to standard output"); }

int cliMain(int argc, char** argv) {
    const std::span<char*> args(argv, static_cast<std::size_t>(argc));
    // A call without arguments is bad use: the usage goes out as an error with exitFailure, while
    // --help prints the same text to standard output and succeeds.
    if (args.size() < 2) {
        writeError(usage());
        return exitFailure;
    }
    const std::string_view first = args[1];
    if (first == "--help" || first == "-h" || first == "help") {
        return showHelp(usage());
    }
    if (first == "--version") {
        return showHelp("selfdoc " SELFDOC_VERSION "\n");
    }
    // Commands win over files: with a file called pack in the current directory, 'selfdoc pack'
    // still runs packCommand, and the file needs 'selfdoc -- pack'.
    for (const Command& command : commands) {
        if (command.name == first) return command.run(args.subspan(2));
    }
    // Not a command's name but a file's: shown as 'selfdoc view FILE' shows it; after "--"
    // the name is a file's whatever it looks like.
    if (!first.starts_with('-') && ::access(args[1], F_OK) == 0) return viewCommand(args.subspan(1));
    // The "--" is passed on as the first argument, so viewCommand gets exactly what 'selfdoc view
    // -- FILE' would give it.
    if (first == "--") return viewCommand(args.subspan(1));
    writeError("selfdoc: unknown command '" + shownName(first) +
               "', and no file of that name\n"
               "Run 'selfdoc --help' for the commands.\n");
    return exitFailure;
}

}  // namespace selfdoc
