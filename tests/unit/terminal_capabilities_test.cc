/*
 * Checks how a terminfo entry decides whether a terminal can place the cursor, and which terminal
 * names are refused. entry() builds compiled entries byte by byte: the first test passes them
 * straight to the parser, while the fixture writes two of them into a directory of its own, points
 * TERMINFO there and lets the lookup by name find them. SetUp saves the old TERMINFO value and
 * TearDown puts it back, so later tests in the process see the setting they started with.
 */
#include "terminal/terminal_capabilities.hh"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace selfdoc {
namespace {

// A compiled terminfo entry in the legacy format with `strings` string capabilities, of
// which only `cursorAddress` (index 10) may be set.
std::vector<unsigned char> entry(std::size_t strings, std::int16_t cursorAddress, std::uint16_t magic = 0432) {
    const std::string names = "test|a test terminal";
    std::vector<unsigned char> bytes;
    // Writes 16 bits, low byte first: 0432 (0x11A) becomes 1A 01, and -1, an absent capability,
    // becomes FF FF.
    auto put = [&bytes](int value) {
        bytes.push_back(static_cast<unsigned char>(value & 0xFF));
        bytes.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
    };
    const std::string table = "\x1B[%i%p1%d;%p2%dH";
    put(magic);
    put(static_cast<int>(names.size() + 1));
    put(1);  // one boolean
    put(1);  // one number
    put(static_cast<int>(strings));
    put(static_cast<int>(table.size() + 1));
    bytes.insert(bytes.end(), names.begin(), names.end());
    bytes.push_back(0);
    bytes.push_back(1);                        // the boolean
    // The 12 header bytes, 21 name bytes and one boolean make 34, so this name needs no pad; a
    // name one letter longer would.
    if (bytes.size() % 2) bytes.push_back(0);  // numbers start on an even byte
    // Under magic 01036 a number takes 32 bits, written here as two 16-bit words.
    for (std::size_t k = 0; k < (magic == 01036 ? 2u : 1u); ++k) put(80);
    // With 10 strings the indexes end at 9, so cursorAddress is not written at all.
    for (std::size_t k = 0; k < strings; ++k) put(k == 10 ? cursorAddress : -1);
    bytes.insert(bytes.end(), table.begin(), table.end());
    bytes.push_back(0);
    return bytes;
}

TEST(TerminfoEntry, CursorAddressingFromTheStringTable) {
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        // nullopt means the bytes do not parse; false means they parse but give no usable cursor
        // addressing.
        std::optional<bool> expected;
    };
    std::vector<unsigned char> truncated = entry(20, 0);
    // The header still promises the full string table, whose last five bytes are now gone.
    truncated.resize(truncated.size() - 5);
    std::vector<unsigned char> badMagic = entry(20, 0, 0x1234);
    const Case cases[] = {
        {"cup set", entry(20, 0), true},
        {"cup set, 32-bit numbers", entry(20, 0, 01036), true},
        {"cup absent", entry(20, -1), false},
        {"cup cancelled", entry(20, -2), false},
        {"too few strings for cup", entry(10, 0), false},
        {"cup beyond the table", entry(20, 500), false},
        {"entry cut short", truncated, std::nullopt},
        {"not an entry", badMagic, std::nullopt},
        {"empty", {}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(terminfoHasCursorAddressing(c.bytes), c.expected) << c.what;
}

class TerminalRefusal : public testing::Test {
protected:
    void SetUp() override {
        directory_ = std::filesystem::temp_directory_path() / ("selfdoc-terminfo-" + std::to_string(getpid()));
        std::filesystem::create_directories(directory_ / "n");
        // 0x61 is 'a', the first letter of "addressable".
        std::filesystem::create_directories(directory_ / "61");
        write(directory_ / "n" / "nocup", entry(20, -1));
        write(directory_ / "61" / "addressable", entry(20, 0));
        const char* old = getenv("TERMINFO");
        // Copied, because the setenv below may invalidate the pointer that getenv returned.
        if (old) saved_ = old;
        setenv("TERMINFO", directory_.c_str(), 1);
    }
    void TearDown() override {
        if (saved_) {
            setenv("TERMINFO", saved_->c_str(), 1);
        } else {
            unsetenv("TERMINFO");
        }
        std::filesystem::remove_all(directory_);
    }
    static void write(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a test reads it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path directory_;
    std::optional<std::string> saved_;
};

TEST_F(TerminalRefusal, DumbAndEntriesWithoutCursorAddressingAreRefused) {
    EXPECT_NE(terminalRefusal("dumb"), std::nullopt);
    const std::optional<std::string> refusal = terminalRefusal("nocup");
    ASSERT_NE(refusal, std::nullopt);
    EXPECT_NE(refusal->find("TERM=nocup"), std::string::npos) << *refusal;
    EXPECT_NE(refusal->find("cannot place the cursor"), std::string::npos) << *refusal;
    // Found under the hexadecimal directory name that some systems use.
    EXPECT_EQ(terminalRefusal("addressable"), std::nullopt);
}

TEST_F(TerminalRefusal, UnknownOrUnsafeNamesAreNotRefused) {
    for (const char* term : {"", "no-such-terminal", "../n/nocup", "n/nocup", ".nocup"}) {
        EXPECT_EQ(terminalRefusal(term), std::nullopt) << term;
    }
}

}  // namespace
}  // namespace selfdoc
