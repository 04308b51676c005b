/*
 * Packs texts and titles in memory and compares the bytes with sizes, MZ fields and line tables
 * worked out beforehand, then gives many of the files to the reader to see that it accepts them. A
 * load address is the file offset plus 0xC0: the text starts at address 0x19FD, so at offset
 * 0x193D. Line ends become CR LF before sizes are counted, so the stored text can be longer than
 * the input. The packer answers with either bytes or an error, and the two helpers turn that into
 * a value the tests can compare.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <variant>

#include "package/document_package.hh"
#include "package/packer.hh"
#include "package_test_support.hh"

namespace selfdoc {
namespace {

using fixtures::Bytes;
using fixtures::bytesOf;
using fixtures::syntheticText;
using fixtures::wordAt;

// ADD_FAILURE records the failure and goes on, which a function that returns a value needs, since
// the ASSERT macros return void. The caller then gets an empty file, so a check of its size or a
// read of it fails next.
Bytes pack(const Bytes& text, const Bytes& title = {}) {
    auto packed = packDocument(text, title);
    if (auto* error = std::get_if<PackageError>(&packed)) ADD_FAILURE() << error->message;
    return std::get_if<Bytes>(&packed) ? std::get<Bytes>(packed) : Bytes{};
}

// When packing succeeds, the word "accepted" stands in for the message, so a missing refusal shows
// up as a plain string mismatch.
std::string refusal(const Bytes& text, const Bytes& title = {}) {
    auto packed = packDocument(text, title);
    return std::holds_alternative<PackageError>(packed) ? std::get<PackageError>(packed).message : "accepted";
}

// One document size with the results it must give. The file size is 6461 + textBytes + 2 * (lines
// + 1): for Manual, 6461 + 27284 + 1200 = 34945.
struct WorkedValues {
    const char* name;
    std::size_t textBytes, lines;
    std::size_t fileSize;
    // Derived from the file size. For Manual, 34945 bytes are 68 full pages of 512 and 129 bytes
    // more, so lastPage is 129 and pages 69. The image without its 64-byte header takes 2181
    // paragraphs of 16 bytes; 4080 less 2181 gives minExtra 1899, or 0x076B. The line table
    // follows the text: 0x19FD + 27284 = 0x8491.
    std::uint16_t lastPage, pages, minExtra, lineTableAddress;
};

// Without this, GoogleTest would print the struct as raw bytes in test listings and failures.
void PrintTo(const WorkedValues& values, std::ostream* out) { *out << values.name; }

class PackerWorkedValues : public ::testing::TestWithParam<WorkedValues> {};

TEST_P(PackerWorkedValues, GivesTheSizesAndMzFieldsOfTheLayout) {
    const WorkedValues& want = GetParam();
    const Bytes text = syntheticText(want.textBytes, want.lines);
    // Guards the generator: the expected values hold for exactly this many bytes, and the text
    // must already have CR LF ends so that packing adds none.
    ASSERT_EQ(text.size(), want.textBytes);
    const Bytes file = pack(text);
    ASSERT_EQ(file.size(), want.fileSize);
    EXPECT_EQ(wordAt(file, 0x02), want.lastPage);
    EXPECT_EQ(wordAt(file, 0x04), want.pages);
    EXPECT_EQ(wordAt(file, 0x0A), want.minExtra);
    EXPECT_EQ(wordAt(file, 0x13AC), want.textBytes);
    // One entry more than lines, as the end of the text has its own. The empty document therefore
    // still has one.
    EXPECT_EQ(wordAt(file, 0x13AE), want.lines + 1);
    EXPECT_EQ(wordAt(file, 0x13B0), want.lineTableAddress);
    // The LineTable: entry 0 the text start, entry k after the k-th LF, the last the end.
    const std::size_t table = want.lineTableAddress - 0xC0u;
    // For the empty document this entry is both start and end of the text.
    EXPECT_EQ(wordAt(file, table), 0x19FD);
    std::size_t entry = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            // The entry number moves on inside the checked expression, which the macro evaluates
            // once; the message then subtracts 1 to name the entry just compared.
            EXPECT_EQ(wordAt(file, table + 2 * entry++), 0x19FD + i + 1) << "entry " << entry - 1;
        }
    }
    // The table must be the last thing in the file, with no bytes after it and no entry left
    // unchecked.
    EXPECT_EQ(table + 2 * entry, file.size());
    EXPECT_TRUE(std::holds_alternative<DocumentPackage>(DocumentPackage::read(file)));
}

// The lambda makes the names part of the test names, so they must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Layout, PackerWorkedValues,
                         ::testing::Values(WorkedValues{"Catalog", 30671, 787, 38708, 308, 76, 0x0680, 0x91CC},
                                           WorkedValues{"Manual", 27284, 599, 34945, 129, 69, 0x076B, 0x8491},
                                           WorkedValues{"Empty", 0, 0, 6463, 319, 13, 0x0E60, 0x19FD},
                                           // The largest file fills the segment to its last byte.
                                           WorkedValues{"Largest", 58879, 1, 65344, 320, 128, 0x0000, 0xFFFC}),
                         [](const auto& info) { return info.param.name; });

TEST(Packer, RefusesOneByteMoreThanTheSegmentHolds) {
    // The need is the text plus two bytes for each line table entry: 58880 + 2 * 2 = 58884, one
    // over the limit. In the next case 501 entries take 1002 bytes, so many short lines can be
    // refused with a smaller text.
    EXPECT_EQ(refusal(syntheticText(58880, 1)), "58880 bytes of text and 1 line need 58884 bytes; at most 58883 fit");
    EXPECT_EQ(refusal(syntheticText(58000, 500)),
              "58000 bytes of text and 500 lines need 59002 bytes; at most 58883 fit");
    // Far more than 16 bits can count is refused the same way, not wrapped.
    EXPECT_EQ(refusal(Bytes(70000, 'x')), "70002 bytes of text and 1 line need 70006 bytes; at most 58883 fit");
}

TEST(Packer, EndsEveryLineWithCrLf) {
    struct Case {
        const char* input;
        const char* stored;
    };
    const Case cases[] = {
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"a\nb", "a\r\nb\r\n"},                    // the last line gets its end
        {"\n\n", "\r\n\r\n"},                      // empty lines stay lines
        {"a\rb\r", "a\r\nb\r\n"},                  // CR alone ends a line, as on old Macintoshes
        {"a\rb\nc\r\nd", "a\r\nb\r\nc\r\nd\r\n"},  // a mix: each end is one line end
        {"a\r", "a\r\n"},
        {"", ""},
        {"\r\r\n", "\r\n\r\n"},  // an empty line, then CR LF
        {"\n\r", "\r\n\r\n"},    // LF CR is two line ends, not one
    };
    for (const Case& c : cases) {
        // The conversion is checked alone first, then again through a packed and reread file, so a
        // failure shows which of the two steps went wrong.
        EXPECT_EQ(withCrLfLineEnds(bytesOf(c.input)), bytesOf(c.stored)) << c.input;
        const Bytes file = pack(bytesOf(c.input));
        auto read = DocumentPackage::read(file);
        ASSERT_TRUE(std::holds_alternative<DocumentPackage>(read)) << std::get<PackageError>(read).message;
        const auto text = std::get<DocumentPackage>(read).text();
        EXPECT_EQ(Bytes(text.begin(), text.end()), bytesOf(c.stored)) << c.input;
    }
}

TEST(Packer, CentresTheTitleAndFillsTheRestWithNul) {
    struct Case {
        std::size_t length, column;
    };
    // The column is (80 - length) / 2 rounded down, so an odd space leaves the extra column on the
    // right: 31 characters leave 49, and the title starts at column 24.
    for (const Case c : {Case{80, 0}, Case{79, 0}, Case{0, 0}, Case{20, 30}, Case{31, 24}, Case{1, 39}}) {
        const Bytes title(c.length, 'T');
        const Bytes file = pack(bytesOf("x\r\n"), title);
        // 80 columns and a NUL that ends them. A title of 80 characters fills the columns and
        // still leaves that last byte zero.
        Bytes want(81, 0);
        std::fill_n(want.begin() + static_cast<std::ptrdiff_t>(c.column), c.length, 'T');
        EXPECT_EQ(Bytes(file.begin() + 0x126A, file.begin() + 0x126A + 81), want) << c.length;
    }
    EXPECT_EQ(refusal(bytesOf("x\r\n"), Bytes(81, 'T')),
              "the title has 81 characters; at most 80 fit in the title bar");
}

TEST(Packer, StoresEveryByteValueAsItIs) {
    // Every byte value, CR and LF only as the pair CR LF, so that the stored text equals the
    // input.
    Bytes text;
    // A round gives 256 bytes: CR is skipped at its own value and comes back in front of LF. With
    // the final pair the text has 770 bytes.
    for (int round = 0; round < 3; ++round) {
        for (int value = 0; value < 256; ++value) {
            if (value == '\r') continue;
            if (value == '\n') text.push_back('\r');
            text.push_back(static_cast<std::uint8_t>(value));
        }
    }
    text.push_back('\r');
    text.push_back('\n');
    auto read = DocumentPackage::read(pack(text, bytesOf("\x01\xB0 every byte \xFF")));
    ASSERT_TRUE(std::holds_alternative<DocumentPackage>(read)) << std::get<PackageError>(read).message;
    const auto& package = std::get<DocumentPackage>(read);
    const auto stored = package.text();
    EXPECT_EQ(Bytes(stored.begin(), stored.end()), text);
    ASSERT_EQ(package.entryCount(), 5);  // three LFs in the rounds and the final one
    for (std::uint16_t k = 0; k + 1 < package.entryCount(); ++k) {
        // Line starts are load addresses; taking off 0x19FD turns them into positions in the text.
        const std::size_t start = package.lineStart(k) - 0x19FDu;
        const std::size_t end = package.lineStart(static_cast<std::uint16_t>(k + 1)) - 0x19FDu;
        EXPECT_EQ(text.at(end - 1), '\n');
        EXPECT_TRUE(k == 0 || text.at(start - 1) == '\n');
    }
    EXPECT_EQ(package.lineStart(static_cast<std::uint16_t>(package.entryCount() - 1)), 0x19FD + text.size());
    const auto title = package.title();
    // The title has 15 characters, so it starts at column (80 - 15) / 2 = 32. Control and high
    // bytes must come through unchanged too.
    EXPECT_EQ(std::string(title.begin() + 32, title.begin() + 47), "\x01\xB0 every byte \xFF");
}

}  // namespace
}  // namespace selfdoc
