#include <algorithm>
#include <array>
#include <iostream>
#include <string>

#include "cli/commands.hh"
#include "cli/executable_package.hh"
#include "cli/file_io.hh"
#include "cli/option_parser.hh"
#include "cli/text_encoding.hh"
#include "package/packer.hh"

namespace selfdoc {
namespace {

constexpr std::string_view usage =
    "Usage: selfdoc pack TEXT -o OUT [--title TITLE] [--cp437] [--exe]\n"
    "\n"
    "Joins the text file TEXT and the viewer into the self-displaying file OUT.\n"
    "\n"
    "  -o, --output OUT  the file to write\n"
    "  --title TITLE     the title bar text, at most 80 characters, centred\n"
    "  --cp437           take TEXT and TITLE as code page 437 bytes as they are\n"
    "  --exe             write an executable for this machine that shows the document\n"
    "                    on the terminal when run, instead of the DOS file alone\n"
    "\n"
    "Without --cp437, a text that is valid UTF-8 and holds non-ASCII characters is\n"
    "converted to code page 437 (a character outside it is refused with its line and\n"
    "column); any other text is taken as code page 437. Every line is stored ended by\n"
    "CR LF; LF and CR LF both end a line.\n";

constexpr std::array options = {
    OptionSpec{"output", 'o', true},
    OptionSpec{"title", 0, true},
    OptionSpec{"cp437", 0, false},
    OptionSpec{"exe", 0, false},
};

// A CR that no LF follows stays in its line and shows as a glyph; worth a word to the user.
void warnAboutLoneCr(const std::string& path, std::span<const std::uint8_t> text) {
    std::size_t line = 1;
    std::size_t firstLine = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') ++line;
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) {
            if (count++ == 0) firstLine = line;
        }
    }
    if (count == 0) return;
    std::cerr << "selfdoc: warning: " << path << ": " << count << (count == 1 ? " CR" : " CRs")
              << " not followed by LF (first on line " << firstLine << "); kept as characters of their lines\n";
}

}  // namespace

int packCommand(std::span<char*> args) {
    auto parsed = parseOptions(args, options);
    if (auto* problem = std::get_if<std::string>(&parsed)) return failUsage("pack", *problem);
    const auto& options = std::get<ParsedOptions>(parsed);
    if (options.helpWanted) {
        std::cout << usage;
        return exitSuccess;
    }
    if (options.positional.size() != 1) return failUsage("pack", "needs exactly one TEXT file");
    const auto output = options.value("output");
    if (!output) return failUsage("pack", "needs an output file: -o OUT");
    const std::string& textPath = options.positional[0];
    const TextInput input = options.has("cp437") ? TextInput::cp437 : TextInput::automatic;

    auto raw = readInputFile(textPath, textFileLimit, "a text to pack");
    if (auto* error = std::get_if<FileError>(&raw)) return fail(error->message);
    auto text = toCp437(std::get<std::vector<std::uint8_t>>(raw), input);
    if (auto* error = std::get_if<EncodingError>(&text)) return fail(textPath + ": " + error->message());

    const std::string titleArgument = options.value("title").value_or("");
    const auto titleBytes =
        std::span(reinterpret_cast<const std::uint8_t*>(titleArgument.data()), titleArgument.size());
    auto title = toCp437(titleBytes, input);
    if (auto* error = std::get_if<EncodingError>(&title)) {
        return fail("the title, column " + std::to_string(error->column) + ": " + error->characterMessage());
    }

    const auto& textBytes = std::get<std::vector<std::uint8_t>>(text);
    const auto& titleCp437 = std::get<std::vector<std::uint8_t>>(title);
    auto packed = packDocument(textBytes, titleCp437);
    if (auto* error = std::get_if<PackageError>(&packed)) {
        // Only the title and the size of the text can be refused.
        const bool titleRefused = titleCp437.size() > layout::titleWidth;
        return fail((titleRefused ? std::string() : textPath + ": ") + error->message);
    }
    warnAboutLoneCr(textPath, textBytes);
    const auto& file = std::get<std::vector<std::uint8_t>>(packed);
    if (!options.has("exe")) {
        if (auto error = writeOutputFile(*output, file, std::array{textPath})) return fail(error->message);
        return exitSuccess;
    }
    auto program = readInputFile(runningProgramPath(), programFileLimit, "the viewer program");
    if (auto* error = std::get_if<FileError>(&program)) return fail("cannot read the viewer program: " + error->message);
    const auto executable = joinExecutable(programPart(std::get<std::vector<std::uint8_t>>(program)), file);
    const std::array inputs{textPath, runningProgramPath()};
    if (auto error = writeOutputFile(*output, executable, inputs, true)) return fail(error->message);
    return exitSuccess;
}

}  // namespace selfdoc
