/*
 * Builds one web page from a self-displaying file or a plain text by filling in a page template.
 * pageInput reads the input: a text in several parts goes through partedInput, anything else
 * through DocumentPackage, and both ways end in a PageInput. htmlCommand then takes the template
 * that fits, has fill put the title, the document and the readable text at their markers, cuts out
 * a fragment when asked, and writes the page. Options and the template's presence are checked
 * before the input is read, so a bad call fails before any conversion.
 */
#include <algorithm>
#include <array>
#include <string>
#include <variant>
#include <vector>

#include "cli/command_line.hh"
#include "cli/commands.hh"
#include "cli/document_input.hh"
#include "cli/markdown_input.hh"
#include "cli/page_document.hh"
#include "codepage/cp437.hh"
#include "host/console.hh"
#include "package/document_package.hh"
#include "program/file_io.hh"
#include "program/option_parser.hh"
#include "web/page_template.hh"

namespace selfdoc {
namespace {

constexpr std::string_view usage =
    "Usage: selfdoc html FILE -o PAGE.html [--title T] [--part K] [--fragment]\n"
    "                  [--from markdown|text] [--wrap N] [--slides [--auto N]]\n"
    "                  [--encoding NAME] [--ansi colour|strip]\n"
    "                  [--markup | --literal]\n"
    "\n"
    "Writes one web page that shows the self-displaying FILE as the viewer shows it on the\n"
    "PC's 80 x 25 text screen, running the viewer itself in the browser. FILE may also be a\n"
    "document program, or a plain text, which is packed as 'selfdoc pack' packs it, with its\n"
    "name as the title; '-' reads the text from standard input.\n"
    "\n"
    "The page is a single file that refers to nothing outside it: publish it anywhere, or\n"
    "open it from disk. It sends nothing anywhere. Below the screen it holds the text as it\n"
    "reads, for the browser's find, search engines, printing and readers without JavaScript.\n"
    "Writing out (T) offers that text (UTF-8) as a download of the name typed, the stored\n"
    "bytes as a second choice; LPT1, LPT2 and PRN open the browser's print dialogue with the\n"
    "text; a command the document runs cannot be run in a page and shows \"Press any key to\n"
    "continue\". PAGE.html#line=N opens the page at line N, and the address follows the view.\n"
    "\n"
    "  -o, --output PAGE  the page to write\n"
    "  --title T          the page's title in the browser (default: the document's title)\n"
    "  --markup, --literal  read a plain text's tildes as markup, or as it is (default:\n"
    "                     as 'selfdoc view --help' says)\n"
    "  --part K           of a text too long for one document, open the page at part K\n"
    "                     (default 1) of the cut that 'selfdoc pack --split' makes; the\n"
    "                     page holds the whole text, read as one as 'selfdoc view' reads it\n"
    "  --fragment         write the document as a part of another page instead (a blog\n"
    "                     post, a site's page): paste it into that page's body; it takes\n"
    "                     the width it is given and the keys only while it has the focus,\n"
    "                     one document to a page\n"
    "  --encoding NAME, --ansi M  how a plain text is read, as for 'selfdoc view'\n" SELFDOC_TEXT_FORM_HELP;

// The options named in the usage but not listed here, such as --from and --wrap, are added by
// withTextFormOptions, and textFormOf reads them back in htmlCommand.
constexpr auto knownOptions = withTextFormOptions(std::array{
    KnownOption{"output", 'o', true},
    KnownOption{"title", 0, true},
    KnownOption{"part", 0, true},
    KnownOption{"fragment", 0, false},
    KnownOption{"encoding", 0, true},
    KnownOption{"ansi", 0, true},
    KnownOption{"markup", 0, false},
    KnownOption{"literal", 0, false},
});

constexpr std::string_view noTemplate =
    "this selfdoc was built without the page template; install the Debian packages emscripten, "
    "binaryen, fonts-pc and python3-fonttools, then build selfdoc again (make)";

// The title bar's text: its bytes as glyphs, the centring blanks and NULs dropped.
std::string documentTitle(std::span<const std::uint8_t> bytes) {
    std::string title;
    // A NUL becomes a blank, so that the trimming below removes padding of either kind in one go;
    // a NUL between two words stays as a blank.
    for (std::uint8_t byte : bytes) title += byte == 0 ? std::string(" ") : cp437GlyphUtf8(byte);
    const auto first = title.find_first_not_of(' ');
    // A title that is empty or all blanks has no first character to cut from, and the page still
    // needs a name.
    if (first == std::string::npos) return "selfdoc document";
    // For "  Notes " the first non-blank is at 2 and the last at 6, so 6 - 2 + 1 = 5 characters
    // are kept.
    return title.substr(first, title.find_last_not_of(' ') - first + 1);
}

// A title typed on the command line as a file name is shown in a message: a control
// character or a byte that is not UTF-8 escaped, so that none reaches the page's <title>.
std::string cleanTitle(std::string_view typed) {
    std::string clean;
    // Works on the pieces between backslashes, so that shownName never gets a backslash and each
    // one typed comes through as it is. The loop runs while `at` equals the size too: after a
    // final backslash one empty piece is left, and the step to slash + 1 then goes past the end
    // and stops it.
    for (std::size_t at = 0; at <= typed.size();) {
        const std::size_t slash = std::min(typed.find('\\', at), typed.size());
        clean += shownName(typed.substr(at, slash - at));
        if (slash < typed.size()) clean += '\\';
        at = slash + 1;
    }
    return clean;
}

// Puts each value where its marker stands in the template (the build made sure each stands
// there once), the last place first, so that no value is searched for markers.
bool fill(std::string& page, std::vector<std::pair<std::string_view, std::string>> values) {
    // Every marker is looked up before anything is replaced, so a missing one returns false with
    // the page still untouched.
    std::vector<std::pair<std::size_t, std::size_t>> places;  // where, which
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto at = page.find(values[i].first);
        if (at == std::string::npos) return false;
        places.emplace_back(at, i);
    }
    // A replacement moves only what stands after it. With markers at 10 and 50, the one at 50 is
    // filled first and the offset 10 still holds; the other way round, the second offset would be
    // off by the change in length.
    std::sort(places.rbegin(), places.rend());
    for (const auto& [at, i] : places) page.replace(at, values[i].first.size(), values[i].second);
    return true;
}

// What the page holds of the input, and the title it has by itself.
struct PageInput {
    PageDocument document;
    std::string title;
    bool inParts = false;  // the page of a text in parts
};

// A text in parts: every part, converted once, and the page opens at part `firstPart`.
PageInput partedInput(LongText& text, std::size_t firstPart) {
    PartedPage page;
    // Goes on until stored() has no further part, so the number of parts need not be known
    // beforehand.
    for (std::size_t k = 0; const auto stored = text.stored(k); ++k) page.add(*stored, text.part(k)->lines);
    std::vector<std::vector<std::uint8_t>> titles;
    // This loop must come second: partsFound() gives the full count only once the loop above has
    // gone through the text. Each part has its own title here, while title() without a number
    // names the whole page.
    for (std::size_t k = 0; k < text.partsFound(); ++k) titles.push_back(text.title(k));
    return PageInput{page.finish(titles, firstPart), documentTitle(text.title()), true};
}

// The page's document, or the exit code once the reason is said.
std::variant<PageInput, int> pageInput(const std::string& path, const TextOptions& options, const TextForm& form,
                                       std::size_t part) {
    // No screen is taken over by this command, so `afterwards` is null and what the user should
    // hear is said at once.
    auto input = readShownText(path, options, nullptr, form);
    if (const int* failed = std::get_if<int>(&input)) return *failed;
    auto& shown = std::get<ShownText>(input);
    // Empty for a plain text at this point; a text of one part fills it below, and a text in parts
    // never needs it.
    std::vector<std::uint8_t> bytes = std::move(shown.file);
    // Each part is converted once: the parts as the page takes them, then how many there are.
    std::optional<PageInput> parted;
    // LongText counts parts from 0 and --part from 1, so part(1) asks whether there is a second
    // part, and `part - 1` turns the option into an index. The check of --part waits until after
    // this, as only going through the text tells how many parts it has.
    if (shown.text && shown.text->part(1)) parted = partedInput(*shown.text, part - 1);
    // A self-displaying file counts as one part, so --part 2 of it is refused with "there is only
    // part 1".
    const std::size_t parts = shown.text ? shown.text->partsFound() : 1;
    const std::string where = path == "-" ? "standard input" : shownName(path);
    if (part > parts) {
        return fail(
            where + ": --part " + std::to_string(part) + ": " +
            (parts == 1 ? std::string("there is only part 1") : "the text has " + std::to_string(parts) + " parts"));
    }
    if (shown.text) {
        if (!parted) bytes = shown.text->file(0).value_or(std::vector<std::uint8_t>{});
        // The notices tell of the parts converted so far, so they are asked for only now, when
        // either branch has done its conversion.
        writeError(textNotices(path, *shown.text, options));
        if (parted) return std::move(*parted);
    }
    // From here a file read as it was and a text of one part packed just above are treated alike,
    // with the same check.
    auto read = DocumentPackage::read(bytes);
    if (auto* error = std::get_if<PackageError>(&read)) return fail(shownName(path) + ": " + error->message);
    const auto& package = std::get<DocumentPackage>(read);
    return PageInput{pageDocument(bytes, package), documentTitle(package.title())};
}

}  // namespace

