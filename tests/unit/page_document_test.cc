// The document as `selfdoc html` puts it in its page: the text as it reads, and the edits that
// give the file back from it, whatever the markup, and nothing but an empty answer from
// edits that do not fit.

#include "cli/page_document.hh"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/packer.hh"
#include "text/text_out.hh"

namespace selfdoc {
namespace {

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> packed(std::string_view text) {
    auto file = packDocument(bytes(text), bytes("Title"));
    EXPECT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(file));
    return std::get<std::vector<std::uint8_t>>(file);
}

// The base64 digits back to bytes, for the test alone.
std::vector<std::uint8_t> unbase64(std::string_view digits) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<std::uint8_t> out;
    std::uint32_t group = 0;
    int bits = 0;
    for (char c : digits) {
        if (c == '=') break;
        group = group << 6 | static_cast<std::uint32_t>(alphabet.find(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(group >> bits & 0xFF));
        }
    }
    return out;
}

TEST(PageDocument, EditsGiveTheFileBackFromTheTextAsItReads) {
    const std::string cases[] = {
        "plain\r\nlines\r\n",
        "~1FBlue~07 ~~ ~{ ~=a\"Target\"x ~=b~/F{note}~/X{dir}~#1~R~r\r\n",
        std::string("NUL\0inside\r\nCR\rmid line\r\n", 26),
        "tab\tand\fform feed \x01\x7f\xb3\xdb box\r\n",
        "~\r\n~1\r\n~=\r\n",
        "& < > \" ' @SELFDOC_TEXT@\r\n",
    };
    // Plain lines around the case, so that edits take less room than the file and are used.
    std::string plain;
    for (int i = 0; i < 40; ++i) plain += "a plain line of the text\r\n";
    for (const std::string& markup : cases) {
        const std::string text = plain + markup + plain;
        const std::vector<std::uint8_t> file = packed(text);
        auto read = DocumentPackage::read(file);
        ASSERT_TRUE(std::holds_alternative<DocumentPackage>(read)) << text;
        const PageDocument page = pageDocument(file, std::get<DocumentPackage>(read));
        ASSERT_FALSE(page.document.empty());
        ASSERT_EQ(page.document[0], pageEditsMark) << "no edits for " << text;
        const std::string readable = readableText(std::get<DocumentPackage>(read).text());
        EXPECT_EQ(applyPageEdits(unbase64(page.document.substr(1)), readable), file) << text;
        EXPECT_EQ(page.readableHtml, escapedHtml(readable));
    }
}

TEST(PageDocument, EditsThatDoNotFitTheTextGiveNothing) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "a plain line of the text\r\n";
    const std::vector<std::uint8_t> file = packed(text);
    auto read = DocumentPackage::read(file);
    ASSERT_TRUE(std::holds_alternative<DocumentPackage>(read));
    const PageDocument page = pageDocument(file, std::get<DocumentPackage>(read));
    const std::vector<std::uint8_t> edits = unbase64(page.document.substr(1));
    const std::string readable = readableText(std::get<DocumentPackage>(read).text());
    EXPECT_TRUE(applyPageEdits(edits, readable + "changed").empty());
    EXPECT_TRUE(applyPageEdits(edits, readable.substr(1)).empty());
    for (std::size_t cut = 0; cut < edits.size(); ++cut) {
        const auto out = applyPageEdits(std::span(edits).first(cut), readable);
        EXPECT_NE(out, file) << "edits cut at " << cut;
    }
    EXPECT_TRUE(applyPageEdits(bytes("\xff\xff\xff\xff\xff\xff"), readable).empty());
}

}  // namespace
}  // namespace selfdoc
