/*
 * Runs the text command: reads one input and writes its text either as readable UTF-8 or, with
 * --raw, as the stored bytes. Options are settled first, and the option and reading steps hand
 * back either a value or an int exit code that ends the command at once. A Markdown input with
 * --raw takes a short way through rawMarkdown; other inputs become stored parts or a document
 * package, whose text goes through one collector. Output is written only after the whole text is
 * gathered, so an input that fails to read leaves no output.
 */
#include <array>
#include <string>

#include "cli/command_line.hh"
#include "cli/commands.hh"
#include "cli/document_input.hh"
#include "cli/markdown_input.hh"
#include "host/console.hh"
#include "package/document_package.hh"
#include "program/file_io.hh"
#include "text/compressed_text.hh"
#include "text/long_lines.hh"
#include "text/text_out.hh"

namespace selfdoc {
namespace {

constexpr std::string_view usage =
    "Usage: selfdoc text FILE [-o OUT] [--raw] [--from markdown|text] [--wrap N]\n"
    "                         [--slides [--auto N]] [--encoding NAME] [--ansi colour|strip]\n"
    "                         [--markup | --literal]\n"
    "\n"
    "Writes the text of FILE as it reads on the viewer's screen, cell for cell, to OUT or\n"
    "to standard output: markup left out (colour codes, labels, embedded commands with\n"
    "their texts), a blank where '~R', '~r' or a hotkey definition stands, '~~' as '~' and\n"
    "'~{' as '{', every line ended by LF, in UTF-8.\n"
    "FILE is a self-displaying file, a document program, or a plain text, taken as\n"
    "'selfdoc view' takes it ('-' reads standard input).\n"
    "\n"
    "  -o, --output OUT  the file to write instead of standard output\n"
    "  --markup, --literal  read a plain text's tildes as markup, or as it is (default:\n"
    "                    as 'selfdoc view --help' says)\n"
    "  --raw             write the text exactly as stored instead: code page 437, CR LF\n"
    "                    line ends, markup included (as 'selfdoc extract' does; on a\n"
    "                    terminal as 'cat -v' shows them); of a Markdown text, the\n"
    "                    Markdown as it is\n"
    "  --encoding NAME, --ansi M  how a plain text is read, as for 'selfdoc view'\n" SELFDOC_TEXT_FORM_HELP;

constexpr auto knownOptions = withTextFormOptions(std::array{
    KnownOption{"output", 'o', true},
    KnownOption{"raw", 0, false},
    KnownOption{"encoding", 0, true},
    KnownOption{"ansi", 0, true},
    KnownOption{"markup", 0, false},
    KnownOption{"literal", 0, false},
});

// The Markdown text as it is (uncompressed), as --raw gives it.
int rawMarkdown(const std::string& path, const ParsedOptions& options) {
    // The two stream reads ask for one byte over the limit, so that the size test below can tell a
    // text of exactly textFileLimit bytes, which passes, from a longer one.
    auto read = path == "-"    ? readStandardInput(textFileLimit + 1)
                : isPipe(path) ? readPipe(path, textFileLimit + 1)
                               : readInputFile(path, textFileLimit, "a text");
    if (auto* error = std::get_if<FileError>(&read)) return fail(error->message);
    auto& bytes = std::get<std::vector<std::uint8_t>>(read);
    // Uncompressing comes before the size test, so the limit holds for the Markdown that is
    // written and not just for its packed form.
    if (compressionOf(bytes)) {
        auto out = uncompress(bytes, textFileLimit);
        if (auto* problem = std::get_if<std::string>(&out)) return fail(shownName(path) + ": " + *problem);
        bytes = std::move(std::get<std::vector<std::uint8_t>>(out));
    }
    if (bytes.size() > textFileLimit) {
        return fail(shownName(path) + ": more than " + std::to_string(textFileLimit) +
                    " bytes, more than selfdoc reads as a text");
    }
    const auto output = options.value("output");
    const auto error = output ? writeOutputFile(*output, bytes, std::array{path}) : writeStandardOutput(bytes);
    if (error) return fail(error->message);
    return exitSuccess;
}

}  // namespace

int textCommand(std::span<char*> args) {
    auto parsed = commandLine(args, knownOptions, "text", usage, "needs exactly one FILE");
    if (const int* done = std::get_if<int>(&parsed)) return *done;
    const auto& options = std::get<ParsedOptions>(parsed);
    const std::string& path = options.positional[0];

    const auto form = textFormOf(options, "text");
    if (const int* refused = std::get_if<int>(&form)) return *refused;
    // This branch leaves before readingOptions, since rawMarkdown uses nothing but the path and
    // --output: no charset or colour handling touches the Markdown.
    if (options.has("raw") && readsAsMarkdown(path, std::get<TextForm>(form))) return rawMarkdown(path, options);
    const auto reading = readingOptions(options, "text");
    if (const int* refused = std::get_if<int>(&reading)) return *refused;
    const auto& textOptions = std::get<TextOptions>(reading);
    auto input = readShownText(path, textOptions, nullptr, std::get<TextForm>(form));
    if (const int* failed = std::get_if<int>(&input)) return *failed;
    auto& shown = std::get<ShownText>(input);
    // A text in parts comes out whole: the parts hold its lines in order, and each is drawn as
    // the document it is.
    const bool raw = options.has("raw");
    std::vector<std::uint8_t> stored;
    ReadableText readable;
    // Collects the parts in the order they come: raw bytes are joined in stored, otherwise
    // ReadableText takes them one by one and gives its result only at finish().
    const auto take = [&](std::span<const std::uint8_t> part) {
        if (raw) {
            stored.insert(stored.end(), part.begin(), part.end());
        } else {
            readable.add(part);
        }
    };
    if (shown.text) {
        // Ends at the first k for which stored(k) gives nothing: with three parts, k runs 0, 1, 2
        // and the loop stops at 3.
        for (std::size_t k = 0; const auto part = shown.text->stored(k); ++k) take(*part);
        writeError(textNotices(path, *shown.text, textOptions));
    } else {
        auto read = DocumentPackage::read(shown.file);
        if (auto* error = std::get_if<PackageError>(&read)) return fail(shownName(path) + ": " + error->message);
        take(std::get<DocumentPackage>(read).text());
    }

    // Declared out here because out only points into readableOut or stored; both have to live,
    // unchanged, until the write is done.
    std::string readableOut;
    std::span<const std::uint8_t> out;
    if (raw) {
        // The rows a long line was folded into are one line again.
        stored = unfoldedText(stored);
        out = stored;
    } else {
        readableOut = readable.finish();
        out = std::span(reinterpret_cast<const std::uint8_t*>(readableOut.data()), readableOut.size());
    }
    const auto output = options.value("output");
    if (output) {
        // A file gets the bytes as they are; only raw text for standard output goes through
        // writeStoredBytes, which may show control bytes in visible form.
        if (auto error = writeOutputFile(*output, out, std::array{path})) return fail(error->message);
        return exitSuccess;
    }
    // Only the raw branch can set this, so the note below never follows readable output.
    bool shownVisibly = false;
    const auto error = raw ? writeStoredBytes(out, shownVisibly) : writeStandardOutput(out);
    if (error) return fail(error->message);
    if (shownVisibly) writeError("selfdoc: text: " + std::string(shownVisiblyNote) + "\n");
    return exitSuccess;
}

}  // namespace selfdoc
