/*
 * Gets the text out of a self-displaying file and writes it as stored, as UTF-8, or as it reads on
 * the screen. The command checks its options, reads the file, has DocumentPackage accept it, and
 * only then picks the bytes to write and where they go. Each step that fails returns its exit code
 * at once, so no output is begun for a file that was refused.
 */
#include <array>
#include <string>

#include "cli/command_line.hh"
#include "cli/commands.hh"
#include "cli/document_input.hh"
#include "host/console.hh"
#include "package/document_package.hh"
#include "program/file_io.hh"
#include "program/option_parser.hh"
#include "program/viewer_program.hh"
#include "text/text_encoding.hh"
#include "text/text_out.hh"

namespace selfdoc {
namespace {

constexpr std::string_view usage =
    "Usage: selfdoc extract FILE [-o OUT] [--utf8 | --plain]\n"
    "\n"
    "Writes the text that the self-displaying file FILE carries, exactly as stored (code\n"
    "page 437, CR LF line ends, markup included), to OUT or to standard output. On a\n"
    "terminal the bytes show as 'cat -v' shows them (^M, ^[, M-^[ ...), so that none of\n"
    "them steers it; into a file or a pipe they stay as stored.\n"
    "\n"
    "  -o, --output OUT  the file to write instead of standard output\n"
    "  --utf8            convert the text to UTF-8 (tab, LF, form feed and CR stay; every\n"
    "                    other byte becomes its PC glyph); 'selfdoc pack --tabs 0' reads\n"
    "                    it back\n"
    "  --plain           write the text as it reads on the screen instead: markup left\n"
    "                    out, LF line ends, UTF-8 (as 'selfdoc text' does)\n";

// The last field says whether the option takes a value; a 0 in the middle means that it has no
// short letter.
constexpr std::array knownOptions = {
    KnownOption{"output", 'o', true},
    KnownOption{"utf8", 0, false},
    KnownOption{"plain", 0, false},
};

}  // namespace

int extractCommand(std::span<char*> args) {
    auto parsed = commandLine(args, knownOptions, "extract", usage, "needs exactly one FILE");
    if (const int* done = std::get_if<int>(&parsed)) return *done;
    const auto& options = std::get<ParsedOptions>(parsed);
    // Without this check --plain would win silently, as the conversion below tests for it first.
    if (options.has("utf8") && options.has("plain")) return failUsage("extract", "give --utf8 or --plain, not both");
    const std::string& path = options.positional[0];

    auto bytes = readPackageFile(path, viewerProgram());
    // plainTextInstead is asked only once reading has failed; what it says replaces the error when
    // the file is a plain text that `view` would show, and otherwise the error's own message
    // stands. The check of the package below follows the same rule.
    if (auto* error = std::get_if<FileError>(&bytes)) return fail(plainTextInstead(path).value_or(error->message));
    auto read = DocumentPackage::read(std::get<PackageFile>(bytes).bytes);
    if (auto* error = std::get_if<PackageError>(&read)) {
        return fail(plainTextInstead(path).value_or(shownName(path) + ": " + error->message));
    }
    const auto text = std::get<DocumentPackage>(read).text();

    // `out` is only a view, so the converted text must live as long as the writes below. Declared
    // inside the branch, `utf8` would be gone before its bytes are written.
    std::string utf8;
    std::span<const std::uint8_t> out = text;
    if (options.has("utf8") || options.has("plain")) {
        utf8 = options.has("plain") ? readableText(text) : cp437ToUtf8(text);
        out = std::span(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size());
    }
    const auto output = options.value("output");
    // A named file gets the bytes in `out` unchanged: this branch returns before the visible form
    // for terminals comes into play.
    if (output) {
        if (auto error = writeOutputFile(*output, out, std::array{path})) return fail(error->message);
        return exitSuccess;
    }
    // The stored bytes hold whatever the file's maker put there, escape sequences among them.
    bool shownVisibly = false;
    // Only stored bytes go through writeStoredBytes, which sets `shownVisibly` when it wrote the
    // visible form. The note then follows by way of writeError, after the text and apart from it.
    const bool stored = !options.has("utf8") && !options.has("plain");
    const auto error = stored ? writeStoredBytes(out, shownVisibly) : writeStandardOutput(out);
    if (error) return fail(error->message);
    if (shownVisibly) writeError("selfdoc: extract: " + std::string(shownVisiblyNote) + "\n");
    return exitSuccess;
}

}  // namespace selfdoc
