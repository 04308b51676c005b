// Which plain texts are read as markup: the constructs only an author writes, each in a line
// of the texts people have, and the tildes that no author writes, which keep a text as it is.

#include "text/tilde_reading.hh"

#include <gtest/gtest.h>

#include <string>

#include "text/text_conversion.hh"

namespace selfdoc {
namespace {

TildeSigns signsOf(const std::string& text) {
    return findTildeSigns(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

TEST(TildeReading, MarkupOnlyForWhatAnAuthorWritesAndNothingElse) {
    const struct {
        const char* text;
        const char* what;  // the construct found, or "" for none
        bool markup;
    } table[] = {
        {"upgrade openssl 3.0.11-1~deb12u2 3.0.13-1~deb12u1\n", "", false},  // colour codes are no sign
        {"[ -f ~/.bashrc ] && . ~/.bashrc\n", "", false},
        {"cd ~/Documents; cp ~/Templates/a ~/2024/notes ~/1password\n", "", false},  // ~/D, ~/T; digits in paths
        {"mkdir -p ~/{bin,src}\n", "", false},                                       // a search command? bash
        {"kend=\\E[4~~, rmso=\\E[27m,\n", "", false},
        {"if a ~= b then print(a ~= \"x\") end\n", "", false},  // the key a blank, then '"'
        {"git diff HEAD~1\n", "", false},
        {"~1EWarning~1F\n", "", false},
        {"Chapter one~#1\n", "a label", true},
        {"~=k\"KEYS\" K for the keys\n", "a hotkey definition", true},
        {"~=k\"TARGET IS LONG\"\n", "", false},  // more than 10 bytes: no target
        {"~/H{My title}\n", "a title command", true},
        {"~/F{F1 help} ~/X{dir}\n", "a status command", true},
        {"~/F{no end\n}\n", "", false},  // the brace closes on the same line
        {"Press F1~/1\n", "a label jump", true},
        {"~~#1 is how a label is written\n", "", false},  // an escaped tilde, then "#1"
        {"~\b~#\b#1\b1 in bold\n", "a label", true},      // overstrike read as what it shows
        // A construct among tildes no author writes, as a man page explains the markup: as it is.
        {"~/X{...} runs a command; NAME~ is the old file\n", "a run command", false},
        {"~#1 label ~/.profile\n", "a label", false},
        {"~#1 label HEAD~1\n", "a label", false},
    };
    for (const auto& row : table) {
        const TildeSigns signs = signsOf(row.text);
        EXPECT_EQ(signs.authored ? std::string(signs.authored->what) : "", row.what) << row.text;
        EXPECT_EQ(signs.readAsMarkup(), row.markup) << row.text;
    }
    const TildeSigns manPage = signsOf("FILES\n  ~/.bashrc\n\nSEE ~/X{cmd}\n");
    ASSERT_TRUE(manPage.authored);
    EXPECT_EQ(manPage.authored->line, 4u);
    EXPECT_EQ(manPage.authored->sequence, "~/X{");
    EXPECT_EQ(manPage.strayLine, 2u);
    EXPECT_EQ(tildeNotice(2, manPage),
              "shown as it is: 2 tildes kept, a run command \"~/X{\" on line 4 but a tilde that starts nothing on "
              "line 2; --markup reads them as markup");
}

// As it is, every tilde is written as "~~"; one that a sideways step of 20 would cut in two
// is moved on by a colour code that draws nothing.
TEST(TildeReading, AsItIsEveryTildeDrawsOneAndNoCutReadsAsMarkup) {
    const auto convert = [](const std::string& text, TildeReading reading) {
        TextOptions options;
        options.tildes = reading;
        const auto bytes =
            convertText(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), options).bytes;
        return std::string(bytes.begin(), bytes.end());
    };
    EXPECT_EQ(convert("a ~= b ~/x\n", TildeReading::automatic), "a ~~= b ~~/x\n");
    EXPECT_EQ(convert("a ~= b\n", TildeReading::markup), "a ~= b\n");
    EXPECT_EQ(convert("~#1 ~/D\n", TildeReading::literal), "~~#1 ~~/D\n");
    EXPECT_EQ(convert(std::string(19, 'x') + "~/Q\n", TildeReading::literal), std::string(19, 'x') + "~1F~~/Q\n");
    EXPECT_EQ(convert(std::string(18, 'x') + "~~/Q\n", TildeReading::literal), std::string(18, 'x') + "~~~~/Q\n");
    EXPECT_EQ(convert("\t~\n" + std::string(39, 'x') + "~\n", TildeReading::literal),
              "        ~~\n" + std::string(39, 'x') + "~1F~~\n");
}

}  // namespace
}  // namespace selfdoc
