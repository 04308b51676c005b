// Key translation: from the BIOS key word to the dispatch index and its argument.

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "control/key_translation.hh"
#include "control/main_loop.hh"
#include "viewer_fixture.hh"

namespace selfdoc {
namespace {

// F5 follows every key of the table: a key that translates to nothing lets readKey go on to it.
constexpr std::string_view sentinel = " F5";
constexpr TranslatedKey dropped{DispatchIndex::labelJump, '5'};

struct KeyCase {
    std::string keys;
    int index;
    std::uint8_t argument;
    bool switchesPath = false;
};
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.keys; }

class KeyTranslation : public ViewerTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTranslation, GivesTheDispatchIndex) {
    const KeyCase& c = GetParam();
    Viewer& v = open("one line\n");
    script(c.keys + std::string(sentinel));
    const TranslatedKey key = readKey(v);
    EXPECT_EQ(key.index, c.index);
    EXPECT_EQ(key.argument, c.argument);
    EXPECT_EQ(v.state.outputPath, c.switchesPath ? OutputPath::direct : OutputPath::bios);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTranslation,
    ::testing::Values(
        // The KeyTable by position, shift state ignored.
        KeyCase{"Left", 1, 0}, KeyCase{"Right", 2, 0}, KeyCase{"Home", 3, 0}, KeyCase{"End", 4, 0},
        KeyCase{"Esc", 5, 0}, KeyCase{"PgUp", 6, 0}, KeyCase{"PgDn", 7, 0}, KeyCase{"Down", 8, 0}, KeyCase{"Up", 9, 0},
        KeyCase{"t", 10, 0}, KeyCase{"T", 10, 0}, KeyCase{"C-t", 10, 0}, KeyCase{"A-t", 10, 0}, KeyCase{"f", 11, 0},
        KeyCase{"c", 12, 0}, KeyCase{"n", 13, 0}, KeyCase{"u", 15, 0}, KeyCase{"q", 17, 0}, KeyCase{"Q", 17, 0},
        // Ctrl+S (character 0x13) and Alt+S (character 0) keep scan code 0x1F.
        KeyCase{"C-s", 14, 0}, KeyCase{"A-s", 14, 0},
        // The keypad 8 with NumLock on shares the scan code of Up.
        KeyCase{"0x4838", 9, 0},
        // Function keys give index 0 with the label digit; F10 gives '0'.
        KeyCase{"F1", 0, '1'}, KeyCase{"F9", 0, '9'}, KeyCase{"F10", 0, '0'},
        // The S switch: any key whose character is s or S, even with scan code 0.
        KeyCase{"s", dropped.index, dropped.argument, true}, KeyCase{"S", dropped.index, dropped.argument, true},
        KeyCase{"0x0073", dropped.index, dropped.argument, true}, KeyCase{"s S", dropped.index, dropped.argument},
        // Keys that translate to nothing.
        KeyCase{"0x0041", dropped.index, dropped.argument},  // character A typed with Alt and the keypad
        KeyCase{"0x0000", dropped.index, dropped.argument}, KeyCase{"x", dropped.index, dropped.argument},
        KeyCase{"Enter", dropped.index, dropped.argument}, KeyCase{"Ins", dropped.index, dropped.argument},
        KeyCase{"Del", dropped.index, dropped.argument}, KeyCase{"Tab", dropped.index, dropped.argument},
        KeyCase{"A-k", dropped.index, dropped.argument}),
    [](const ::testing::TestParamInfo<KeyCase>& info) {
        std::string name;
        for (char c : info.param.keys) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST_F(KeyTranslation, HotkeysComeBeforeEveryKeyButAltK) {
    Viewer& v = open("one line\n");
    v.hotkeys.keyChar[3] = 'Q';
    v.hotkeys.keyChar[7] = 'S';
    v.hotkeys.keyChar[9] = 'A';
    // Alt+A (0x1E00) has character 0: no hotkey, and its scan code is not in the KeyTable.
    script("q Q C-q s 0x0041 F3 0x1E00 A-k Esc");
    const TranslatedKey expected[] = {
        {16, 3},   // q
        {16, 3},   // Q
        {17, 0},   // Ctrl+Q, character 0x11: the Q command
        {16, 7},   // s is the hotkey, not the S switch
        {16, 9},   // character A with scan code 0
        {0, '3'},  // F3, character 0: no hotkey
        {5, 0},    // Alt+A dropped, Alt+K shown, then Esc
    };
    for (const TranslatedKey& e : expected) {
        const TranslatedKey key = readKey(v);
        EXPECT_EQ(key.index, e.index);
        EXPECT_EQ(key.argument, e.argument);
    }
    EXPECT_EQ(v.state.outputPath, OutputPath::bios);
}

TEST_F(KeyTranslation, FreeSlotsMatchNoKey) {
    Viewer& v = open("one line\n");
    script("0xFFFF 0x00FF F5");  // character 0xFF, the free slot's mark
    const TranslatedKey key = readKey(v);
    EXPECT_EQ(key.index, 0);
    EXPECT_EQ(key.argument, '5');
}

// The last KeyTable position would give index 18, past the DispatchTable; a file whose image
// holds a scan code there still only reaches the 18 handlers.
TEST_F(KeyTranslation, TheLastKeyTablePositionGivesNoIndex) {
    Viewer& v = open("one line\n");
    v.keyTable[17] = 0x2C;  // Z
    v.keyTable[15] = 0x2D;  // X: index 16, the hotkey jump of slot 0
    script("x z F5");
    const TranslatedKey x = readKey(v);
    EXPECT_EQ(x.index, DispatchIndex::hotkey);
    EXPECT_EQ(x.argument, 0);
    const TranslatedKey key = readKey(v);
    EXPECT_EQ(key.index, 0);
    EXPECT_EQ(key.argument, '5');
}

TEST_F(KeyTranslation, AltKShowsTheSameMessageEachTime) {
    Viewer& v = open("one line\n");
    script("A-k A-k F5");
    EXPECT_EQ(readKey(v).argument, '5');
    const std::string message = "You found it: selfdoc 1.0.0, made in C++.";
    ASSERT_EQ(message.size(), 41u);
    const std::string shown = row(24);
    EXPECT_EQ(shown.substr(0, 41), message);
    EXPECT_EQ(shown[41], '\0') << "the 0 byte after the message is written too";
    for (int c = 0; c <= 41; ++c) EXPECT_EQ(pc->cell(24, c).attribute, 0x70) << c;
    EXPECT_EQ(v.state.hiddenMessageDecoded, 1);
    EXPECT_EQ(pc->cursor(), (CursorPosition{24, 41}));
}

// The key read clears outputHidden for every key but Up before it applies the lock.
TEST_F(KeyTranslation, LockedKeysAreDroppedAfterHiddenTextIsCleared) {
    Viewer& v = open(lines(60));
    v.state.keysLocked = 1;
    script("PgDn Up Q Down F1 Esc");
    v.state.outputHidden = 0xFF;
    EXPECT_EQ(readAndDispatchKey(v), Next::keyRead);  // PgDn
    EXPECT_EQ(v.state.outputHidden, 0);
    v.state.outputHidden = 0xFF;
    EXPECT_EQ(readAndDispatchKey(v), Next::keyRead);  // Up
    EXPECT_EQ(v.state.outputHidden, 0xFF);
    EXPECT_EQ(readAndDispatchKey(v), Next::keyRead);  // Q
    EXPECT_EQ(readAndDispatchKey(v), Next::keyRead);  // Down
    EXPECT_EQ(v.state.topLine, 0);
    EXPECT_EQ(v.state.outputHidden, 0);
    EXPECT_EQ(readAndDispatchKey(v), Next::fullRedisplay);  // F1, no label 1: the view stays
    EXPECT_EQ(readAndDispatchKey(v), Next::programEnded);   // Esc
    EXPECT_EQ(pc->exitCode(), 0);
}

}  // namespace
}  // namespace selfdoc
