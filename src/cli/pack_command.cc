#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.hh"
#include "cli/commands.hh"
#include "cli/markdown_input.hh"
#include "cli/pack_text_input.hh"
#include "host/console.hh"
#include "package/packer.hh"
#include "program/executable_package.hh"
#include "program/file_io.hh"
#include "program/option_parser.hh"
#include "program/viewer_program.hh"
#include "text/text_charset.hh"
#include "text/text_package.hh"
#include "text/text_parts.hh"

namespace selfdoc {
namespace {

std::string usage() {  // NOLINT(readability-function-size): the help text
    return "Usage: selfdoc pack TEXT -o OUT [--title TITLE] [--cp437] [--encoding NAME]\n"
           "                    [--translit [--replace C]] [--overstrike colour|strip] [--ansi colour|strip]\n"
           "                    [--tabs N] [--exe]\n"
           "                    [--from markdown|text] [--wrap N] [--slides [--auto N]]\n"
           "                    [--markup | --literal]\n"
           "       selfdoc pack TEXT --split [-o OUT] [options as above]\n"
           "\n"
           "Joins the text file TEXT and the viewer into the self-displaying file OUT. TEXT may\n"
           "be a pipe, such as <(cmd), read to its end.\n"
           "\n"
           "  -o, --output OUT  the file to write\n"
           "  --title TITLE     the title bar text, at most 80 characters, centred (default:\n"
           "                    the name of TEXT without its directory; none for a pipe)\n"
           "  --markup, --literal  read the text's tildes as markup, or as it is, every tilde\n"
           "                    stored as ~~ (default: markup only for what a document's author\n"
           "                    writes, as 'selfdoc view --help' says)\n"
           "  --cp437           take TEXT and TITLE as code page 437 bytes as they are\n"
           "  --encoding NAME   read TEXT in this charset (any ICU converter name: windows-1252,\n"
           "                    KOI8-R, Shift_JIS, UTF-16LE, ...) instead of the one it is\n"
           "                    taken for\n"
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
           "  --ansi M          colour (default): ANSI colour escapes (ls --color=always, git\n"
           "                    log --color) in the viewer's colours, as less -R shows them;\n"
           "                    strip: dropped. Other escapes stay, shown as glyphs\n"
           "  --tabs N          expand each tab to spaces up to the next multiple of N\n"
           "                    columns (default 8, every stored character counted);\n"
           "                    0 keeps tabs\n"
           "  --exe             write a program for this machine that shows the document on\n"
           "                    the terminal when run, instead of the DOS file\n"
           "  --split           write a text too long for one document as a series of them,\n"
           "                    cut between lines (at a page break, before a heading, a line\n"
           "                    in column one after a blank line, or after a blank line, near\n"
           "                    the end of each part when there is one) and titled \"TITLE (k/n)\":\n"
           "                    NAME01.EXE, NAME02.EXE, ..., NAME being TEXT's name up to its\n"
           "                    last dot, in capitals, cut so that NAME and the number make\n"
           "                    a DOS name of 8 characters (LONGTEXT.TXT: LONGTE01.EXE ...);\n"
           "                    with -o, OUT's name with the number before its extension,\n"
           "                    cut the same way (-o doc/guide.exe: doc/guide01.exe ...);\n"
           "                    with --exe, name1, name2, ... (in small letters without -o).\n"
           "                    'selfdoc extract' of every part in turn gives the text as one\n"
           "                    document would store it\n" SELFDOC_TEXT_FORM_HELP
           "\n"
           "A text compressed by gzip, bzip2 or xz is uncompressed. Without --cp437, a text\n"
           "in UTF-8, or in UTF-16 or UTF-32 with a byte-order mark, is converted to code page\n"
           "437; every character outside it is reported with its line and column, and\n"
           "nothing is written. Any other text is read in the charset that ICU's charset\n"
           "detector is sure of, else as code page 437, with a notice. Every line is stored ended by CR LF; LF, CR LF "
           "and CR alone\n"
           "each end a line. A Markdown text is written as a document with a contents page\n"
           "first (the README's section \"Markdown in\" tells how); its title is its first\n"
           "heading unless --title gives one. One document holds at most " +
           std::to_string(documentCapacity) +
           " bytes of text and line table: the text with\n"
           "its tabs expanded and CR LF line ends, and 2 bytes a line; a longer text is\n"
           "refused before anything else is looked at, with how many parts --split makes.\n"
           "A text is taken up to an eighth of this machine's memory; --split converts and\n"
           "writes a long one a part at a time.\n";
}

constexpr auto knownOptions = withTextFormOptions(std::array{
    KnownOption{"output", 'o', true},
    KnownOption{"title", 0, true},
    KnownOption{"cp437", 0, false},
    KnownOption{"translit", 0, false},
    KnownOption{"tabs", 0, true},
    KnownOption{"exe", 0, false},
    KnownOption{"replace", 0, true},
    KnownOption{"overstrike", 0, true},
    KnownOption{"split", 0, false},
    KnownOption{"encoding", 0, true},
    KnownOption{"ansi", 0, true},
    KnownOption{"markup", 0, false},
    KnownOption{"literal", 0, false},
});

// Takes the whole text or nothing: "8x" stops at the x before the end and is refused, as are an
// empty text, a sign, and a number too large for unsigned. 0 is a valid result, distinct from the
// empty optional.
std::optional<unsigned> tabWidth(const std::string& text) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value > 80) return std::nullopt;
    return value;
}

