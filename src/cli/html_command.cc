/*
 * Builds a single web page from a document by filling two markers in a page template. The input is
 * first brought into package form and checked by DocumentPackage, which also supplies the default
 * title. The package then goes in as base64 and the title as escaped HTML. The page is put
 * together in memory, so a bad input or template ends the command before the output is written.
 */
#include <array>
#include <string>
#include <variant>
#include <vector>

#include "cli/command_line.hh"
#include "cli/commands.hh"
#include "cli/document_input.hh"
#include "program/file_io.hh"
#include "cli/option_parser.hh"
#include "web/page_template.hh"
#include "package/document_package.hh"
#include "platform/console.hh"
#include "platform/cp437.hh"

namespace selfdoc {
namespace {

constexpr std::string_view usage =
    "Usage: selfdoc html FILE -o PAGE.html [--title T] [--part K]\n"
    "\n"
    "Writes one web page that shows the self-displaying FILE as the viewer shows it on the\n"
    "PC's 80 x 25 text screen, running the viewer itself in the browser. FILE may also be a\n"
    "document program, or a plain text, which is packed as 'selfdoc pack' packs it, with its\n"
    "name as the title; '-' reads the text from standard input.\n"
    "\n"
    "The page is a single file that refers to nothing outside it: publish it anywhere, or\n"
    "open it from disk. It sends nothing anywhere. Writing out (T) offers the text as a\n"
    "download of the name typed; LPT1, LPT2 and PRN open the browser's print dialogue with\n"
    "the text; a command the document runs cannot be run in a page and shows \"Press any\n"
    "key to continue\". PAGE.html#line=N opens the page at line N.\n"
    "\n"
    "  -o, --output PAGE  the page to write\n"
    "  --title T          the page's title in the browser (default: the document's title)\n"
    "  --part K           of a text too long for one document, the page of part K (default\n"
    "                     1) of the cut that 'selfdoc pack --split' makes\n";

constexpr std::array options = {
    OptionSpec{"output", 'o', true},
    OptionSpec{"title", 0, true},
    OptionSpec{"part", 0, true},
};

constexpr std::string_view noTemplate =
    "this selfdoc was built without the page template; install the Debian packages emscripten, "
    "binaryen, fonts-pc and python3-fonttools, then build selfdoc again (make)";

// Turns each three bytes into four digits of six bits. A last group of one or two bytes is filled
// up with zero bits and padded with '=': the single byte 4D gives 19 and 16, so \"TQ==\".
std::string base64(std::span<const std::uint8_t> bytes) {
    constexpr std::string_view digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups: 4 bytes need 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        const std::uint32_t group = std::uint32_t{bytes[i]} << 16 | (left > 1 ? std::uint32_t{bytes[i + 1]} << 8 : 0) |
                                    (left > 2 ? bytes[i + 2] : 0);
        out += digits[group >> 18 & 63];
        out += digits[group >> 12 & 63];
        out += left > 1 ? digits[group >> 6 & 63] : '=';
        out += left > 2 ? digits[group & 63] : '=';
    }
    return out;
}

// Covers both kinds of quote as well as the tag characters, so the result can stand in element
// text or in a quoted attribute. Working character by character, it does not escape the ampersands
// it adds itself.
std::string escapedHtml(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// The title bar's text: its bytes as glyphs, the centring blanks and NULs dropped.
std::string documentTitle(const DocumentPackage& package) {
    std::string title;
    // A NUL becomes a blank so that the trimming below treats both alike; NULs inside the title
    // stay visible as gaps.
    for (std::uint8_t byte : package.title()) title += byte == 0 ? std::string(" ") : cp437GlyphUtf8(byte);
    const auto first = title.find_first_not_of(' ');
    // An empty or wholly blank title would leave nothing to cut out, so a fixed name takes its
    // place.
    if (first == std::string::npos) return "selfdoc document";
    // Positions count bytes of UTF-8, not glyphs. This does no harm, since the cut falls next to a
    // blank or at an end of the string.
    return title.substr(first, title.find_last_not_of(' ') - first + 1);
}

// Puts `value` where `marker` stands; the build made sure it stands there once.
bool fill(std::string& page, std::string_view marker, const std::string& value) {
    // The first occurrence is the one replaced, which is why the order of the calls matters when
    // an inserted value could contain a marker.
    const auto at = page.find(marker);
    if (at == std::string::npos) return false;
    page.replace(at, marker.size(), value);
    return true;
}

}  // namespace

int htmlCommand(std::span<char*> args) {
    auto parsed = commandLine(args, options, "html", usage, "needs exactly one FILE");
    if (const int* done = std::get_if<int>(&parsed)) return *done;
    const auto& options = std::get<ParsedOptions>(parsed);
    const auto output = options.value("output");
    // The page has no default destination, so a missing name and an empty one are both refused.
    if (!output || output->empty()) return failUsage("html", "needs -o PAGE.html");
    const auto part = partOption(options, "html");
    // As with the command line, an int in the variant is an exit code and the other alternative is
    // the usable value.
    if (const int* refused = std::get_if<int>(&part)) return *refused;
    // Tested before the input is read, so a program without a template says so whatever FILE is.
    const auto layout = pageTemplate();
    if (layout.empty()) return fail("html: " + std::string(noTemplate));

    const std::string& path = options.positional[0];
    auto shown = readShownFile(path, shownTextOptions(), nullptr, std::get<std::size_t>(part));
    if (auto* code = std::get_if<int>(&shown)) return *code;
    const auto& bytes = std::get<std::vector<std::uint8_t>>(shown);
    // Parsed for two reasons: to refuse bytes that are not a sound package, and to get at its
    // title.
    auto read = DocumentPackage::read(bytes);
    if (auto* error = std::get_if<PackageError>(&read)) return fail(shownName(path) + ": " + error->message);

    // A private copy, since filling the markers changes its length.
    std::string page(layout.begin(), layout.end());
    // A title given as an empty string counts as given and is kept; the document's own title is
    // used just when the option is absent.
    const std::string title = options.value("title").value_or(documentTitle(std::get<DocumentPackage>(read)));
    // The document first: the title, typed by a user, may hold the document's marker.
    if (!fill(page, pageDocumentMarker, base64(bytes)) || !fill(page, pageTitleMarker, escapedHtml(title))) {
        // Reached when either marker is not found. Nothing has been written by then.
        return fail("html: the page template carried by this selfdoc is damaged; build selfdoc again");
    }
    const std::vector<std::string> inputs{path};
    if (auto error = writeOutputFile(*output, std::span(reinterpret_cast<const std::uint8_t*>(page.data()), page.size()),
                                     inputs)) {
        return fail(error->message);
    }
    return exitSuccess;
}

}  // namespace selfdoc
