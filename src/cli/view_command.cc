#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.hh"
#include "cli/file_io.hh"
#include "package/document_package.hh"
#include "platform/terminal/terminal_run.hh"
#include "platform/terminal/terminal_session.hh"

namespace selfdoc {
namespace {

constexpr std::string_view usage =
    "Usage: selfdoc view FILE\n"
    "\n"
    "Shows the self-displaying FILE on this terminal as the viewer shows it on the PC's\n"
    "80 x 25 text screen. The terminal needs at least 80 columns and 25 rows; a larger one\n"
    "shows the screen at its top left. Esc or Q quits; Ctrl+Z suspends.\n"
    "\n"
    "The exit code is the viewer's (0). Bad use, a bad file, or no terminal on standard\n"
    "input and output exits 2.\n";

}  // namespace

int viewCommand(std::span<char*> args) {
    std::vector<std::string> files;
    for (const char* arg : args) {
        const std::string_view argument(arg);
        if (argument == "--help" || argument == "-h") {
            std::cout << usage;
            return exitSuccess;
        }
        if (argument.size() > 1 && argument[0] == '-') return failUsage("view", "unknown option " + std::string(argument));
        files.emplace_back(argument);
    }
    if (files.size() != 1) return failUsage("view", files.empty() ? "no FILE given" : "give one FILE");
    const std::string& path = files[0];
    auto file = readPackageFile(path);
    if (auto* problem = std::get_if<FileError>(&file)) return fail(problem->message);
    auto read = DocumentPackage::read(std::get<PackageFile>(file).bytes);
    if (auto* problem = std::get_if<PackageError>(&read)) return fail(path + ": " + problem->message);
    if (!haveTerminal()) return fail("view needs a terminal on standard input and output");
    return runOnTerminal(std::get<DocumentPackage>(read));
}

}  // namespace selfdoc
