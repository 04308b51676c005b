// A Markdown text written as a document: what each construct gives as the lines read, the
// colours it is drawn in, the chapters and their keys, slides.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "authoring/document_check.hh"
#include "markdown/chapter_keys.hh"
#include "markdown/markdown_document.hh"
#include "markdown/slides.hh"
#include "package/document_package.hh"
#include "package/packer.hh"
#include "text/text_out.hh"

namespace selfdoc {
namespace {

MarkdownDocument written(const std::string& markdown, MarkdownOptions options = {}) {
    options.text.transliterate = true;
    return writeMarkdownDocument({reinterpret_cast<const std::uint8_t*>(markdown.data()), markdown.size()}, options);
}

// The document as it reads, in UTF-8, lines ended by LF.
std::string reads(const std::string& markdown, MarkdownOptions options = {}) {
    const MarkdownDocument document = written(markdown, options);
    std::string stored;
    for (const std::uint8_t byte : document.text) {
        if (byte == '\n') stored += '\r';
        stored += static_cast<char>(byte);
    }
    return readableText({reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size()});
}

std::string markup(const std::string& markdown) {
    const MarkdownDocument document = written(markdown);
    return {document.text.begin(), document.text.end()};
}

TEST(MarkdownDocument, EachConstructReadsAsItShows) {
    struct Case {
        std::string markdown;
        std::string reads;
    };
    const std::string longWord(100, 'w');
    const std::vector<Case> cases = {
        {"Plain *emphasis* **strong** `code` ~~struck~~.", " Plain emphasis strong code struck.\n"},
        // The text's own tildes are text, never markup.
        {"a ~1E b ~~~ c ~/Q d ~#1", " a ~1E b ~~~ c ~/Q d ~#1\n"},
        {"one\ntwo  \nthree", " one two\n three\n"},
        {"- a\n- b\n  - c\n    - d\n", " \u2022 a\n \u2022 b\n   \u2219 c\n     \u25a0 d\n"},
        {"9. nine\n10. ten\n", "  9. nine\n 10. ten\n"},
        {"- [x] done\n- [ ] open\n", " \u2022 [x] done\n \u2022 [ ] open\n"},
        {"> quoted\n>\n> > inner\n", " \u2502 quoted\n \u2502\n \u2502 \u2502 inner\n"},
        {"```\nif (a) {\n\tb;\n}\n```\n", "   if (a) {\n           b;\n   }\n"},
        {"[text](https://example.org) and <https://auto.example>",
         " text[1] and https://auto.example\n\n [1] https://example.org\n\n"},
        {"![a picture](p.png)", " [a picture]\n"},
        {"<div align=\"center\"><b>Bold</b> &amp; <i>more</i></div>\n", " Bold & more\n"},
        {"x<br>y <span>z</span>", " x\n y z\n"},
        {"---", " " +
                    [] {
                        std::string rule;
                        for (int i = 0; i < 78; ++i) rule += "\u2500";
                        return rule;
                    }() +
                    "\n"},
        {longWord, " " + longWord.substr(0, 78) + "\n " + longWord.substr(78) + "\n"},
        {"| L | C | R |\n|:--|:-:|--:|\n| a | b | c |\n| long | x | 12 |\n",
         " \u250c\u2500\u2500\u2500\u2500\u2500\u2500\u252c\u2500\u2500\u2500\u252c\u2500\u2500\u2500\u2500\u2510\n"
         " \u2502 L    \u2502 C \u2502  R \u2502\n"
         " \u255e\u2550\u2550\u2550\u2550\u2550\u2550\u256a\u2550\u2550\u2550\u256a\u2550\u2550\u2550\u2550\u2561\n"
         " \u2502 a    \u2502 b \u2502  c \u2502\n"
         " \u2502 long \u2502 x \u2502 12 \u2502\n"
         " \u2514\u2500\u2500\u2500\u2500\u2500\u2500\u2534\u2500\u2500\u2500\u2534\u2500\u2500\u2500\u2500\u2518\n"},
        // Characters code page 437 lacks go through the one conversion.
        {"caf\u00e9 \u2014 \u041c\u043e\u0441\u043a\u0432\u0430", " caf\u00e9 -- Moskva\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(reads(c.markdown), c.reads) << c.markdown;
}

TEST(MarkdownDocument, ParagraphsWrapAtTheWidthAskedFor) {
    const std::string words = "aaa bbb ccc ddd eee fff ggg hhh iii jjj kkk";
    MarkdownOptions narrow;
    narrow.wrap = 24;
    EXPECT_EQ(reads(words, narrow), " aaa bbb ccc ddd eee fff\n ggg hhh iii jjj kkk\n");
    EXPECT_EQ(reads("- " + words, narrow), " \u2022 aaa bbb ccc ddd eee\n   fff ggg hhh iii jjj\n   kkk\n");
}

TEST(MarkdownDocument, AWideTableIsFittedAndItsCellsWrapped) {
    const std::string cell(60, 'x');
    const std::string table = "| a | b |\n|---|---|\n| " + cell + " | " + cell + " |\n| c | d |\n";
    const std::string text = reads(table);
    std::size_t widest = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        std::size_t cells = 0;
        for (std::size_t i = at; i < end; ++i) cells += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        widest = std::max(widest, cells);
        at = end + 1;
    }
    EXPECT_LE(widest, 79u) << text;
    EXPECT_NE(text.find("\u251c"), std::string::npos) << "rows that wrap are ruled apart:\n" << text;
}

TEST(MarkdownDocument, StylesHaveTheirColours) {
    EXPECT_NE(markup("**b**").find("~1Eb"), std::string::npos);
    EXPECT_NE(markup("*i*").find("~1Bi"), std::string::npos);
    EXPECT_NE(markup("`c`").find("~1Ac"), std::string::npos);
    EXPECT_NE(markup("~~s~~").find("~18s"), std::string::npos);
    EXPECT_NE(markup("x\n\n```\ncode\n```\n").find("~1A   code"), std::string::npos);
}

TEST(MarkdownDocument, ChaptersTakeFunctionKeysThenLetters) {
    std::string text = "# Title\n\nIntro.\n";
    for (int i = 1; i <= 13; ++i) text += "\n## Part " + std::to_string(i) + "\n\nText.\n";
    text += "\n## Final words\n\n### Detail\n\n#### Too deep for the contents\n";
    const std::string shown = reads(text);
    EXPECT_NE(shown.find(" Part 1 \u00b7"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" F1\n"), std::string::npos);
    EXPECT_NE(shown.find(" F10\n"), std::string::npos);
    // Letters by the heading's words where they are free, never the viewer's own keys.
    EXPECT_NE(shown.find("Part 11 \u00b7"), std::string::npos);
    EXPECT_NE(shown.find("   P\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Final words \u00b7"), std::string::npos);
    EXPECT_NE(shown.find("   W\n"), std::string::npos);
    EXPECT_NE(shown.find("   Detail \u00b7"), std::string::npos) << "the second level, indented";
    EXPECT_EQ(shown.find("Too deep \u00b7"), std::string::npos);
    const auto title = written(text).title;
    EXPECT_EQ(std::string(title.begin(), title.end()), "Title");
}

TEST(MarkdownDocument, SlidesFillWholePages) {
    MarkdownOptions slides;
    slides.slides = true;
    const std::string deck = "# One\n\ntext\n\n---\n\nsecond\n\n# Three\n\n---\n\n---\n\nlast\n";
    const MarkdownDocument document = written(deck, slides);
    const auto lines = std::count(document.text.begin(), document.text.end(), '\n');
    EXPECT_EQ(lines, 4 * 23);
    slides.autoSeconds = 10;
    const MarkdownDocument show = written(deck, slides);
    const std::string text(show.text.begin(), show.text.end());
    EXPECT_TRUE(text.starts_with("~/S"));
    EXPECT_NE(text.find("~/Z"), std::string::npos);
    EXPECT_EQ(slideShowLines(10), 23u);  // 10 s at 8 ticks a line
    EXPECT_EQ(slideShowLines(5), 11u);
    // A slide's link addresses stay on it.
    const std::string linked =
        reads("See [a](https://a.example).\n\n---\n\nTwo\n", MarkdownOptions{78, true, {}, {}, {}});
    EXPECT_LT(linked.find("[1] https://a.example"), linked.find("Two"));
}

// The text's own markup, at every byte of a sideways step and inside chapters whose keys jump:
// what check finds in the document written of it (anything but notes) is a cut that made it
// markup.
TEST(MarkdownDocument, NoSidewaysStepOrJumpTurnsTheTextIntoMarkup) {
    std::string text = "# Tildes\n\n## In code\n\n```\n";
    for (int k = 0; k < 45; ++k) text += std::string(static_cast<std::size_t>(k), 'x') + "~/X{ls}~~/Q\n";
    text += "```\n\n## In text\n\n";
    for (int k = 0; k < 45; ++k) text += std::string(static_cast<std::size_t>(k), 'y') + " ~/X{ls} ~=q\"T\" ~#1\n\n";
    const MarkdownDocument document = written(text);
    auto packed = packDocument(withCrLfLineEnds(document.text), document.title);
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(packed));
    auto package = DocumentPackage::read(std::get<std::vector<std::uint8_t>>(packed));
    ASSERT_TRUE(std::holds_alternative<DocumentPackage>(package));
    for (const Finding& finding : checkDocument(std::get<DocumentPackage>(package)).findings) {
        EXPECT_EQ(finding.level, FindingLevel::note) << finding.line << ":" << finding.column << " " << finding.message;
    }
}

// Where the colour codes of a line of markup stand, as the drawing reads them.
std::vector<std::size_t> colourCodesOf(std::string_view line) {
    const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    std::vector<std::size_t> at;
    for (std::size_t p = 0; p < line.size();) {
        if (line[p] != '~' || p + 1 >= line.size()) {
            ++p;
        } else if (line[p + 1] == '~') {
            p += 2;
        } else if (p + 2 < line.size() && hex(line[p + 1]) && hex(line[p + 2])) {
            at.push_back(p);
            p += 3;
        } else {
            ++p;
        }
    }
    return at;
}

// A colour code that a sideways step cut would show its digits: a code that would stand across
// a step moves over the blank beside it where only the blank's background shows. Styled words
// at every column: of two codes in twenty that would stand across a step, one moves (a code
// with a single blank before it can move one byte, not two).
TEST(MarkdownDocument, NoSidewaysStepCutsAColourCode) {
    std::string text;
    for (int k = 0; k < 60; ++k) {
        text += std::string(static_cast<std::size_t>(k % 25), 'a') + " *emphasis* and **strong** with `code` ~~gone~~ ";
    }
    const std::string markup = [&] {
        const MarkdownDocument document = written(text);
        return std::string(document.text.begin(), document.text.end());
    }();
    std::size_t codes = 0, across = 0;
    for (std::size_t start = 0; start < markup.size();) {
        const std::size_t end = markup.find('\n', start);
        for (const std::size_t p : colourCodesOf(std::string_view(markup.data() + start, end - start))) {
            ++codes;
            across += p / 20 != (p + 2) / 20 ? 1 : 0;
        }
        start = end + 1;
    }
    EXPECT_GT(codes, 300u);
    EXPECT_LE(across * 20, codes) << across << " of " << codes << " colour codes stand across a step";
}

TEST(MarkdownDocument, ANestingTooDeepToDrawIsWrittenAsItsWords) {
    std::string text;
    for (int depth = 0; depth < 60; ++depth) text += std::string(static_cast<std::size_t>(2 * depth), ' ') + "- item\n";
    const std::string shown = reads(text);
    EXPECT_NE(shown.find("item item item"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("itemitem"), std::string::npos) << shown;
}

TEST(MarkdownDocument, NamesThatSayMarkdown) {
    EXPECT_TRUE(hasMarkdownName("README.md"));
    EXPECT_TRUE(hasMarkdownName("docs/Guide.MarkDown"));
    EXPECT_TRUE(hasMarkdownName("/usr/share/doc/x/README.md.gz"));
    EXPECT_FALSE(hasMarkdownName("notes.txt"));
    EXPECT_FALSE(hasMarkdownName("notes.gz"));
    EXPECT_FALSE(hasMarkdownName("md"));
}

}  // namespace
}  // namespace selfdoc
