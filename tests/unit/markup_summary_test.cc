#include <gtest/gtest.h>

#include "authoring/markup_summary.hh"
#include "authoring/markup_tokens.hh"
#include "package/packer.hh"
#include "package_test_support.hh"

namespace selfdoc {
namespace {

using fixtures::bytesOf;

MarkupSummary summaryOf(const fixtures::Bytes& text) {
    // A \x01 stands for a CR inside a line, which the packer would take as a line end.
    auto file = std::get<std::vector<std::uint8_t>>(packDocument(text, {}));
    const std::size_t first = layout::textStart - layout::loadBias;
    for (std::size_t i = first; i < first + text.size() && i < file.size(); ++i) {
        if (file[i] == 0x01) file[i] = '\r';
    }
    return summarizeMarkup(std::get<DocumentPackage>(DocumentPackage::read(file)));
}

TEST(MarkupSummary, CountsWhatTheDrawingWouldTake) {
    const auto summary =
        summaryOf(bytesOf("~1FTitle ~#1 and ~#1 again, ~#2\r\n"
                          "~~#3 is an escaped tilde, ~{#4 shows a brace, ~1G is no colour\r\n"
                          "~=k\"TARGET\" defines, ~=k deletes, ~=q\"0123456789~#5\" stops after ten\r\n"
                          "~/F{status ~#6 ~/Q} ~/S ~/s ~/x ~/{find ~#7} ~/H title ~/X{cmd}\r\n"
                          "a label at the end takes the CR ~#\r\n"
                          "~#0~R~r~/0~/9\r\n"
                          "a lone CR ends the drawing\x01~#8 too\r\n"));
    EXPECT_EQ(summary.labels['1'], 2u);
    EXPECT_EQ(summary.labels['2'], 1u);
    EXPECT_EQ(summary.labels['3'], 0u);
    EXPECT_EQ(summary.labels['4'], 0u);
    EXPECT_EQ(summary.labels['5'], 1u);  // the eleventh target byte on is text again
    EXPECT_EQ(summary.labels['6'], 0u);  // inside a status text
    EXPECT_EQ(summary.labels['7'], 0u);  // inside a search text
    EXPECT_EQ(summary.labels['\r'], 1u);
    EXPECT_EQ(summary.labels['0'], 1u);
    EXPECT_EQ(summary.labels['8'], 0u);
    EXPECT_EQ(summary.hotkeyDefinitions, 2u);
    EXPECT_EQ(summary.hotkeyDeletions, 1u);
    EXPECT_EQ(summary.commands['F'], 1u);
    EXPECT_EQ(summary.commands['Q'], 0u);
    EXPECT_EQ(summary.commands['S'], 1u);
    EXPECT_EQ(summary.commands['s'], 1u);
    EXPECT_EQ(summary.commands['x'], 1u);
    EXPECT_EQ(summary.commands['{'], 1u);
    EXPECT_EQ(summary.commands['H'], 1u);  // not followed by '{': only the space after it is taken
    EXPECT_EQ(summary.commands['X'], 1u);
    EXPECT_EQ(summary.commands['0'], 1u);
    EXPECT_EQ(summary.commands['9'], 1u);
    EXPECT_EQ(summary.colourCodes, 1u);
    EXPECT_TRUE(isCommandLetter('Z'));
    EXPECT_FALSE(isCommandLetter('s'));
    EXPECT_FALSE(isCommandLetter(0));
}

TEST(MarkupSummary, ReadsEveryLineFromItsOwnStart) {
    // An unclosed hotkey target runs into the next line; that line is still drawn from its
    // start, so its label counts. A tilde as the last byte of the text reads nothing after it.
    const auto summary = summaryOf(bytesOf("~=a\"ab\r\n~#1\r\n~"));
    EXPECT_EQ(summary.hotkeyDefinitions, 1u);
    EXPECT_EQ(summary.labels['1'], 1u);
    const auto cut = summaryOf(bytesOf("~/F{never closed"));
    EXPECT_EQ(cut.commands['F'], 1u);
}

}  // namespace
}  // namespace selfdoc
