/*
 * Runs a program that carries its own document: it takes the document from the slot, reads the
 * options and picks one way to put it out. The order of the checks decides what wins. A slot
 * without a sound document ends the run before any option is looked at; then come --help and
 * --version, then --text, then readable text when standard output is no terminal, and the viewer
 * last. Options from the environment are the starting values that the command line changes.
 * Failures found here are written under the program's name and give exitFailure.
 */
#include "program/document_main.hh"

#include <unistd.h>

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "host/console.hh"
#include "package/document_package.hh"
#include "program/engine_choice.hh"
#include "program/executable_package.hh"
#include "program/exit_codes.hh"
#include "program/file_io.hh"
#include "program/option_parser.hh"
#include "program/terminal_keys.hh"
#include "program/view_options.hh"
#include "terminal/terminal_run.hh"
#include "text/text_encoding.hh"
#include "text/text_out.hh"

namespace selfdoc {
namespace {

// Gives back the exit code too, so that a caller can report and end in one return statement.
int complain(const std::string& name, std::string_view message) {
    writeError(name + ": " + std::string(message) + "\n");
    return exitFailure;
}

// Needs the package for the document's title, which is left out with its colon and quotes when
// titleText gives an empty string.
int printHelp(const std::string& name, const DocumentPackage& package) {
    const std::string title = titleText(package.title());
    const std::string help = "Usage: " + name +
                             " [--allow-commands] [--pager-keys] [--mouse] | --text [--utf8] | --raw | --help |\n"
                             "       --version\n"
                             "\n" +
                             name + " is a self-displaying document" + (title.empty() ? "" : ": \"" + title + "\"") +
                             ",\n"
                             "made with selfdoc. Run it with no arguments on a terminal to read it: the arrows,\n"
                             "PgUp, PgDn, Home and End move, F finds, F1 to F10 jump to the document's labels,\n"
                             "T writes the text to a file, Esc quits. When its output is not a terminal, it\n"
                             "writes its text as it reads on the screen: markup left out, LF line ends, UTF-8.\n"
                             "\n"
                             "A command that the document runs (with COMSPEC set to the full path of a program)\n"
                             "is shown whole first and runs only after Y and Enter, typed once the question\n"
                             "has shown for 0.75 s; any other key refuses it. Each command is asked about once.\n"
                             "\n"
                             "  --allow-commands  run the document's commands without asking\n"
                             "  --pager-keys      keys of other pagers too, where the document has no hotkey on\n"
                             "                    them: Space and b page, g and G go to the top and the end,\n"
                             "                    / finds, n finds again; q quits as Q does\n"
                             "  --mouse           the wheel scrolls three lines a notch; a click on a key's name\n"
                             "                    in the status bar is that key\n"
                             "  --no-pager-keys, --no-mouse  turn them off again\n"
                             "  --                ends the options; the program takes no FILE after it\n"
                             "  --text            write the document's text, exactly as stored, to standard output\n"
                             "  --utf8            with --text: convert it from code page 437 to UTF-8\n"
                             "  --raw             the same as --text: the stored bytes, markup and CR LF included\n"
                             "                    (on a terminal as 'cat -v' shows them)\n"
                             "\n"
                             "SELFDOC_OPTIONS sets --pager-keys and --mouse for every run, e.g.\n"
                             "SELFDOC_OPTIONS='--pager-keys --mouse'; the command line wins.\n"
                             "\n"
                             "The same texts come out of 'selfdoc text " +
                             name + "' and 'selfdoc extract " + name + "',\nand 'selfdoc info " + name +
                             "' describes the file.\n";
    return writeOut(help) ? exitSuccess : complain(name, "cannot write to standard output");
}

// The two branches use different writers: converted text goes out as it is, while stored bytes go
// through writeStoredBytes, which may change how they look on a terminal.
int writeText(const std::string& name, std::span<const std::uint8_t> stored, bool utf8) {
    if (utf8) {
        const std::string converted = cp437ToUtf8(stored);
        // The span only views the string, so `converted` must stay alive until the write is done.
        const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(converted.data()), converted.size());
        if (auto error = writeStandardOutput(bytes)) return complain(name, error->message);
        return exitSuccess;
    }
    // On a terminal the stored bytes show as cat -v shows them: none of them steers it.
    bool shownVisibly = false;
    if (auto error = writeStoredBytes(stored, shownVisibly)) return complain(name, error->message);
    if (shownVisibly) writeError(name + ": " + std::string(shownVisiblyNote) + "\n");
    return exitSuccess;
}

int writeReadable(const std::string& name, std::span<const std::uint8_t> stored) {
    const std::string readable = readableText(stored);
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(readable.data()), readable.size());
    if (auto error = writeStandardOutput(bytes)) return complain(name, error->message);
    return exitSuccess;
}

// What the program's command line asks for, or the exit code it ends with at once.
struct ProgramArguments {
    bool text = false;
    bool utf8 = false;
    bool allowCommands = false;
    // Set by the command line alone, so that --mouse in SELFDOC_OPTIONS does not clash with
    // --text.
    bool terminalOption = false;
    TerminalOptions terminal;
};

