/*
 * Shows one document on the terminal with either of two engines. viewRequestOf turns the
 * environment's settings and the arguments into a ViewRequest, or into an exit code when help was
 * shown or something was refused; viewCommand then reads the input, checks that there is a
 * terminal, and runs the chosen engine on it. Reading comes before the terminal is taken over, so
 * a bad file is reported on an ordinary screen. Messages gathered on the way are held in one
 * string and written after the run, because text on standard error could otherwise land in the
 * middle of the displayed screen.
 */
#include <unistd.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/command_line.hh"
#include "cli/commands.hh"
#include "cli/document_input.hh"
#include "cli/markdown_input.hh"
#include "host/console.hh"
#include "image_engine/image_fault.hh"
#include "package/document_package.hh"
#include "program/engine_choice.hh"
#include "program/option_parser.hh"
#include "program/terminal_keys.hh"
#include "program/view_options.hh"
#include "terminal/terminal_run.hh"
#include "terminal/terminal_session.hh"
#include "text/text_charset.hh"

namespace selfdoc {
namespace {

// SELFDOC_TEXT_FORM_HELP is joined to its neighbours at compile time, so it has to expand to a
// string literal. An option added to viewOptions has to be described here by hand as well: nothing
// ties the two together.
constexpr std::string_view usage =
    "Usage: selfdoc view FILE [--engine native|image] [--allow-commands] [--replace C]\n"
    "                         [--overstrike colour|strip] [--encoding NAME] [--ansi colour|strip]\n"
    "                         [--pager-keys] [--mouse]\n"
    "                         [--part K]\n"
    "                         [--markup | --literal]\n"
    "       selfdoc view [OPTIONS] -- FILE\n"
    "                         [--from markdown|text] [--wrap N] [--slides [--auto N]]\n"
    "\n"
    "Shows the self-displaying FILE on this terminal as the viewer shows it on the PC's\n"
    "80 x 25 text screen. FILE may also be a document program, or a plain text, which is\n"
    "packed as 'selfdoc pack' packs it, with its name as the title; '-' reads the text from\n"
    "standard input, and the keys then come from the terminal; a pipe, such as <(cmd), is\n"
    "read as standard input is. A plain text's characters\n"
    "that code page 437 lacks are written in its letters (Cyrillic, Greek, accents it\n"
    "lacks ...), the rest as '?'; how many is said on standard error after the view.\n"
    "A text too long for one document reads as one, a part at a time as the reader goes:\n"
    "Down, PgDn and End go on into the next parts, Up, PgUp and Home back, F finds in\n"
    "every part, N takes the whole text's line numbers (up to 9999, the prompt's four\n"
    "digits), T writes the whole text; the title says which lines the part holds, the\n"
    "status bar's Row the line.\n"
    "\n"
    "The terminal needs at least 80 columns and 24 rows. With 24 rows the title bar's text\n"
    "goes to the terminal's window title; a larger terminal shows the screen centred; a\n"
    "smaller one shows \"needs 80x24, have WxH\" until it is made larger, or Esc or Q\n"
    "leaves. NO_COLOR (set and not empty) gives the look of a monochrome PC. Esc or Q quits;\n"
    "Ctrl+Z suspends.\n"
    "\n"
    "A command that the document runs (~/X, with COMSPEC set to the full path of a program)\n"
    "is shown whole first, control bytes named (^J, ^[ ...), with \"Run this command?\": Y\n"
    "then Enter run it, once the question has shown for 0.75 s with no key; any other key\n"
    "goes on as if it could not be run. The answer holds for that command until the viewer\n"
    "ends.\n"
    "\n"
    "  --engine native  run the viewer written in C++ (default)\n"
    "  --engine image   run selfdoc's own viewer image, its 8086 code, on an emulated\n"
    "                   processor, with the file's title and document\n"
    "  --allow-commands run the document's commands without asking (a trusted slide show)\n"
    "  --replace C      what stands for a character of a plain text that has no form in\n"
    "                   code page 437 (default '?'; '' drops it)\n"
    "  --overstrike M   colour (default): overstrike as man writes it, X BS X bold (in\n"
    "                   yellow) and _ BS X underlined (in cyan); strip: the letters alone\n"
    "  --ansi M         colour (default): ANSI colour escapes in a plain text (ls\n"
    "                   --color=always) in the viewer's colours, as less -R shows them;\n"
    "                   strip: dropped. Other escapes show as glyphs, never as escapes\n"
    "  --encoding NAME  read a plain text in this charset (any ICU converter name:\n"
    "                   windows-1252, KOI8-R, Shift_JIS, ...) instead of the one it is\n"
    "                   taken for; standard error says which that was\n"
    "  --markup, --literal  read a plain text's tildes as markup, or show it as it is;\n"
    "                   without them, markup only for what a document's author writes\n"
    "                   (a label ~#1, a hotkey ~=k\"TARGET\", ~/H{...} ~/F{...} ~/X{...},\n"
    "                   ~/1) and no tilde that starts nothing; said after the view\n"
    "  --part K         of a text too long for one document, start at part K (default 1)\n"
    "                   of the cut that 'selfdoc pack --split' makes\n"
    "  --pager-keys     keys of other pagers too, where the document has no hotkey on them:\n"
    "                   Space and b page down and up, g and G go to the top and the end,\n"
    "                   / finds, n finds again (the viewer's C); q quits as Q does\n"
    "  --mouse          the wheel moves three lines a notch; a click on a key's name in the\n"
    "                   status bar (Esc, PgDn, F=...) is that key\n"
    "  --no-pager-keys, --no-mouse  turn them off again\n" SELFDOC_TEXT_FORM_HELP
    "  --               end the options: what follows is the FILE, whatever its name\n"
    "                   (selfdoc view -- * in a directory that may hold a file named\n"
    "                   like an option, such as --allow-commands)\n"
    "\n"
    "SELFDOC_OPTIONS sets --pager-keys and --mouse (and their --no- forms), --markup and\n"
    "--literal for every view and\n"
    "document program, e.g. SELFDOC_OPTIONS='--pager-keys --mouse'; the command line wins.\n"
    "\n"
    "The exit code is the viewer's (0). Bad use, a bad file, no terminal, one that cannot\n"
    "place the cursor (TERM=dumb), or an image that does what no PC service answers exits 2.\n";

// The last field says whether the option takes a value: --engine NAME does, --mouse does not. A 0
// in the middle means there is no one-letter form. --from, --wrap and --slides are not in this
// list because they come from textFormOptions.
constexpr std::array viewOptions = joinedOptions(
    std::array{
        KnownOption{"engine", 0, true},
        KnownOption{"allow-commands", 0, false},
        KnownOption{"replace", 0, true},
        KnownOption{"overstrike", 0, true},
        KnownOption{"encoding", 0, true},
        KnownOption{"ansi", 0, true},
        KnownOption{"part", 0, true},
        KnownOption{"markup", 0, false},
        KnownOption{"literal", 0, false},
        KnownOption{"pager-keys", 0, false},
        KnownOption{"no-pager-keys", 0, false},
        KnownOption{"mouse", 0, false},
        KnownOption{"no-mouse", 0, false},
    },
    textFormOptions);

// What `view` is asked for.
struct ViewRequest {
    std::string path;
    Engine engine = Engine::native;
    TextOptions text;
    // Turned round in viewCommand: false here sets askBeforeCommands, so a command is asked about
    // unless --allow-commands was given.
    bool allowCommands = false;
    // Counts from 1, as --part does, so the start of the text is 1 and not 0.
    std::size_t part = 1;
    TextForm form;
    // Filled in two passes, the environment's settings first and the command line's over them.
    TerminalOptions terminal;
};

// How a plain text is read: --encoding, --ansi, --markup, --literal, --replace and
// --overstrike; or the exit code once a value is refused.
std::variant<TextOptions, int> viewTextOptions(const ParsedOptions& options) {
    // Not const, because --replace and --overstrike are written into the TextOptions held inside
    // it, on top of what readingOptions has already set there.
    auto reading = readingOptions(options, "view");
    if (const int* refused = std::get_if<int>(&reading)) return *refused;
    auto& text = std::get<TextOptions>(reading);
    if (const auto value = options.value("replace")) {
        if (auto problem = setReplacement(text, *value)) return failUsage("view", *problem);
    }
    if (const auto value = options.value("overstrike")) {
        if (auto problem = setOverstrike(text, *value)) return failUsage("view", *problem);
    }
    return text;
}

// The request, or the exit code the command ends with at once (the help shown, or bad use).
std::variant<ViewRequest, int> viewRequestOf(std::span<char*> args) {
    ViewRequest request;
    // Has to run before the command line is applied, so that the latter wins. A bad value is only
    // remembered here and reported at the end, which lets --help still work and lets mistakes on
    // the command line be named first.
    const std::optional<std::string> badVariable = takeViewOptionsFromEnvironment(request.terminal);
    // After "--" every argument is a file, so that a file named like an option
    // ("--allow-commands" among the names of `selfdoc view -- *`) stays a file.
    auto parsed = parseOptions(args, viewOptions);
    if (auto* problem = std::get_if<std::string>(&parsed)) return failUsage("view", *problem);
    const auto& options = std::get<ParsedOptions>(parsed);
    // Comes before the count of files, so that --help works with no FILE given.
    if (options.helpWanted) return showHelp(usage);
    if (options.positional.size() != 1) {
        return failUsage("view", options.positional.empty() ? "no FILE given" : "give one FILE");
    }
    // The command line's --mouse and --no-mouse in the order given, after the variable's.
    for (const auto& given : options.given()) (void)takeViewOption("--" + given.first, request.terminal);
    request.allowCommands = options.has("allow-commands");
    if (const auto name = options.value("engine")) {
        const auto engine = engineNamed(*name);
        // An unknown name ends the command; it does not fall back to the native engine.
        if (!engine) return failUsage("view", "--engine takes native or image, not '" + shownName(*name) + "'");
        request.engine = *engine;
    }
    auto text = viewTextOptions(options);
    if (const int* refused = std::get_if<int>(&text)) return *refused;
    request.text = std::get<TextOptions>(text);
    const auto part = partOption(options, "view");
    if (const int* refused = std::get_if<int>(&part)) return *refused;
    request.part = std::get<std::size_t>(part);
    auto form = textFormOf(options, "view");
    if (const int* refused = std::get_if<int>(&form)) return *refused;
    request.form = std::get<TextForm>(form);
    // The variable's problem still stops the view, even when the arguments themselves are in
    // order.
    if (badVariable) return failUsage("view", *badVariable);
    request.path = options.positional[0];
    return request;
}

}  // namespace

int viewCommand(std::span<char*> args) {
    auto asked = viewRequestOf(args);
    if (const int* exitCode = std::get_if<int>(&asked)) return *exitCode;
    ViewRequest& request = std::get<ViewRequest>(asked);
    std::string afterwards;
    // May read the text from standard input, for the path '-', so it has to be done before
    // takeKeysFromTerminal turns to the terminal for keys.
    auto read = readShownViewer(request.path, request.text, &afterwards, request.part, request.form);
    if (auto* exitCode = std::get_if<int>(&read)) return *exitCode;
    // Tested left to right, stopping at the first failure: with standard output sent to a file,
    // takeKeysFromTerminal is not called at all.
    if (!isatty(STDOUT_FILENO) || !takeKeysFromTerminal() || !haveTerminal()) {
        return fail("view needs a terminal on standard output and a terminal to read keys from");
    }
    auto& shown = std::get<ShownViewer>(read);
    int exitCode = exitSuccess;
    try {
        request.terminal.askBeforeCommands = !request.allowCommands;
        // The lambda runs while the terminal is held, and pc is to be used only inside it. The
        // last argument hands the document's hotkey lookup to pc, so that a pager key can give way
        // to a hotkey on the same key.
        exitCode = runOnTerminal("selfdoc", request.terminal, [&](TerminalPc& pc) {
            return runShownViewer(request.engine, pc, shown,
                                  [&pc](HotkeyQuery query) { pc.askHotkeysWith(std::move(query)); });
        });
    } catch (const ImageFault& fault) {
        // The fault ends the run but not the function: the exit code becomes fail's, and the
        // notices below are still written.
        exitCode = fail(std::string("image engine: ") + fault.what());
    }
    // Only an input kept as a text has these notices; otherwise afterwards holds just what reading
    // put there.
    if (shown.text) afterwards += textNotices(request.path, *shown.text, request.text);
    writeError(afterwards);  // once the terminal is given back, where it can be read
    return exitCode;
}

}  // namespace selfdoc