// The part after the last slash: "docs/guide.txt" gives "guide.txt". A path that ends in a slash
// gives an empty name.
std::string baseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// DOS types names of eight characters: a part's number takes two digits (more for a hundred
// parts or more), so that the names sort in part order, and the stem the rest.
std::size_t numberWidth(std::size_t parts) { return std::max<std::size_t>(2, std::to_string(parts).size()); }

// A character DOS takes in a name and a reader can type at its prompt; others become '_'.
char dosNameCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) && u < 0x80) return static_cast<char>(std::toupper(u));
    return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos ? c : '_';
}

struct PartNames {
    std::vector<std::string> names;
    // -o's stem, when it had to be cut to make DOS names.
    std::optional<std::string> cutFrom;
};

// The names of the parts: OUT's directory and stem, the number, OUT's extension; without
// OUT, TEXT's stem in capitals and .EXE. For DOS files the stem is cut so that stem and number
// make a DOS name; programs for this machine (--exe) are numbered 1, 2, ... in small letters.
PartNames partNames(const std::string& textPath, const std::optional<std::string>& output, bool executable,
                    std::size_t parts) {
    std::string directory;
    std::string stem;
    std::string extension;
    PartNames made;
    if (output) {
        const std::size_t nameStart = output->find_last_of('/') + 1;  // npos + 1 is 0
        const std::size_t dot = output->find_last_of('.');
        const bool hasExtension = dot != std::string::npos && dot > nameStart;
        directory = output->substr(0, nameStart);
        stem = output->substr(nameStart, (hasExtension ? dot : output->size()) - nameStart);
        extension = hasExtension ? output->substr(dot) : "";
    } else {
        const std::string name = baseName(textPath);
        const std::size_t dot = name.find_last_of('.');
        stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
        for (char& c : stem) {
            c = executable ? static_cast<char>(std::tolower(static_cast<unsigned char>(c))) : dosNameCharacter(c);
        }
        extension = executable ? "" : ".EXE";
    }
    const std::size_t width = executable ? 0 : numberWidth(parts);
    if (!executable && stem.size() > 8 - width) {
        if (output) made.cutFrom = stem;
        stem.resize(8 - width);
    }
    if (!output && !executable && stem.empty()) stem = "PART";
    for (std::size_t k = 1; k <= parts; ++k) {
        std::string number = std::to_string(k);
        number.insert(0, width > number.size() ? width - number.size() : 0, '0');
        made.names.push_back(directory + stem + number + extension);
    }
    return made;
}

// DOS types names of eight characters and an extension of three: a longer part name runs
// on DOSBox, which shows it shortened, but not by its own name at a DOS prompt.
bool isDosLength(const std::string& path) {
    // Only lengths are checked, and the directory does not count. "GUIDE12.EXE" has 7 and 3 and
    // passes; "HANDBOOK1.EXE" has a stem of 9 and does not. With several dots, the earlier ones
    // count as part of the stem.
    const std::string name = baseName(path);
    const std::size_t dot = name.find_last_of('.');
    const std::size_t stem = dot == std::string::npos ? name.size() : dot;
    const std::size_t extension = dot == std::string::npos ? 0 : name.size() - dot - 1;
    return stem >= 1 && stem <= 8 && extension <= 3;
}