// --help has no entry here: the parser reports it through helpWanted.
constexpr std::array programOptions = {
    KnownOption{"version", 0, false},
    KnownOption{"text", 0, false},
    KnownOption{"raw", 0, false},
    KnownOption{"utf8", 0, false},
    KnownOption{"allow-commands", 0, false},
    KnownOption{"pager-keys", 0, false},
    KnownOption{"no-pager-keys", 0, false},
    KnownOption{"mouse", 0, false},
    KnownOption{"no-mouse", 0, false},
};

// Gives the wanted arguments, or an exit code when the run is over: after --help or --version, or
// after a refusal whose message is already written. `terminal` is a copy, so the caller's options
// stay as they were until it takes over the result.
std::variant<ProgramArguments, int> readArguments(int argc, char** argv, const std::string& name,
                                                  const DocumentPackage& package, TerminalOptions terminal) {
    ProgramArguments wanted{.terminal = terminal};
    // Unlike complain, this points to --help, so it serves for mistakes in the command line and
    // not for failed writes.
    const auto refuse = [&name](const std::string& message) {
        writeError(name + ": " + message + "\nTry '" + name + " --help'.\n");
        return exitFailure;
    };
    const std::span<char*> args(argv, static_cast<std::size_t>(argc));
    // Skips the program's own name. With argc 0 there is none, and subspan(1) of an empty span
    // would be out of range.
    auto parsed = parseOptions(args.subspan(args.empty() ? 0 : 1), programOptions);
    if (auto* problem = std::get_if<std::string>(&parsed)) return refuse(*problem);
    const auto& options = std::get<ParsedOptions>(parsed);
    // Comes before the checks on files and clashing options, so "--help --utf8" still prints the
    // help; a command line that the parser rejects has already ended the run.
    if (options.helpWanted) return printHelp(name, package);
    // The program takes no file, before "--" or after it.
    if (!options.positional.empty()) return refuse("takes no FILE, not '" + shownName(options.positional[0]) + "'");
    if (options.has("version")) {
        if (!writeOut(name + " (selfdoc " SELFDOC_VERSION ")\n"))
            return complain(name, "cannot write to standard output");
        return exitSuccess;
    }
    wanted.text = options.has("text") || options.has("raw");
    wanted.utf8 = options.has("utf8");
    wanted.allowCommands = options.has("allow-commands");
    // --mouse and --no-mouse in the order given, after the variable's.
    for (const auto& given : options.given()) {
        // The names are kept without their dashes, so these are put back first. Applied in order,
        // the last one wins: "--mouse --no-mouse" leaves the mouse off.
        if (takeViewOption("--" + given.first, wanted.terminal)) wanted.terminalOption = true;
    }
    // Only writeText looks at utf8; without this check the option would be ignored silently.
    if (wanted.utf8 && !wanted.text) return refuse("--utf8 goes with --text");
    if ((wanted.allowCommands || wanted.terminalOption) && wanted.text)
        return refuse("--allow-commands, --pager-keys and --mouse go with viewing, not with --text");
    return wanted;
}

}  // namespace

int documentMain(int argc, char** argv, std::span<const std::uint8_t> slot) {
    const std::string name = shownName(programNameOf(argc > 0 ? argv[0] : nullptr));
    const CarriedPackage carried = slotPackage(slot);
    // An empty slot has a good mark and length 0, so it gets a message of its own; a wrong size,
    // mark or length counts as damage below.
    if (carried.kind == Carried::empty) {
        return complain(name, "this viewer program carries no document; 'selfdoc pack --exe' makes one that does");
    }
    if (carried.kind != Carried::document) return complain(name, "the document in this file is damaged");
    // slotPackage checks only the slot's size, mark and length; the package inside can still be
    // malformed.
    auto read = DocumentPackage::read(carried.package);
    if (std::holds_alternative<PackageError>(read)) return complain(name, "the document in this file is damaged");
    DocumentPackage& package = std::get<DocumentPackage>(read);

    // The variable's options first, so that the command line's win.
    TerminalOptions terminal;
    // A bad variable is remembered but not reported yet: it stops only the viewer, so --help,
    // --text and piped output still work with it.
    const std::optional<std::string> badVariable = takeViewOptionsFromEnvironment(terminal);
    auto arguments = readArguments(argc, argv, name, package, terminal);
    if (auto* exitCode = std::get_if<int>(&arguments)) return *exitCode;
    ProgramArguments& wanted = std::get<ProgramArguments>(arguments);
    if (wanted.text) return writeText(name, package.text(), wanted.utf8);
    // Piped or redirected, the document reads as it does on the screen.
    if (!isatty(STDOUT_FILENO)) return writeReadable(name, package.text());
    if (!takeKeysFromTerminal()) return complain(name, "the viewer needs a terminal to read keys from");
    if (badVariable) return complain(name, *badVariable);
    terminal = wanted.terminal;
    // The sense turns round here: without --allow-commands the flag is false, and asking is on.
    terminal.askBeforeCommands = !wanted.allowCommands;
    // runViewer passes on a hotkey query at the start and an empty one at the end, so that pc does
    // not ask a viewer that is gone.
    return runOnTerminal(name, terminal, [&package](TerminalPc& pc) {
        return runViewer(Engine::native, pc, package,
                         [&pc](HotkeyQuery query) { pc.askHotkeysWith(std::move(query)); });
    });
}

}  // namespace selfdoc
