#include <unistd.h>

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.hh"
#include "cli/document_input.hh"
#include "cli/engine_choice.hh"
#include "cli/terminal_keys.hh"
#include "image_engine/image_fault.hh"
#include "package/document_package.hh"
#include "platform/terminal/terminal_run.hh"
#include "platform/terminal/terminal_session.hh"

namespace selfdoc {
namespace {

constexpr std::string_view usage =
    "Usage: selfdoc view FILE [--engine native|image]\n"
    "\n"
    "Shows the self-displaying FILE on this terminal as the viewer shows it on the PC's\n"
    "80 x 25 text screen. FILE may also be a document program, or a plain text, which is\n"
    "packed as 'selfdoc pack' packs it, with its name as the title; '-' reads the text from\n"
    "standard input, and the keys then come from the terminal.\n"
    "\n"
    "The terminal needs at least 80 columns and 24 rows; a larger one shows the screen at\n"
    "its top left. Esc or Q quits; Ctrl+Z suspends.\n"
    "\n"
    "  --engine native  run the viewer written in C++ (default)\n"
    "  --engine image   run selfdoc's own viewer image, its 8086 code, on an emulated\n"
    "                   processor, with the file's title and document\n"
    "\n"
    "The exit code is the viewer's (0). Bad use, a bad file, no terminal, or an image that\n"
    "does what no PC service answers exits 2.\n";

}  // namespace

int viewCommand(std::span<char*> args) {
    std::vector<std::string> files;
    Engine engine = Engine::native;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view argument(args[i]);
        if (argument == "--help" || argument == "-h") {
            std::cout << usage;
            return exitSuccess;
        }
        if (argument == "--engine" || argument.starts_with("--engine=")) {
            std::string_view name;
            if (argument == "--engine") {
                if (i + 1 >= args.size()) return failUsage("view", "--engine needs a value");
                name = args[++i];
            } else {
                name = argument.substr(std::string_view("--engine=").size());
            }
            const auto named = engineNamed(name);
            if (!named) return failUsage("view", "--engine takes native or image, not '" + std::string(name) + "'");
            engine = *named;
            continue;
        }
        if (argument.size() > 1 && argument[0] == '-') return failUsage("view", "unknown option " + std::string(argument));
        files.emplace_back(argument);
    }
    if (files.size() != 1) return failUsage("view", files.empty() ? "no FILE given" : "give one FILE");
    const std::string& path = files[0];
    auto file = readShownFile(path);
    if (auto* exitCode = std::get_if<int>(&file)) return *exitCode;
    auto read = DocumentPackage::read(std::get<std::vector<std::uint8_t>>(file));
    if (auto* problem = std::get_if<PackageError>(&read)) return fail(path + ": " + problem->message);
    if (!isatty(STDOUT_FILENO) || !takeKeysFromTerminal() || !haveTerminal()) {
        return fail("view needs a terminal on standard output and a terminal to read keys from");
    }
    auto& package = std::get<DocumentPackage>(read);
    try {
        return runOnTerminal([&](Pc& pc) { return runViewer(engine, pc, package); });
    } catch (const ImageFault& fault) {
        return fail(std::string("image engine: ") + fault.what());
    }
}

}  // namespace selfdoc
