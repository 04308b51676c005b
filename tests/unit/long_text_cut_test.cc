// Where a long text's parts fall: LongText converts the text a stretch at a time, yet its parts
// are the cut of the whole text's conversion, found again alike when a part is reached a second
// time; a line longer than many parts is converted in pieces of a fixed length, each starting
// a row of its own.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "package/packer.hh"
#include "text/long_text.hh"
#include "text/text_conversion.hh"
#include "text/text_parts.hh"

namespace selfdoc {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

TextOptions options() {
    TextOptions o;
    o.transliterate = true;
    return o;
}

// The stored text of every part, as LongText finds them one after another.
std::vector<Bytes> partsOf(LongText& text) {
    std::vector<Bytes> parts;
    for (std::size_t k = 0;; ++k) {
        const auto stored = text.stored(k);
        if (!stored) return parts;
        parts.emplace_back(stored->begin(), stored->end());
    }
}

// The cut of a text converted piece by piece, each piece by itself (the pieces' conversions one
// after another, with CR LF line ends).
std::vector<Bytes> cutOf(const std::vector<std::string>& pieces, std::uint32_t capacity) {
    Bytes stored;
    TextOptions o = options();
    o.tildes = TildeReading::literal;
    for (const std::string& piece : pieces) appendWithCrLfLineEnds(stored, convertText(bytesOf(piece), o).bytes);
    const auto cut = cutIntoParts(stored, capacity);
    std::vector<Bytes> parts;
    for (const auto part : std::get<std::vector<std::span<const std::uint8_t>>>(cut)) {
        parts.emplace_back(part.begin(), part.end());
    }
    return parts;
}

std::string numberedLines(int from, std::size_t size) {
    std::string text;
    for (int n = from; text.size() < size; ++n) {
        text += n % 97 == 0   ? "\f\n"
                : n % 13 == 0 ? "\n"
                              : "Line " + std::to_string(n) + ": caf\xC3\xA9 " + std::string(n % 50, 'x') + "\n";
    }
    return text;
}

std::string words(std::size_t size) {
    std::string line;
    for (int n = 0; line.size() < size; ++n) line += "word" + std::to_string(n % 1000) + " ";
    return line;
}

std::string foldedParagraphs(std::size_t size) {
    std::string text;
    for (int n = 0; text.size() < size; ++n) text += words(1'200 + (n * 397) % 2'000) + "\n";
    return text;
}

TEST(LongTextCut, PartsAreTheCutOfTheWholeTextsConversion) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"lines", numberedLines(1, 400'000)},
        // Folded lines that a part ends inside: one from a part's first line on, one in the
        // middle of a part, one shorter than a row's reach, and the text ending in one.
        {"folded lines", words(150'000) + "\n" + numberedLines(1, 90'000) + words(210'000) + "\n" +
                             numberedLines(2000, 30'000) + words(3'000) + "\n" + numberedLines(3000, 5'000) +
                             std::string(90'000, 'y')},
        // Lines of two or three rows, every part ending inside one.
        {"short folded lines", foldedParagraphs(300'000)},
    };
    for (const auto& c : cases) {
        LongText text(textInMemory(bytesOf(c.text)), bytesOf("T"), options());
        const std::vector<Bytes> parts = partsOf(text);
        EXPECT_TRUE(text.complete()) << c.name;
        const std::vector<Bytes> whole = cutOf({c.text}, documentCapacity);
        ASSERT_GT(whole.size(), 3u) << c.name;
        EXPECT_EQ(parts.size(), whole.size()) << c.name;
        for (std::size_t k = 0; k < std::min(parts.size(), whole.size()); ++k) {
            EXPECT_TRUE(parts[k] == whole[k]) << c.name << ": part " << k + 1;
        }
        // A part reached again once the parts beside it have pushed it out is converted alike.
        for (const std::size_t k : {std::size_t{1}, std::size_t{0}, parts.size() - 3}) {
            const auto again = text.stored(k);
            ASSERT_TRUE(again) << c.name;
            EXPECT_TRUE(Bytes(again->begin(), again->end()) == parts[k]) << c.name << ": part " << k + 1 << " again";
        }
    }
}

TEST(LongTextCut, ALineLongerThanManyPartsIsConvertedInPiecesOfOneLength) {
    // Parts of 8192 bytes: a piece is half a part and 16 parts (135168 bytes) long.
    constexpr std::uint32_t capacity = 8192;
    constexpr std::size_t piece = 135'168;
    const std::string line = words(600'000);
    LongText text(textInMemory(bytesOf(line)), bytesOf("T"), options(), capacity);
    const std::vector<Bytes> parts = partsOf(text);
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < line.size(); at += piece) pieces.push_back(line.substr(at, piece));
    const std::vector<Bytes> cut = cutOf(pieces, capacity);
    ASSERT_EQ(parts.size(), cut.size());
    for (std::size_t k = 0; k < parts.size(); ++k) EXPECT_TRUE(parts[k] == cut[k]) << "part " << k + 1;
    // Parts of one piece reached again one after another, back and on, and the last.
    for (const std::size_t k : {std::size_t{20}, std::size_t{19}, std::size_t{21}, parts.size() - 1}) {
        const auto again = text.stored(k);
        ASSERT_TRUE(again);
        EXPECT_TRUE(Bytes(again->begin(), again->end()) == parts[k]) << "part " << k + 1 << " again";
    }
}

// Whether a text converted in two pieces, cut at each of its line ends in turn, gives what it
// gives converted whole.
bool convertsAlikeInPieces(const std::string& text, const TextOptions& o) {
    Bytes whole;
    appendWithCrLfLineEnds(whole, convertText(bytesOf(text), o).bytes);
    for (std::size_t cut = text.find('\n'); cut + 1 < text.size(); cut = text.find('\n', cut + 1)) {
        Bytes pieces;
        appendWithCrLfLineEnds(pieces, convertText(bytesOf(text.substr(0, cut + 1)), o).bytes);
        appendWithCrLfLineEnds(pieces, convertText(bytesOf(text.substr(cut + 1)), o).bytes);
        if (pieces != whole) return false;
    }
    return true;
}

// A part begins with what the part before converted past its end where the lines say they
// convert alike by themselves: they must, and the texts whose pieces convert otherwise must
// not say so.
TEST(LongTextCut, LinesConvertLineByLineOnlyWherePiecesConvertAlike) {
    const struct {
        const char* name;
        std::string text;
        bool lineByLine;
    } cases[] = {
        {"ASCII", "plain\n\tTabbed ~~ tilde\r\nold Mac\rend\n", true},
        {"UTF-8 with ASCII lines", "caf\xC3\xA9\nplain\n\xD0\x96\xD1\x83\xD0\xBA \xE4\xB8\xAD\xE6\x96\x87\n", true},
        {"ANSI colour over a line end", "\x1B[31mred\nstill red\x1B[0m\n", false},
        {"overstrike at a line start", "plain\nB\bBold\n", false},
        {"not UTF-8 before UTF-8", "caf\xE9\n\xC3\xA9t\xC3\xA9\n", false},
        {"Uyghur letters before Arabic", "\xDB\x90\n\xD9\x8A\xD9\x88\xD9\x85\n", false},
        {"a combining mark before an Ohm sign", "e\xCC\x81\n\xE2\x84\xA6\n", false},
    };
    TextOptions o = options();
    o.tildes = TildeReading::literal;  // as a long text decides it for all its parts
    for (const auto& c : cases) {
        const bool alike = convertsAlikeInPieces(c.text, o);
        EXPECT_EQ(convertsLineByLine(bytesOf(c.text), o), c.lineByLine) << c.name;
        EXPECT_EQ(alike, c.lineByLine) << c.name << ": its pieces' conversion";
    }
}

}  // namespace
}  // namespace selfdoc
