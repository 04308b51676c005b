/*
 * Runs a document's viewer on a virtual PC with scripted keys and prints what the run leaves.
 * Control goes straight through playCommand: options are parsed and checked, the file becomes a
 * viewer, setUp configures the VirtualPc, runPlay runs it, and shownScreen turns its final state
 * into one string. The VirtualPc is the shared state: the run changes it, and printer output,
 * trace and screen are read from it afterwards. Screens streamed during the run wait in the stdio
 * buffer, which must be flushed before the final string goes out. Notices go to standard error
 * last.
 */
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "authoring/play_steps.hh"
#include "authoring/screen_dump.hh"
#include "cli/commands.hh"
#include "cli/document_input.hh"
#include "cli/play_session.hh"
#include "host/console.hh"
#include "image_engine/image_fault.hh"
#include "package/document_package.hh"
#include "pc/dos_name.hh"
#include "pc/virtual_pc.hh"
#include "program/engine_choice.hh"
#include "program/file_io.hh"

namespace selfdoc {
namespace {

// Defaults and ranges are written out by hand here, so a change to PlaySettings or to an option's
// check needs the same change in this text. For example, the 100000 under --max-ticks is the
// initial value of PlaySettings::maxTicks, and 25 under --rows is that of screenRows.
constexpr std::string_view usage =
    "Usage: selfdoc play FILE [--keys SCRIPT | --keys-file F] [--screen text|attrs|json]\n"
    "                         [--mode N] [--rows N] [--mouse-driver shown|hidden]\n"
    "                         [--max-ticks N] [--env NAME=VALUE ...]\n"
    "                         [--dir DIR] [--trace [dos|all]] [--screens end|each]\n"
    "                         [--start-tick N] [--segment HEX] [--exec-fails]\n"
    "                         [--engine native|image] [--replace C] [--overstrike colour|strip]\n"
    "                         [--encoding NAME] [--ansi colour|strip] [--part K]\n"
    "                         [--markup | --literal]\n"
    "\n"
    "Runs the viewer of the self-displaying FILE headless on a virtual PC, types the keys\n"
    "of the script, and prints what the screen shows when the run ends. FILE may also be a\n"
    "document program, or a plain text, which is packed as 'selfdoc pack' packs it, with\n"
    "its name as the title; '-' reads the text from standard input. A plain text's\n"
    "characters that code page 437 lacks are written in its letters (Cyrillic, Greek,\n"
    "accents it lacks ...), the rest as '?'; how many is said on standard error.\n"
    "\n"
    "  --keys SCRIPT     the keys to type (see below)\n"
    "  --keys-file F     the keys to type, read from the file F\n"
    "  --screen FORMAT   text (default): 25 lines of 80 characters as UTF-8 glyphs;\n"
    "                    attrs: 25 lines of 80 two-digit hexadecimal attributes;\n"
    "                    json: mode, cursor, rows, attrs, ended, exit, ticks, printed\n"
    "                    (what DOS printed) and, with --trace, trace\n"
    "  --mode N          the video mode the viewer finds (default 3; 2, 3 and 7 are text)\n"
    "  --rows N          the rows of the screen the BIOS tells (default 25; 43 and 50 as\n"
    "                    EGA and VGA give them, which the viewer sets back to 25)\n"
    "  --mouse-driver S  a mouse driver whose cursor is shown or hidden at the start (default:\n"
    "                    none); the viewer hides it while it runs, and shows it again\n"
    "  --max-ticks N     end the run after N clock ticks of virtual time (default 100000)\n"
    "  --env NAME=VALUE  a variable of the DOS environment, repeatable (default: none)\n"
    "  --dir DIR         where the files the document is written to go (default: .);\n"
    "                    what it prints on PRN, LPT1 or LPT2 lands there in the files\n"
    "                    LPT1 and LPT2 (never through a link; a file replaced is kept\n"
    "                    as NAME~)\n"
    "  --trace [dos|all] list the DOS calls made (on stderr, or in the json object); with\n"
    "                    all, every BIOS call and port read too, one line each with its\n"
    "                    name and registers (\"10h AH=02h set cursor position BH=00h\n"
    "                    DH=05h DL=00h\"), in the order the viewer made them\n"
    "  --screens each    print, as JSON lines, the screen after every key the viewer reads\n"
    "                    (\"after\":\"key\", with the key word) and at every pause, when it\n"
    "                    reads the clock to wait with something new on the screen\n"
    "                    (\"after\":\"pause\"); the last line is the end of the run. Rows\n"
    "                    show NUL cells as \\u0000, apart from blanks\n"
    "  --start-tick N    the BIOS tick count at the start (default 0, midnight)\n"
    "  --segment HEX     the segment DOS loads the program at (default 0F00); its loader\n"
    "                    pushes it below the file's initial stack pointer\n"
    "  --exec-fails      programs the document runs fail to load (default: they load);\n"
    "                    nothing is ever run, the calls are only recorded\n"
    "  --engine ENGINE   native (default): the viewer written in C++; image: selfdoc's\n"
    "                    own viewer image, its 8086 code run on an emulated processor,\n"
    "                    with the file's title and document\n"
    "  --replace C       what stands for a character that a plain text holds and that\n"
    "                    has no form in code page 437 (default '?'; '' drops it)\n"
    "  --overstrike M    colour (default): overstrike as man writes it, X BS X bold (in\n"
    "                    yellow) and _ BS X underlined (in cyan); strip: the letters alone\n"
    "  --ansi M          colour (default): ANSI colour escapes in a plain text (ls\n"
    "                    --color=always, git log --color) in the viewer's colours, as\n"
    "                    less -R shows them; strip: dropped. Other escapes show as glyphs\n"
    "  --encoding NAME   read a plain text in this charset (any ICU converter name:\n"
    "                    windows-1252, KOI8-R, Shift_JIS, ...) instead of the one it is\n"
    "                    taken for (UTF-8; UTF-16 or UTF-32 by its byte-order mark; what\n"
    "                    ICU's charset detector is sure of; else code page 437)\n"
    "  --markup, --literal  read a plain text's tildes as markup, or show it as it is\n"
    "                    (default: as 'selfdoc view --help' says)\n"
    "  --part K          of a text too long for one document, start at part K (default\n"
    "                    1) of the cut that 'selfdoc pack --split' makes; the keys go on\n"
    "                    across the parts as for view\n"
    "\n"
    "Key script: whitespace-separated tokens, each one key as a US PC keyboard types it:\n"
    "  Esc Enter Tab Backspace Space Up Down Left Right Home End PgUp PgDn Ins Del\n"
    "  F1 ... F10    C-x (Ctrl) and A-x (Alt) with a letter x\n"
    "  q T ?         one printable character, shifted as the character says\n"
    "  \"text\"        one key per character; \\\" and \\\\ inside\n"
    "  0xHHHH        a raw BIOS key word (scan code high, character low)\n"
    "  wait:N        type the next key N ticks (18.2 a second) after the previous one,\n"
    "                whatever the viewer is doing\n"
    "  # ...         a comment to the end of the line; type the key '#' as \"#\"\n"
    "When keys are typed: a key without wait:N is typed the moment the viewer waits for a\n"
    "key (at its key read, a prompt, a pause of the document, the key after a command), so\n"
    "it is never seen by a viewer that only looks at the keyboard (automatic scrolling, a\n"
    "document going round): to stop those, time the key with wait:N. A timed key is typed\n"
    "at its time, into the keyboard buffer (15 keys), whatever the viewer is doing.\n"
    "Virtual time: one tick per 1000 calls the viewer makes into the PC; waiting for a key\n"
    "jumps to the next timed key.\n"
    "\n"
    "The run ends when the viewer quits (exit code: the viewer's), when it waits for a key\n"
    "after the script is used up, or at the tick limit (both exit 0, after the screen).\n"
    "In a video mode without a text screen (not 2, 3 or 7) what DOS printed is shown\n"
    "instead of the screen. Bad use, a bad file, or an image that does what no PC service\n"
    "answers (the message says what and where) exits 2.\n";

// What the document printed, in the run directory as files named after the printer.
std::optional<FileError> writePrinterFiles(const VirtualPc& pc, const std::filesystem::path& directory) {
    // Each printer is written by itself, and the first failure ends the loop, so files already
    // written for earlier printers stay in the directory.
    for (const DosDevice device : {DosDevice::lpt1, DosDevice::lpt2, DosDevice::lpt3}) {
        const auto bytes = pc.deviceOutput(device);
        // A printer the document never wrote to leaves no file, and an existing file of that name
        // is not touched.
        if (bytes.empty()) continue;
        if (auto problem = writeFileInDirectory(directory.string(), std::string(dosDeviceName(device)), bytes)) {
            return problem;
        }
    }
    return std::nullopt;
}

// Gives an exit code rather than a flag, so that playCommand can return a failure as it stands.
int printScreen(const std::string& text) {
    return writeOut(text) ? exitSuccess : fail("cannot write to standard output");
}

// Runs the viewer; with --trace all or --screens each through a recorder that writes each
// step's line (to standard error, or into `traceLines` for the json object) and each screen.
RunEnd runPlay(VirtualPc& pc, const PlaySettings& settings, ShownViewer& viewer, std::vector<std::string>& traceLines) {
    // The plain case hands the viewer the machine itself. DOS calls listed by --trace or --trace
    // dos need no recorder, as they are read from pc.trace() after the run.
    if (!settings.traceAll && !settings.screensEach) {
        return pc.run([&](Pc& machine) { return runShownViewer(settings.engine, machine, viewer); });
    }
    // Decides where recorded steps go. With --screens each, standard output is a stream of JSON
    // lines with no single object to hold a trace, so even with --screen json the steps go to
    // standard error as they happen.
    const bool jsonScreen = settings.screen == ScreenFormat::json && !settings.screensEach;
    // The json object holds the trace; only so many lines of it are kept in memory.
    constexpr std::size_t keptLines = 2'000'000;
    // Counts the lines beyond the limit instead of keeping them, so a long run cannot grow the
    // vector without bound. With 2,000,003 steps, 2,000,000 are kept and this ends at 3.
    std::size_t droppedLines = 0;
    // The callbacks hold references to traceLines and droppedLines, so both have to outlive the
    // recorder. They do: one belongs to the caller, the other is declared above it.
    StepRecorder recorder(
        pc, settings.traceAll,
        [&](std::string_view line) {
            if (!jsonScreen) {
                writeError(std::string(line) + "\n");
            } else if (traceLines.size() < keptLines) {
                traceLines.emplace_back(line);
            } else {
                ++droppedLines;
            }
        },
        settings.screensEach,
        [](std::string_view line) {
            // Many screens: buffered, and flushed before the last one is written.
            std::fwrite(line.data(), 1, line.size(), stdout);
            // The results of these writes are not looked at here. A failure sets the stream's
            // error flag, which playCommand tests with ferror after the run.
            std::fputc('\n', stdout);
        });
    // The viewer is given the recorder, not the machine that run passes in. Using the lambda's own
    // argument would bypass the recorder, and no step or screen would be reported.
    const RunEnd end = pc.run([&](Pc&) { return runShownViewer(settings.engine, recorder, viewer); });
    // Added only after the run, so the note is the last element and the vector can hold one line
    // more than the limit: 2,000,003 steps end in "3 more lines not kept".
    if (droppedLines > 0) traceLines.push_back(std::to_string(droppedLines) + " more lines not kept");
    return end;
}

// What the run left, in the form --screen and --screens ask for.
std::string shownScreen(const VirtualPc& pc, const PlaySettings& settings, const std::vector<std::string>& traceLines) {
    // Matters only for the text and attrs formats further down; both JSON forms are returned
    // before it is consulted.
    const bool textScreen = settings.mode == 2 || settings.mode == 3 || settings.mode == 7;
    // Tested first, so --screens each overrides whatever --screen asks for and the last line has
    // the same JSON form as the streamed ones.
    if (settings.screensEach) {
        // The first argument is a run of ready-made JSON members, ending in a comma so that more
        // members can follow. A viewer that quit with code 0 gives "exit":0, and a run without an
        // exit code gives "exit":null.
        return screenJsonLine(pc, "\"after\":\"end\",\"ended\":" + jsonString(runEndName(pc.ended())) + ",\"exit\":" +
                                      (pc.exitCode() ? std::to_string(*pc.exitCode()) : std::string("null")) + ",") +
               "\n";
    }
    if (settings.screen == ScreenFormat::json) {
        // The recorded lines are passed only with --trace all; the null pointer tells screenJson
        // that there are none, which differs from a recording that happens to be empty.
        return screenJson(pc, settings.trace, settings.traceAll ? &traceLines : nullptr);
    }
    // Outside modes 2, 3 and 7 this also replaces the attributes: --mode 19 --screen attrs prints
    // what DOS printed, not hexadecimal cells.
    if (!textScreen) return consoleText(pc.consoleOutput());
    return settings.screen == ScreenFormat::text ? screenText(pc) : screenAttributes(pc);
}

}  // namespace

int playCommand(std::span<char*> args) {
    // parsePlaySettings takes a span of strings, so the raw argument pointers are copied into
    // strings first.
    const std::vector<std::string> arguments(args.begin(), args.end());
    auto parsed = parsePlaySettings(arguments);
    if (auto* problem = std::get_if<std::string>(&parsed)) return failUsage("play", *problem);
    const auto& settings = std::get<PlaySettings>(parsed);
    // Comes before the checks on FILE and --dir, so help can be asked for without giving a file. A
    // faulty option value has already been reported by then, help or not.
    if (settings.helpWanted) {
        return showHelp(usage);
    }
    if (settings.positional.size() != 1) {
        return failUsage("play", settings.positional.empty() ? "no FILE given" : "give one FILE");
    }
    std::error_code error;
    // Checked before the document is read and run, so that a mistyped directory costs nothing. The
    // error_code overload gives false when the lookup fails, where the other one would throw.
    if (!std::filesystem::is_directory(settings.directory, error)) {
        return failUsage("play", "--dir " + shownName(settings.directory.string()) + ": no such directory");
    }

    const std::string& path = settings.positional[0];
    std::string afterwards;
    // Yields either a viewer or the exit code to leave with. Text put in `afterwards` is held back
    // until the screen has been printed, so the two do not mix on a terminal.
    auto read = readShownViewer(path, settings.text, &afterwards, settings.part, settings.form);
    if (auto* exitCode = std::get_if<int>(&read)) return *exitCode;
    auto& viewer = std::get<ShownViewer>(read);

    VirtualPc pc(settings.directory);
    // Has to come before the run: keys, mode, clock and environment are what the viewer finds when
    // it starts.
    setUp(pc, settings);
    std::vector<std::string> traceLines;
    RunEnd end = RunEnd::running;
    try {
        // A fault of the image engine leaves at once with a message: neither the printer files nor
        // the final screen are written for a run that broke off.
        end = runPlay(pc, settings, viewer, traceLines);
    } catch (const ImageFault& fault) {
        return fail(std::string("image engine: ") + fault.what());
    }
    // Done before the final screen is printed, so when a printer file cannot be written the
    // command ends with that error and without the last screen.
    if (auto problem = writePrinterFiles(pc, settings.directory)) return fail(problem->message);

    const std::string shown = shownScreen(pc, settings, traceLines);
    // Only the plain DOS list is printed here, in one go after the run. With --trace all the
    // recorder has already dealt with each step as it happened, and printing again would list
    // calls twice.
    if (settings.trace && !settings.traceAll && settings.screen != ScreenFormat::json) {
        for (const auto& line : pc.trace()) writeError(line + "\n");
    }
    // Pushes out the screens buffered during the run, which must precede the last line. Both tests
    // are needed: fflush reports only its own failure, while ferror remembers a write that failed
    // earlier, in the middle of the run.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return fail("cannot write to standard output");
    if (const int written = printScreen(shown); written != exitSuccess) return written;
    // Applies to plain texts only; for other input viewer.text is empty and there is nothing to
    // add.
    if (viewer.text) afterwards += textNotices(path, *viewer.text, settings.text);
    writeError(afterwards);
    // Only a viewer that quit passes on its own exit code: quitting with 3 makes the command
    // return 3. Running out of keys or reaching the tick limit counts as success.
    return end == RunEnd::quit ? pc.exitCode().value_or(0) : exitSuccess;
}

}  // namespace selfdoc