// An empty result means the file was written. The text's path goes along to writeOutputFile in
// both forms, so that call knows the input as well as the output.
std::optional<FileError> writePacked(const std::string& output, const std::vector<std::uint8_t>& file,
                                     const std::string& textPath, bool executable) {
    if (!executable) return writeOutputFile(output, file, std::array{textPath});
    auto made = makeDocumentProgram(viewerProgram(), file);
    // makeDocumentProgram reports a problem as a plain string; wrapping it lets callers handle one
    // kind of error. Nothing has been written at this point.
    if (auto* problem = std::get_if<std::string>(&made)) return FileError{*problem};
    return writeOutputFile(output, std::get<std::vector<std::uint8_t>>(made), std::array{textPath}, true);
}

// Pack says every reason at once, in the order it finds them: the title's, then what
// converting the text changed, then why the text is refused. exitSuccess when neither is.
template <typename Packed>
int sayAllAtOnce(bool titled, const TextRefusal& titleRefusal, const std::string& notices,
                 const std::variant<Packed, TextRefusal>& packed) {
    if (!titled) (void)fail(titleRefusal);
    sayNotices(nullptr, notices);
    if (const auto* refused = std::get_if<TextRefusal>(&packed)) return fail(*refused);
    return titled ? exitSuccess : exitFailure;
}

// Without --title, the file's name, as view gives it; a pipe's name says nothing. Nothing
// when the title given is refused, with why in `refusal`, said with what the text is refused
// for.
std::optional<std::vector<std::uint8_t>> titleOf(const ParsedOptions& options, const std::string& textPath, bool pipe,
                                                 const WrittenMarkdown* markdown, const TextOptions& textOptions,
                                                 TextRefusal& refusal) {
    if (const auto given = options.value("title")) {
        auto titled = titleBytes(*given, textOptions);
        if (auto* refused = std::get_if<TextRefusal>(&titled)) {
            refusal = std::move(*refused);
            return std::nullopt;
        }
        return std::move(std::get<std::vector<std::uint8_t>>(titled));
    }
    if (markdown && !markdown->title.empty()) return markdown->title;
    if (!pipe) return titleForName(baseName(textPath), textOptions);
    return std::vector<std::uint8_t>{};
}

// How the text is read and converted: --cp437, --translit, --replace, --overstrike, --ansi,
// --encoding, --markup, --literal and --tabs; or the exit code once one is refused.
std::variant<TextOptions, int> packingOptions(const ParsedOptions& options) {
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
    if (const auto value = options.value("ansi")) {
        if (auto problem = setAnsi(textOptions, *value)) return failUsage("pack", *problem);
    }
    if (const auto value = options.value("encoding")) {
        if (options.has("cp437")) return failUsage("pack", "give --cp437 or --encoding, not both");
        if (auto problem = setEncoding(textOptions, *value)) return failUsage("pack", *problem);
    }
    if (const auto refused = takeTextReading(options, "pack", textOptions)) return *refused;
    if (const auto tabs = options.value("tabs")) {
        const auto width = tabWidth(*tabs);
        if (!width)
            return failUsage("pack", "--tabs takes a number of columns from 0 to 80, not '" + shownName(*tabs) + "'");
        textOptions.tabWidth = *width;
    }
    return textOptions;
}

// Part k (from 0) of a split text as a self-displaying file, or why it cannot be made.
using PartFile = std::function<std::variant<std::vector<std::uint8_t>, std::string>(std::size_t k)>;

// Writes the `count` parts of a split text under their names, one at a time, and says what
// they are.
int writeParts(const std::string& textPath, const std::optional<std::string>& output, bool executable,
               std::size_t count, const PartFile& fileOf) {
    const auto [names, cutFrom] = partNames(textPath, output, executable, count);
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::string written = k > 0 ? " (parts 1 to " + std::to_string(k) + " are written)" : "";
        auto file = fileOf(k);
        if (auto* problem = std::get_if<std::string>(&file)) return fail(*problem + written);
        if (auto error = writePacked(names[k], std::get<std::vector<std::uint8_t>>(file), textPath, executable)) {
            return fail(error->message + written);
        }
    }
    if (cutFrom) {
        writeError("selfdoc: note: the name " + shownName(*cutFrom) + " is cut to " +
                   shownName(baseName(names.front()).substr(0, 8 - numberWidth(names.size()))) +
                   " before the part numbers, so that DOS can type each part's name (8 characters at most)\n");
    }
    if (!executable && !isDosLength(names.back())) {
        writeError("selfdoc: note: " + shownName(baseName(names.back())) +
                   " is longer than a DOS name (8 characters, a dot and 3): DOS shows it shortened; -o with a "
                   "shorter extension gives names DOS can type\n");
    }
    std::string listed;
    for (const std::string& name : names) listed += (listed.empty() ? "" : ", ") + shownName(name);
    writeError("selfdoc: " + shownName(textPath) + ": " +
               (names.size() == 1 ? "one part, " : std::to_string(names.size()) + " parts: ") + listed + "\n");
    return exitSuccess;
}

