#include <array>
#include <charconv>
#include <string>

#include "cli/command_line.hh"
#include "cli/commands.hh"
#include "cli/executable_package.hh"
#include "cli/file_io.hh"
#include "cli/option_parser.hh"
#include "cli/text_package.hh"
#include "cli/viewer_program.hh"
#include "platform/console.hh"

namespace selfdoc {
namespace {

constexpr std::string_view usage =
    "Usage: selfdoc pack TEXT -o OUT [--title TITLE] [--cp437] [--translit [--replace C]]\n"
    "                    [--overstrike colour|strip] [--tabs N] [--exe]\n"
    "\n"
    "Joins the text file TEXT and the viewer into the self-displaying file OUT.\n"
    "\n"
    "  -o, --output OUT  the file to write\n"
    "  --title TITLE     the title bar text, at most 80 characters, centred\n"
    "  --cp437           take TEXT and TITLE as code page 437 bytes as they are\n"
    "  --translit        write the characters that code page 437 lacks in its letters:\n"
    "                    dashes as - and --, curly quotes as ' and \", the ellipsis as\n"
    "                    ..., (C) (R) TM EUR for the signs; other scripts (Cyrillic,\n"
    "                    Greek, Japanese, ...) in Latin letters (ICU's Any-Latin);\n"
    "                    accents it lacks dropped (Vietnamese, Czech, ...)\n"
    "  --replace C       with --translit, what stands for a character that has no form\n"
    "                    in code page 437 (emoji, most symbols): default '?', '' drops it\n"
    "  --overstrike M    colour (default): overstrike as man writes it, X BS X bold (in\n"
    "                    yellow) and _ BS X underlined (in cyan), the text's tildes then\n"
    "                    shown as tildes; strip: the letters alone\n"
    "  --tabs N          expand each tab to spaces up to the next multiple of N\n"
    "                    columns (default 8, every stored character counted);\n"
    "                    0 keeps tabs\n"
    "  --exe             write a program for this machine that shows the document on\n"
    "                    the terminal when run, instead of the DOS file\n"
    "\n"
    "Without --cp437, a text that is valid UTF-8 and holds non-ASCII characters is\n"
    "converted to code page 437; every character outside it is reported with its\n"
    "line and column, and nothing is written. Any other text is read as code page\n"
    "437, with a notice. Every line is stored ended by CR LF; LF, CR LF and CR alone\n"
    "each end a line.\n";

constexpr std::array options = {
    OptionSpec{"output", 'o', true},  OptionSpec{"title", 0, true}, OptionSpec{"cp437", 0, false},
    OptionSpec{"translit", 0, false}, OptionSpec{"tabs", 0, true},  OptionSpec{"exe", 0, false},
    OptionSpec{"replace", 0, true},   OptionSpec{"overstrike", 0, true},
};

std::optional<unsigned> tabWidth(const std::string& text) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value > 80) return std::nullopt;
    return value;
}

}  // namespace

int packCommand(std::span<char*> args) {
    auto parsed = commandLine(args, options, "pack", usage, "needs exactly one TEXT file");
    if (const int* done = std::get_if<int>(&parsed)) return *done;
    const auto& options = std::get<ParsedOptions>(parsed);
    const auto output = options.value("output");
    if (!output) return failUsage("pack", "needs an output file: -o OUT");
    const std::string& textPath = options.positional[0];
    TextOptions textOptions;
    textOptions.input = options.has("cp437") ? TextInput::cp437 : TextInput::automatic;
    textOptions.transliterate = options.has("translit");
    if (const auto value = options.value("replace")) {
        if (!textOptions.transliterate) return failUsage("pack", "--replace works with --translit");
        if (auto problem = setReplacement(textOptions, *value)) return failUsage("pack", *problem);
    }
    if (const auto value = options.value("overstrike")) {
        if (auto problem = setOverstrike(textOptions, *value)) return failUsage("pack", *problem);
    }
    if (const auto tabs = options.value("tabs")) {
        const auto width = tabWidth(*tabs);
        if (!width) return failUsage("pack", "--tabs takes a number of columns from 0 to 80, not '" + shownName(*tabs) + "'");
        textOptions.tabWidth = *width;
    }

    auto raw = readInputFile(textPath, textFileLimit, "a text to pack");
    if (auto* error = std::get_if<FileError>(&raw)) return fail(error->message);
    const auto title = titleBytes(options.value("title").value_or(""), textOptions);
    auto packed = packText(std::get<std::vector<std::uint8_t>>(raw), textPath,
                           title.value_or(std::vector<std::uint8_t>{}), textOptions);
    if (!title || !packed) return exitFailure;
    const auto& file = *packed;
    if (!options.has("exe")) {
        if (auto error = writeOutputFile(*output, file, std::array{textPath})) return fail(error->message);
        return exitSuccess;
    }
    auto made = makeDocumentProgram(viewerProgram(), file);
    if (auto* problem = std::get_if<std::string>(&made)) return fail(*problem);
    const auto& executable = std::get<std::vector<std::uint8_t>>(made);
    if (auto error = writeOutputFile(*output, executable, std::array{textPath}, true)) return fail(error->message);
    return exitSuccess;
}

}  // namespace selfdoc