int htmlCommand(std::span<char*> args) {
    auto parsed = commandLine(args, knownOptions, "html", usage, "needs exactly one FILE");
    if (const int* done = std::get_if<int>(&parsed)) return *done;
    const auto& options = std::get<ParsedOptions>(parsed);
    const auto output = options.value("output");
    if (!output || output->empty()) return failUsage("html", "needs -o PAGE.html");
    const auto part = partOption(options, "html");
    if (const int* refused = std::get_if<int>(&part)) return *refused;
    // An empty template means a build without one; saying so here spares the user the reading and
    // converting of a long text.
    if (pageTemplate().empty()) return fail("html: " + std::string(noTemplate));

    const std::string& path = options.positional[0];
    const auto form = textFormOf(options, "html");
    if (const int* refused = std::get_if<int>(&form)) return *refused;
    const auto reading = readingOptions(options, "html");
    if (const int* refused = std::get_if<int>(&reading)) return *refused;
    auto input = pageInput(path, std::get<TextOptions>(reading), std::get<TextForm>(form), std::get<std::size_t>(part));
    if (auto* code = std::get_if<int>(&input)) return *code;
    // These names refer into `input` and copy nothing, so `input` must stay alive and unchanged
    // until the page is filled.
    const auto& [document, ownTitle, inParts] = std::get<PageInput>(input);

    const auto layout = inParts ? partsPageTemplate() : pageTemplate();
    std::string page(layout.begin(), layout.end());
    // Only a typed title needs cleanTitle; the document's own has already been turned into glyphs
    // by documentTitle.
    const std::string title = options.value("title") ? cleanTitle(*options.value("title")) : ownTitle;
    // The title alone is escaped here. The other two values go in as pageInput made them, so
    // whatever builds them must leave them fit to stand in HTML.
    if (!fill(page, {{pageTitleMarker, escapedHtml(title)},
                     {pageDocumentMarker, document.document},
                     {pageTextMarker, document.readableHtml}})) {
        return fail("html: the page template carried by this selfdoc is damaged; build selfdoc again");
    }
    if (options.has("fragment")) {
        // The fragment is taken from the filled page, so this must follow fill; an empty result
        // means that the part could not be found.
        page = pageFragment(page);
        if (page.empty())
            return fail("html: the page template carried by this selfdoc is damaged; build selfdoc again");
    }
    const std::vector<std::string> inputs{path};
    // The page is complete in memory before the output is touched, so none of the failures above
    // costs the user an existing PAGE.html.
    if (auto error = writeOutputFile(
            *output, std::span(reinterpret_cast<const std::uint8_t*>(page.data()), page.size()), inputs)) {
        return fail(error->message);
    }
    return exitSuccess;
}

}  // namespace selfdoc