// What pack is asked to do, as the command line says.
struct PackRequest {
    const ParsedOptions& options;
    const std::string& textPath;
    std::optional<std::string> output;
    bool split = false;
    bool pipe = false;
    bool executable = false;
    TextForm form;
};

// A text held and converted whole: one document, or the parts of --split.
int packWhole(const PackRequest& request, const std::vector<std::uint8_t>& bytes, const TextOptions& textOptions) {
    const std::string& textPath = request.textPath;
    // A Markdown text is packed as the document it is written as.
    std::optional<WrittenMarkdown> markdown;
    if (readsAsMarkdown(textPath, request.form)) {
        markdown = writtenMarkdown(bytes, textPath, textOptions, request.form, nullptr);
        if (!markdown) return exitFailure;
    }
    const auto& text = markdown ? markdown->text : bytes;
    const TextOptions& packing = markdown ? markdown->packing : textOptions;
    TextRefusal refusal;
    const std::optional<std::vector<std::uint8_t>> title =
        titleOf(request.options, textPath, request.pipe, markdown ? &*markdown : nullptr, textOptions, refusal);
    std::string notices;
    if (!request.split) {
        auto packed = packText(text, textPath, title.value_or(std::vector<std::uint8_t>{}), packing, notices);
        if (const int failed = sayAllAtOnce(title.has_value(), refusal, notices, packed); failed != exitSuccess) {
            return failed;
        }
        const auto& file = std::get<std::vector<std::uint8_t>>(packed);
        if (auto error = writePacked(*request.output, file, textPath, request.executable)) return fail(error->message);
        return exitSuccess;
    }
    auto packed = packTextParts(text, textPath, title.value_or(std::vector<std::uint8_t>{}), packing, notices);
    if (const int failed = sayAllAtOnce(title.has_value(), refusal, notices, packed); failed != exitSuccess) {
        return failed;
    }
    const auto& files = std::get<PackedParts>(packed).files;
    return writeParts(textPath, request.output, request.executable, files.size(),
                      [&](std::size_t k) -> std::variant<std::vector<std::uint8_t>, std::string> { return files[k]; });
}

// How long a text in parts is: its parts, and its size as one document would store it; or
// the line that no part holds.
struct PartsFound {
    std::size_t parts = 0;
    std::uint64_t storedSize = 0;
};
std::variant<PartsFound, TextRefusal> findParts(LongText& text, const std::string& where, PartSpool* spool) {
    PartsFound found{0, 2};  // the line table's end entry, once for the whole text
    for (; text.part(found.parts); ++found.parts) {
        const auto stored = text.stored(found.parts);
        if (!stored) continue;
        found.storedSize += storedSize(*stored) - 2;
        if (spool && !spool->add(*stored)) spool = nullptr;
    }
    if (const auto& tooLong = text.stoppedBy()) return TextRefusal{{where + ": " + lineTooLongMessage(*tooLong)}};
    return found;
}

// The title, as titleOf gives it; nothing when it is refused, with why in `refusal`.
std::optional<std::vector<std::uint8_t>> titleOfParts(const PackRequest& request, const TextOptions& textOptions,
                                                      TextRefusal& refusal) {
    auto title = titleOf(request.options, request.textPath, request.pipe, nullptr, textOptions, refusal);
    if (auto tooLong = title ? titleRefused(*title) : std::nullopt) {
        refusal = std::move(*tooLong);
        return std::nullopt;
    }
    return title;
}

// A text for one document from a longer input (an input that conversion shortens).
int writeOne(const PackRequest& request, const PartFile& fileOf) {
    auto file = fileOf(0);
    if (auto* problem = std::get_if<std::string>(&file)) return fail(*problem);
    if (auto error = writePacked(*request.output, std::get<std::vector<std::uint8_t>>(file), request.textPath,
                                 request.executable)) {
        return fail(error->message);
    }
    return exitSuccess;
}

