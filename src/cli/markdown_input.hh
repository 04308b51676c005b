#pragma once
// What every command that takes a text does with a Markdown text: read it by its name (".md",
// ".markdown") or as --from says, and write it as a document (src/markdown) before packing,
// with the options --wrap, --slides and --auto.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "markdown/markdown_options.hh"
#include "program/option_parser.hh"
#include "text/text_conversion.hh"

namespace selfdoc {

enum class TextFrom { name, text, markdown };

struct TextForm {
    TextFrom from = TextFrom::name;
    MarkdownOptions markdown;
    // --wrap N given: a plain text's lines are folded at N columns too (0: not given).
    unsigned plainWrap = 0;
};

// The options, for the commands whose options are listed.
inline constexpr std::array textFormOptions = {
    KnownOption{"from", 0, true},
    KnownOption{"wrap", 0, true},
    KnownOption{"slides", 0, false},
    KnownOption{"auto", 0, true},
};

// A command's own options with them.
template <std::size_t N>
constexpr std::array<KnownOption, N + textFormOptions.size()> withTextFormOptions(
    const std::array<KnownOption, N>& own) {
    std::array<KnownOption, N + textFormOptions.size()> all{};
    for (std::size_t i = 0; i < N; ++i) all[i] = own[i];
    for (std::size_t i = 0; i < textFormOptions.size(); ++i) all[N + i] = textFormOptions[i];
    return all;
}

// The help lines that tell them, a string literal to join a command's usage text.
#define SELFDOC_TEXT_FORM_HELP                                                             \
    "  --from markdown   read the text as Markdown (a name ending in .md or .markdown\n"   \
    "                    does without it); --from text takes it as a plain text\n"         \
    "  --wrap N          Markdown: wrap paragraphs at N columns (default 78); a text\n"    \
    "                    shown as it is: fold each line at N columns, at a blank\n"        \
    "  --slides          Markdown: each --- or top-level heading starts a page, a slide\n" \
    "  --auto N          with --slides: a slide show, scrolling by itself, N seconds a\n"  \
    "                    slide (the viewer's automatic scrolling, 8 ticks a line)\n"

// Sets one of them from its value ("" for --slides); a message naming the fault otherwise.
std::optional<std::string> setTextForm(TextForm& form, std::string_view option, std::string_view value);

// The form the parsed options ask for, or the exit code once a bad one is refused.
std::variant<TextForm, int> textFormOf(const ParsedOptions& options, std::string_view command);

// Whether the text at `path` is read as Markdown.
bool readsAsMarkdown(const std::string& path, const TextForm& form);

// A Markdown text written as a document, ready to pack: the code page 437 text and the
// options that pack it as it is, and the title from its first heading (empty without one).
struct WrittenMarkdown {
    std::vector<std::uint8_t> text;
    std::vector<std::uint8_t> title;
    TextOptions packing;
};

// Nothing once every character refused is said; what conversion changed is said at once or
// added to `afterwards`.
std::optional<WrittenMarkdown> writtenMarkdown(std::span<const std::uint8_t> markdown, const std::string& where,
                                               const TextOptions& options, const TextForm& form,
                                               std::string* afterwards);

}  // namespace selfdoc
