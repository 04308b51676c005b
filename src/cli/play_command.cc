#include <filesystem>
#include <string>
#include <vector>

#include "cli/commands.hh"
#include "platform/console.hh"
#include "cli/document_input.hh"
#include "cli/play_session.hh"
#include "cli/screen_dump.hh"
#include "package/document_package.hh"
#include "platform/virtual_pc.hh"

namespace selfdoc {
namespace {

constexpr std::string_view usage =
    "Usage: selfdoc play FILE [--keys SCRIPT | --keys-file F] [--screen text|attrs|json]\n"
    "                         [--mode N] [--max-ticks N] [--env NAME=VALUE ...] [--dir DIR]\n"
    "                         [--trace] [--start-tick N] [--exec-fails]\n"
    "\n"
    "Runs the viewer of the self-displaying FILE headless on a virtual PC, types the keys\n"
    "of the script, and prints what the screen shows when the run ends. FILE may also be a\n"
    "document program, or a plain text, which is packed as 'selfdoc pack' packs it, with\n"
    "its name as the title; '-' reads the text from standard input.\n"
    "\n"
    "  --keys SCRIPT     the keys to type (see below)\n"
    "  --keys-file F     the keys to type, read from the file F\n"
    "  --screen FORMAT   text (default): 25 lines of 80 characters as UTF-8 glyphs;\n"
    "                    attrs: 25 lines of 80 two-digit hexadecimal attributes;\n"
    "                    json: mode, cursor, rows, attrs, ended, exit, ticks, printed\n"
    "                    (what DOS printed) and, with --trace, trace\n"
    "  --mode N          the video mode the viewer finds (default 3; 2, 3 and 7 are text)\n"
    "  --max-ticks N     end the run after N clock ticks of virtual time (default 100000)\n"
    "  --env NAME=VALUE  a variable of the DOS environment, repeatable (default: none)\n"
    "  --dir DIR         where the files the document is written to go (default: .)\n"
    "  --trace           list the DOS calls made (on stderr, or in the json object)\n"
    "  --start-tick N    the BIOS tick count at the start (default 0, midnight)\n"
    "  --exec-fails      programs the document runs fail to load (default: they load);\n"
    "                    nothing is ever run, the calls are only recorded\n"
    "\n"
    "Key script: whitespace-separated tokens, each one key as a US PC keyboard types it:\n"
    "  Esc Enter Tab Backspace Space Up Down Left Right Home End PgUp PgDn Ins Del\n"
    "  F1 ... F10    C-x (Ctrl) and A-x (Alt) with a letter x\n"
    "  q T ?         one printable character, shifted as the character says\n"
    "  \"text\"        one key per character; \\\" and \\\\ inside\n"
    "  0xHHHH        a raw BIOS key word (scan code high, character low)\n"
    "  wait:N        type the next key N ticks (18.2 a second) after the previous one,\n"
    "                whatever the viewer is doing; other keys are typed when it waits for one\n"
    "  # ...         a comment to the end of the line; type the key '#' as \"#\"\n"
    "Virtual time: one tick per 1000 calls the viewer makes into the PC; waiting for a key\n"
    "jumps to the next timed key.\n"
    "\n"
    "The run ends when the viewer quits (exit code: the viewer's), when it waits for a key\n"
    "after the script is used up, or at the tick limit (both exit 0, after the screen).\n"
    "In a video mode without a text screen (not 2, 3 or 7) what DOS printed is shown\n"
    "instead of the screen. Bad use or a bad file exits 2.\n";

int printScreen(const std::string& text) {
    return writeOut(text) ? exitSuccess : fail("cannot write to standard output");
}

}  // namespace

int playCommand(std::span<char*> args) {
    const std::vector<std::string> arguments(args.begin(), args.end());
    auto parsed = parsePlaySettings(arguments);
    if (auto* problem = std::get_if<std::string>(&parsed)) return failUsage("play", *problem);
    const auto& settings = std::get<PlaySettings>(parsed);
    if (settings.helpWanted) {
        return showHelp(usage);
    }
    if (settings.positional.size() != 1) {
        return failUsage("play", settings.positional.empty() ? "no FILE given" : "give one FILE");
    }
    std::error_code error;
    if (!std::filesystem::is_directory(settings.directory, error)) {
        return failUsage("play", "--dir " + settings.directory.string() + ": no such directory");
    }

    const std::string& path = settings.positional[0];
    auto file = readShownFile(path);
    if (auto* exitCode = std::get_if<int>(&file)) return *exitCode;
    auto read = DocumentPackage::read(std::get<std::vector<std::uint8_t>>(file));
    if (auto* problem = std::get_if<PackageError>(&read)) return fail(path + ": " + problem->message);
    auto& package = std::get<DocumentPackage>(read);

    VirtualPc pc(settings.directory);
    setUp(pc, settings);
    const RunEnd end = playViewer(pc, package);

    const bool textScreen = settings.mode == 2 || settings.mode == 3 || settings.mode == 7;
    std::string shown;
    if (settings.screen == ScreenFormat::json) {
        shown = screenJson(pc, settings.trace);
    } else if (!textScreen) {
        shown = consoleText(pc.consoleOutput());
    } else {
        shown = settings.screen == ScreenFormat::text ? screenText(pc) : screenAttributes(pc);
    }
    if (settings.trace && settings.screen != ScreenFormat::json) {
        for (const auto& line : pc.trace()) writeError(line + "\n");
    }
    if (const int written = printScreen(shown); written != exitSuccess) return written;
    return end == RunEnd::quit ? pc.exitCode().value_or(0) : exitSuccess;
}

}  // namespace selfdoc