// A text converted a part at a time, as view converts it: refused for its length without
// --split (with how many parts --split makes); with it, the parts found first and kept on
// disk, then written one at a time, so that no more than two parts are held in memory.
int packLong(const PackRequest& request, const LongTextInput& input, const TextOptions& textOptions) {
    const std::string where = shownName(request.textPath);
    if (readsAsMarkdown(request.textPath, request.form)) {
        return fail(where + ": more than " + std::to_string(textFileLimit) +
                    " bytes, more than selfdoc reads as a Markdown text");
    }
    TextRefusal refusal;
    const auto title = titleOfParts(request, textOptions, refusal);
    std::variant<PartsFound, TextRefusal> found = TextRefusal{};
    if (!textOptions.transliterate) {
        // Refused: the size first without --split, as for a shorter text, then the characters.
        const TextScan scan = scanText(input, textOptions);
        auto& reasons = std::get<TextRefusal>(found).reasons;
        if (!request.split && scan.storedSize > documentCapacity) {
            if (!scan.refused.empty()) {
                reasons.push_back(where + ": " + tooLongForOneDocument(scan.storedSize) +
                                  "; 'selfdoc pack --split' cuts it into documents that fit");
            }
        } else if (!scan.refused.empty()) {
            scan.refused.addReasons(reasons, where, textOptions);
        }
    }
    // Cut as view cuts it; the characters code page 437 lacks are refused above.
    TextOptions cutting = textOptions;
    cutting.transliterate = true;
    LongText text(input, title.value_or(std::vector<std::uint8_t>{}), cutting);
    std::optional<PartSpool> spool;
    if (request.split) spool.emplace();
    if (std::get<TextRefusal>(found).reasons.empty()) found = findParts(text, where, spool ? &*spool : nullptr);
    // What conversion changed; a line no part holds is the refusal's to say.
    std::string notices;
    if (const auto& notUtf8 = text.changes().notUtf8) notices += notUtf8Notice(where, *notUtf8);
    notices += conversionNotice(where, text.changes(), textOptions);
    if (const int failed = sayAllAtOnce(title.has_value(), refusal, notices, found); failed != exitSuccess) {
        return failed;
    }
    const std::size_t parts = std::get<PartsFound>(found).parts;
    const std::uint64_t size = std::get<PartsFound>(found).storedSize;
    if (!request.split && parts > 1) {
        return fail(where + ": " + tooLongForOneDocument(size) + "; 'selfdoc pack --split' writes it as " +
                    std::to_string(parts) + " documents that fit");
    }
    const auto fileOf = [&](std::size_t k) -> std::variant<std::vector<std::uint8_t>, std::string> {
        auto kept = spool ? spool->part(k) : std::nullopt;
        const auto stored = kept ? std::optional<std::span<const std::uint8_t>>(*kept) : text.stored(k);
        if (!stored) return where + ": part " + std::to_string(k + 1) + ": cannot be read again";
        auto file = packDocument(*stored, partTitle(*title, k + 1, parts));
        if (auto* error = std::get_if<PackageError>(&file)) {
            return where + ": part " + std::to_string(k + 1) + ": " + error->message;
        }
        return std::move(std::get<std::vector<std::uint8_t>>(file));
    };
    if (!request.split) return writeOne(request, fileOf);
    return writeParts(request.textPath, request.output, request.executable, parts, fileOf);
}

}  // namespace

int packCommand(std::span<char*> args) {
    const std::string help = usage();
    auto parsed = commandLine(args, knownOptions, "pack", help, "needs exactly one TEXT file");
    if (const int* done = std::get_if<int>(&parsed)) return *done;
    const auto& options = std::get<ParsedOptions>(parsed);
    PackRequest request{options,
                        options.positional[0],
                        options.value("output"),
                        options.has("split"),
                        isPipe(options.positional[0]),
                        options.has("exe"),
                        {}};
    if (!request.output && !request.split) return failUsage("pack", "needs an output file: -o OUT");
    auto taken = packingOptions(options);
    if (const int* refused = std::get_if<int>(&taken)) return *refused;
    TextOptions& textOptions = std::get<TextOptions>(taken);
    const auto form = textFormOf(options, "pack");
    if (const int* refused = std::get_if<int>(&form)) return *refused;
    request.form = std::get<TextForm>(form);
    textOptions.wrap = request.form.plainWrap;
    auto read = readPackInput(request.textPath, request.pipe, textOptions);
    if (const int* failed = std::get_if<int>(&read)) return *failed;
    auto& input = std::get<PackInput>(read);
    // A Markdown text, and a text for one document, are converted whole; the parts of
    // --split are those view shows, found and written a part at a time.
    if (input.whole && (!request.split || readsAsMarkdown(request.textPath, request.form))) {
        return packWhole(request, *input.whole, textOptions);
    }
    if (input.whole) return packLong(request, textInMemory(std::move(*input.whole)), textOptions);
    return packLong(request, input.text, textOptions);
}

}  // namespace selfdoc
