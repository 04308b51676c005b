#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/commands.hh"
#include "cli/document_input.hh"
#include "image_engine/image_fault.hh"
#include "package/document_package.hh"
#include "platform/console.hh"
#include "platform/terminal/terminal_run.hh"
#include "platform/terminal/terminal_session.hh"
#include "program/engine_choice.hh"
#include "program/terminal_keys.hh"
#include "program/view_options.hh"
#include "text/text_charset.hh"

namespace selfdoc {
namespace {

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

}  // namespace

int viewCommand(std::span<char*> args) {
    std::vector<std::string> files;
    Engine engine = Engine::native;
    TextOptions textOptions = shownTextOptions();
    bool allowCommands = false;
    std::size_t part = 1;
    TextForm form;
    TerminalOptions terminal;
    const std::optional<std::string> badVariable = takeViewOptionsFromEnvironment(terminal, &textOptions.tildes);
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view argument(args[i]);
        // After "--" every argument is a file, so that a file named like an option
        // ("--allow-commands" among the names of `selfdoc view -- *`) stays a file.
        if (optionsEnded || argument == "-" || !argument.starts_with('-')) {
            files.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            return showHelp(usage);
        }
        if (takeViewOption(argument, terminal) || takeTildeOption(argument, textOptions.tildes)) continue;
        if (argument == "--allow-commands") {
            allowCommands = true;
            continue;
        }
        if (argument == "--slides") {
            form.markdown.slides = true;
            continue;
        }
        const auto valued = [&](std::string_view option) {
            return argument == option || argument.starts_with(std::string(option) + "=");
        };
        if (valued("--engine") || valued("--replace") || valued("--overstrike") || valued("--part") ||
            valued("--encoding") || valued("--ansi") || valued("--from") || valued("--wrap") || valued("--auto")) {
            const std::string_view option = argument.substr(0, argument.find('='));
            std::string_view name;
            if (argument == option) {
                if (i + 1 >= args.size()) return failUsage("view", std::string(option) + " needs a value");
                name = args[++i];
            } else {
                name = argument.substr(option.size() + 1);
            }
            std::optional<std::string> problem;
            if (option == "--replace") {
                problem = setReplacement(textOptions, name);
            } else if (option == "--overstrike") {
                problem = setOverstrike(textOptions, name);
            } else if (option == "--ansi") {
                problem = setAnsi(textOptions, name);
            } else if (option == "--encoding") {
                problem = setEncoding(textOptions, name);
            } else if (option == "--from" || option == "--wrap" || option == "--auto") {
                problem = setTextForm(form, option.substr(2), name);
            } else if (option == "--part") {
                if (const auto number = partNumber(name)) {
                    part = *number;
                } else {
                    problem = "--part takes a part number from 1, not '" + shownName(name) + "'";
                }
            } else if (const auto named = engineNamed(name)) {
                engine = *named;
            } else {
                problem = "--engine takes native or image, not '" + shownName(name) + "'";
            }
            if (problem) return failUsage("view", *problem);
            continue;
        }
        return failUsage("view", "unknown option " + shownName(argument));
    }
    if (files.size() != 1) return failUsage("view", files.empty() ? "no FILE given" : "give one FILE");
    if (badVariable) return failUsage("view", *badVariable);
    if (form.markdown.autoSeconds && !form.markdown.slides) return failUsage("view", "--auto works with --slides");
    const std::string& path = files[0];
    std::string afterwards;
    auto read = readShownViewer(path, textOptions, &afterwards, part, form);
    if (auto* exitCode = std::get_if<int>(&read)) return *exitCode;
    if (!isatty(STDOUT_FILENO) || !takeKeysFromTerminal() || !haveTerminal()) {
        return fail("view needs a terminal on standard output and a terminal to read keys from");
    }
    auto& shown = std::get<ShownViewer>(read);
    int exitCode = exitSuccess;
    try {
        terminal.askBeforeCommands = !allowCommands;
        exitCode = runOnTerminal("selfdoc", terminal, [&](TerminalPc& pc) {
            return runShownViewer(engine, pc, shown, [&pc](HotkeyQuery query) { pc.askHotkeysWith(std::move(query)); });
        });
    } catch (const ImageFault& fault) {
        exitCode = fail(std::string("image engine: ") + fault.what());
    }
    if (shown.text) afterwards += textNotices(path, *shown.text, textOptions);
    writeError(afterwards);  // once the terminal is given back, where it can be read
    return exitCode;
}

}  // namespace selfdoc
