#include <unistd.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/commands.hh"
#include "cli/document_input.hh"
#include "cli/terminal_keys.hh"
#include "package/document_package.hh"
#include "platform/terminal/terminal_run.hh"
#include "platform/terminal/terminal_session.hh"

namespace selfdoc {
namespace {

constexpr std::string_view usage =
    "Usage: selfdoc view FILE\n"
    "\n"
    "Shows the self-displaying FILE on this terminal as the viewer shows it on the PC's\n"
    "80 x 25 text screen. FILE may also be a document program, or a plain text, which is\n"
    "packed as 'selfdoc pack' packs it, with its name as the title; '-' reads the text from\n"
    "standard input, and the keys then come from the terminal.\n"
    "\n"
    "The terminal needs at least 80 columns and 24 rows. With 24 rows the title bar's text\n"
    "goes to the terminal's window title; a larger terminal shows the screen at its top\n"
    "left; a smaller one shows \"needs 80x24, have WxH\" until it is made larger, or Esc or Q\n"
    "leaves. NO_COLOR (set and not empty) gives the look of a monochrome PC. Esc or Q quits;\n"
    "Ctrl+Z suspends.\n"
    "\n"
    "The exit code is the viewer's (0). Bad use, a bad file, no terminal, or one that cannot\n"
    "place the cursor (TERM=dumb) exits 2.\n";

}  // namespace

int viewCommand(std::span<char*> args) {
    std::vector<std::string> files;
    for (const char* arg : args) {
        const std::string_view argument(arg);
        if (argument == "--help" || argument == "-h") {
            return showHelp(usage);
        }
        if (argument.size() > 1 && argument[0] == '-') return failUsage("view", "unknown option " + std::string(argument));
        files.emplace_back(argument);
    }
    if (files.size() != 1) return failUsage("view", files.empty() ? "no FILE given" : "give one FILE");
    const std::string& path = files[0];
    auto read = [&path]() -> std::variant<DocumentPackage, int> {
        auto file = readShownFile(path);
        if (auto* exitCode = std::get_if<int>(&file)) return *exitCode;
        auto package = DocumentPackage::read(std::get<std::vector<std::uint8_t>>(file));
        if (auto* problem = std::get_if<PackageError>(&package)) return fail(path + ": " + problem->message);
        return std::move(std::get<DocumentPackage>(package));
    }();  // the file's bytes are let go here: the package holds what the viewer reads
    if (auto* exitCode = std::get_if<int>(&read)) return *exitCode;
    if (!isatty(STDOUT_FILENO) || !takeKeysFromTerminal() || !haveTerminal()) {
        return fail("view needs a terminal on standard output and a terminal to read keys from");
    }
    return runOnTerminal("selfdoc", std::get<DocumentPackage>(read));
}

}  // namespace selfdoc
