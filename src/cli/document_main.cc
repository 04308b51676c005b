/*
 * Runs a document that is its own program: it reads the carried bytes as a package, then prints
 * help or the version, writes the text, or opens the viewer on the terminal. The package is read
 * before the arguments are looked at, so a damaged document fails whatever was asked, even with
 * --help, which needs the title. The package stays in documentMain until the viewer returns.
 */
#include "cli/document_main.hh"

#include <iostream>
#include <span>
#include <string>
#include <string_view>

#include "cli/commands.hh"
#include "cli/engine_choice.hh"
#include "cli/file_io.hh"
#include "cli/text_encoding.hh"
#include "package/document_package.hh"
#include "platform/terminal/terminal_run.hh"

namespace selfdoc {
namespace {

// "./bin/guide" gives "guide"; a null argv[0] gives "document".
std::string programName(const char* argv0) {
    const std::string_view path = argv0 ? argv0 : "document";
    const auto slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The title is stripped of NUL bytes and of the spaces at both ends first; if nothing is left, the
// quoted title is omitted from the sentence.
void printHelp(const std::string& name, const DocumentPackage& package) {
    std::string title;
    for (std::uint8_t b : package.title()) {
        if (b != 0) title += static_cast<char>(b);
    }
    while (!title.empty() && title.front() == ' ') title.erase(title.begin());
    while (!title.empty() && title.back() == ' ') title.pop_back();
    std::cout << "Usage: " << name << " [--text [--utf8] | --help | --version]\n"
              << "\n"
              << name << " is a self-displaying document" << (title.empty() ? "" : ": \"" + title + "\"") << ",\n"
              << "made with selfdoc. Run it with no arguments on a terminal of at least 80 x 25 to\n"
                 "read it: the arrows, PgUp, PgDn, Home and End move, F finds, F1 to F10 jump to the\n"
                 "document's labels, T writes the text to a file, Esc quits.\n"
                 "\n"
                 "  --text          write the document's text, exactly as stored, to standard output\n"
                 "  --utf8          with --text: convert it from code page 437 to UTF-8\n"
                 "\n"
              << "The same text comes out of 'selfdoc extract " << name << "', and 'selfdoc info " << name
              << "'\ndescribes the file.\n";
}

}  // namespace

int documentMain(int argc, char** argv, std::vector<std::uint8_t> file) {
    const std::string name = programName(argc > 0 ? argv[0] : nullptr);
    auto read = DocumentPackage::read(file);
    if (auto* problem = std::get_if<PackageError>(&read)) return fail(name + ": the document it carries is damaged: " + problem->message);
    DocumentPackage& package = std::get<DocumentPackage>(read);

    // A program can be started with argc 0. The tests then give an empty span at argv, where argc
    // - 1 would become a huge size.
    const std::span<char*> args(argv + (argc > 0 ? 1 : 0), static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
    bool text = false;
    bool utf8 = false;
    // Arguments are taken from left to right, and --help or --version answers as soon as it is
    // met: "--text --help" prints the help and no text, while an unknown argument before --help is
    // refused first.
    for (const char* arg : args) {
        const std::string_view argument(arg);
        if (argument == "--help" || argument == "-h") {
            printHelp(name, package);
            return exitSuccess;
        }
        if (argument == "--version") {
            std::cout << name << " (selfdoc " << SELFDOC_VERSION << ")\n";
            return exitSuccess;
        }
        if (argument == "--text") {
            text = true;
        } else if (argument == "--utf8") {
            utf8 = true;
        } else {
            std::cerr << name << ": unknown argument '" << argument << "'\nTry '" << name << " --help'.\n";
            return exitFailure;
        }
    }
    // Checked after the loop, so that --utf8 and --text may come in either order.
    if (utf8 && !text) {
        std::cerr << name << ": --utf8 goes with --text\nTry '" << name << " --help'.\n";
        return exitFailure;
    }
    if (text) {
        const auto stored = package.text();
        // Without --utf8 the stored bytes go out unchanged, still in code page 437, so the output
        // can be compared with the stored text byte for byte.
        if (!utf8) {
            if (auto error = writeStandardOutput(stored)) return fail(error->message);
            return exitSuccess;
        }
        const std::string converted = cp437ToUtf8(stored);
        // The writer takes bytes, so the string is viewed as such without a copy; converted has to
        // live until the write is done.
        if (auto error = writeStandardOutput(std::span(reinterpret_cast<const std::uint8_t*>(converted.data()), converted.size()))) {
            return fail(error->message);
        }
        return exitSuccess;
    }
    // The lambda holds package by reference, which works because this frame stays until
    // runOnTerminal returns. What that returns becomes the program's exit code.
    return runOnTerminal([&package](Pc& pc) { return runViewer(Engine::native, pc, package); });
}

}  // namespace selfdoc
