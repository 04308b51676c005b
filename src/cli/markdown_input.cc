/*
 * Turns the text form options of a command line into a TextForm, decides from it and the path
 * whether a text is Markdown, and converts such a text into a document ready to pack. textFormOf
 * passes each option given to setTextForm, then checks them together; the finished form steers
 * readsAsMarkdown and writtenMarkdown. A bad option ends as an exit code, a refused conversion as
 * an empty result once its reasons are reported.
 */
#include "cli/markdown_input.hh"

#include <charconv>

#include "cli/commands.hh"
#include "codepage/cp437.hh"
#include "host/console.hh"
#include "markdown/markdown_document.hh"
#include "text/text_package.hh"

namespace selfdoc {
namespace {

// The whole text has to be digits: for "78x" from_chars stops before the x, so end falls short and
// the number is refused. Empty text, a sign and a value too large for unsigned are refused too.
// Both bounds are allowed values.
std::optional<unsigned> numberIn(std::string_view text, unsigned low, unsigned high) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

// The longest slide a slide show takes: an hour.
constexpr unsigned longestSlide = 3600;

}  // namespace

std::optional<std::string> setTextForm(TextForm& form, std::string_view option, std::string_view value) {
    if (option == "from") {
        if (value == "markdown" || value == "md") {
            form.from = TextFrom::markdown;
        } else if (value == "text") {
            form.from = TextFrom::text;
        } else {
            return "--from takes markdown or text, not '" + shownName(value) + "'";
        }
    } else if (option == "wrap") {
        const auto width = numberIn(value, minimumWrap, maximumWrap);
        if (!width) {
            return "--wrap takes a number of columns from " + std::to_string(minimumWrap) + " to " +
                   std::to_string(maximumWrap) + ", not '" + shownName(value) + "'";
        }
        // Kept in both places, because whether the text is Markdown is decided later, from its
        // path and --from.
        form.markdown.wrap = *width;
        form.plainWrap = *width;
    } else if (option == "slides") {
        form.markdown.slides = true;
    } else if (option == "auto") {
        const auto seconds = numberIn(value, 1, longestSlide);
        if (!seconds) {
            return "--auto takes the seconds a slide shows, from 1 to " + std::to_string(longestSlide) + ", not '" +
                   shownName(value) + "'";
        }
        form.markdown.autoSeconds = *seconds;
    }
    return std::nullopt;
}

std::variant<TextForm, int> textFormOf(const ParsedOptions& options, std::string_view command) {
    TextForm form;
    // Goes in the order of the table, so with two bad values the one reported is the first in the
    // table, not on the command line.
    for (const KnownOption& option : textFormOptions) {
        if (!options.has(option.name)) continue;
        const auto value = options.value(option.name);
        if (auto problem = setTextForm(form, option.name, value.value_or(""))) return failUsage(command, *problem);
    }
    if (form.markdown.autoSeconds && !form.markdown.slides) return failUsage(command, "--auto works with --slides");
    return form;
}

bool readsAsMarkdown(const std::string& path, const TextForm& form) {
    // An explicit --from text wins over a name ending in .md, since the name counts only while
    // from is still TextFrom::name.
    return form.from == TextFrom::markdown || (form.from == TextFrom::name && hasMarkdownName(path));
}

std::optional<WrittenMarkdown> writtenMarkdown(std::span<const std::uint8_t> markdown, const std::string& where,
                                               const TextOptions& options, const TextForm& form,
                                               std::string* afterwards) {
    MarkdownOptions settings = form.markdown;
    settings.text = options;
    // cmark-gfm reads UTF-8: a text read as code page 437 is given to it in UTF-8.
    std::string utf8;
    if (options.input == TextInput::cp437) {
        for (const std::uint8_t byte : markdown) {
            if (byte < 0x80) {
                // ASCII bytes are the same in UTF-8; a higher one grows, as 0x82 (é) becomes C3
                // A9.
                utf8 += static_cast<char>(byte);
            } else {
                appendUtf8(utf8, cp437ToUnicode(byte));
            }
        }
        // The span now points into utf8, which is declared outside this block so that it outlives
        // the conversion below.
        markdown = {reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()};
        // Left at cp437, the new UTF-8 bytes would be taken for code page 437 again. Only this
        // copy changes; options still says how the caller's text was read.
        settings.text.input = TextInput::automatic;
    }
    MarkdownDocument document = writeMarkdownDocument(markdown, settings);
    std::string notices;
    const auto refusal = reportConversion(shownName(where), document.conversion, options, notices);
    // Comes before the refusal is acted on, so the notices are passed on in either case.
    sayNotices(afterwards, notices);
    if (refusal) {
        (void)fail(*refusal);
        return std::nullopt;
    }
    WrittenMarkdown written{std::move(document.text), std::move(document.title), options};
    // Packed as it was written: code page 437, its markup the writer's own.
    written.packing.input = TextInput::cp437;
    written.packing.markup = true;
    written.packing.tildes = TildeReading::markup;
    written.packing.tabWidth = 0;
    return written;
}

}  // namespace selfdoc
