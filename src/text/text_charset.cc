#include "text/text_charset.hh"

#include <algorithm>
#include <array>

#include "codepage/utf8.hh"
#include "text/icu_charsets.hh"
#include "text/text_conversion.hh"

namespace selfdoc {
namespace {

// The detector's confidence (0 to 100) from which its best guess is taken, and how far that
// guess must lead the next: measured on short texts of a few lines, a Windows-1252 text
// with typographic quotes gets 84, KOI8-R prose 42 (one line 29), Shift-JIS and EUC-JP
// 100, ISO-8859-8 59; a line of German in Latin-1 gets 22, level with ISO-8859-2, and a
// code page 437 text of accented letters 23, level with another: neither is taken.
constexpr int confidentFrom = 25;
constexpr int leadOverNext = 10;
// A guess made on fewer bytes past ASCII than this is taken only from this confidence on:
// "naïve café" in Latin-1 gets 50 for ISO-8859-2 from its two letters, while a Windows-1252
// text is told by its quotes, which no ISO charset has, at 84 from five of them, and a
// line of English with one é in Latin-1 gets 75.
constexpr std::size_t fewBytesPastAscii = 8;
constexpr int confidentOnFewBytes = 70;

// How much of a text the detector reads: its lines that hold bytes past ASCII (where the
// charsets differ), up to this many bytes; the rest tells the detector nothing.
constexpr std::size_t sampleSize = 64 * 1024;

struct ByteOrderMark {
    std::array<std::uint8_t, 4> bytes;
    std::size_t size;
    std::string_view charset;  // ICU's converter, which reads the mark and drops it
    std::string_view shown;    // as the notice names it
};

// UTF-32 first: its little-endian mark begins as UTF-16's does.
constexpr std::array byteOrderMarks = {
    ByteOrderMark{{0xFF, 0xFE, 0x00, 0x00}, 4, "UTF-32", "UTF-32LE"},
    ByteOrderMark{{0x00, 0x00, 0xFE, 0xFF}, 4, "UTF-32", "UTF-32BE"},
    ByteOrderMark{{0xFF, 0xFE, 0, 0}, 2, "UTF-16", "UTF-16LE"},
    ByteOrderMark{{0xFE, 0xFF, 0, 0}, 2, "UTF-16", "UTF-16BE"},
};

const ByteOrderMark* byteOrderMark(std::span<const std::uint8_t> bytes) {
    for (const ByteOrderMark& mark : byteOrderMarks) {
        if (bytes.size() >= mark.size && std::equal(mark.bytes.begin(), mark.bytes.begin() + mark.size, bytes.begin()))
            return &mark;
    }
    return nullptr;
}

// How a text reads as UTF-8: where it first breaks it, how many characters past ASCII it
// holds, how many bytes break it.
struct Utf8Reading {
    std::optional<std::size_t> firstBad;
    std::size_t characters = 0;
    std::size_t badBytes = 0;
};

Utf8Reading readAsUtf8(std::span<const std::uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    Utf8Reading reading;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
        } else if (nextCodePoint(text, at)) {
            ++reading.characters;
        } else {
            if (!reading.firstBad) reading.firstBad = start;
            ++reading.badBytes;
        }
    }
    return reading;
}

// A UTF-8 text with a few bytes that break it (a log with a stray byte) is UTF-8, as ICU's
// own UTF-8 recogniser takes it: more than ten characters for each such byte.
constexpr std::size_t utf8CharactersForEachBadByte = 10;

// "not UTF-8 (byte 0xFC on line 1, byte 3)"
std::string notUtf8(std::span<const std::uint8_t> bytes, std::size_t at) {
    constexpr char digits[] = "0123456789ABCDEF";
    const auto before = bytes.first(at);
    const auto line = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
    const auto lineStart = std::find(before.rbegin(), before.rend(), '\n').base() - before.begin();
    return std::string("not UTF-8 (byte 0x") + digits[bytes[at] >> 4] + digits[bytes[at] & 0xF] + " on line " +
           std::to_string(line) + ", byte " + std::to_string(at - static_cast<std::size_t>(lineStart) + 1) + ")";
}

// Lines and blocks drawn in code page 437 (════, ────, ████, ░░░░): four equal bytes in a
// row of its horizontal lines, blocks and shades, which in the charsets of a byte a character
// that the detector knows are letters that words do not repeat so (the typo drill "ттт" of a
// KOI8-R tutorial repeats a letter three times).
bool drawsInCp437(std::span<const std::uint8_t> bytes) {
    constexpr std::array<std::uint8_t, 8> lines = {0xB0, 0xB1, 0xB2, 0xC4, 0xCD, 0xDB, 0xDC, 0xDF};
    for (std::size_t i = 3; i < bytes.size(); ++i) {
        const std::uint8_t b = bytes[i];
        if (std::find(lines.begin(), lines.end(), b) != lines.end() && bytes[i - 1] == b && bytes[i - 2] == b &&
            bytes[i - 3] == b) {
            return true;
        }
    }
    return false;
}

// ICU's names of the charsets of one byte a character; the others (Shift_JIS, EUC-KR,
// GB18030, Big5, ISO-2022-JP, UTF-8 ...) write most characters in several.
bool multiByteCharset(std::string_view name) {
    return !(name.starts_with("ISO-8859") || name.starts_with("windows-") || name.starts_with("KOI8") ||
             name.starts_with("IBM"));
}

bool asciiLetter(std::uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

// Accented letters of code page 437 inside words (M\x81nchen, sch\x94n): its bytes 0x80 to
// 0x9F are letters (ü é ä ö ...) where Windows-1252 has punctuation, which stands between
// words (\x93quoted\x94, a \x96 b), and the detector takes such a text for Windows-1252 with
// confidence (94 for "München ist schön"). Taken only against a guess of Windows-1252:
// Windows-1250 and -1251 write letters there.
bool writesLettersInCp437(std::span<const std::uint8_t> bytes) {
    // What Windows-1252 writes inside words too: the apostrophe, the dashes, and its letters
    // ƒ Š Œ Ž š œ ž Ÿ (French cœur).
    constexpr std::array<std::uint8_t, 11> windowsLetters = {0x83, 0x8A, 0x8C, 0x8E, 0x92, 0x96,
                                                             0x97, 0x9A, 0x9C, 0x9E, 0x9F};
    std::size_t inWords = 0;
    std::size_t elsewhere = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t byte = bytes[i];
        if (byte < 0x80 || byte > 0x9F ||
            std::find(windowsLetters.begin(), windowsLetters.end(), byte) != windowsLetters.end())
            continue;
        const bool between = i > 0 && i + 1 < bytes.size() && asciiLetter(bytes[i - 1]) && asciiLetter(bytes[i + 1]);
        ++(between ? inWords : elsewhere);
    }
    return inWords > 0 && inWords >= elsewhere;
}

std::vector<std::uint8_t> detectorSample(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> sample;
    for (std::size_t start = 0; start < bytes.size() && sample.size() < sampleSize;) {
        const auto newline = std::find(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end(), '\n');
        const auto end = static_cast<std::size_t>(newline - bytes.begin()) + (newline == bytes.end() ? 0 : 1);
        const auto line = bytes.subspan(start, end - start);
        if (std::any_of(line.begin(), line.end(), [](std::uint8_t b) { return b >= 0x80; })) {
            sample.insert(
                sample.end(), line.begin(),
                line.begin() + static_cast<std::ptrdiff_t>(std::min(line.size(), sampleSize - sample.size())));
        }
        start = end;
    }
    return sample;
}

bool wide(std::string_view charset) { return charset.starts_with("UTF-16") || charset.starts_with("UTF-32"); }

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The end of every notice: how to choose.
constexpr std::string_view howToChoose = "--encoding NAME reads it in another (any ICU converter name)";

std::variant<TextCharset, std::string> convertedFrom(const IcuCharsets& icu, std::string_view charset,
                                                     std::span<const std::uint8_t> bytes) {
    // A character of any charset takes at most three bytes of UTF-8 for each of its bytes.
    auto utf8 = icu.toUtf8(charset, bytes, bytes.size() * 3 + 16);
    if (!utf8) return "ICU could not read the text as " + quoted(charset);
    TextCharset read;
    read.utf8 = std::move(*utf8);
    return read;
}

// The detector's best guess, when it is confident of it and ICU can read it.
std::optional<IcuCharsets::Match> confidentGuess(const IcuCharsets& icu, std::span<const std::uint8_t> sample,
                                                 bool wideToo, IcuCharsets::Match& best) {
    std::vector<IcuCharsets::Match> matches = icu.detect(sample);
    // UTF-16 is only guessed for a text with NUL bytes, where it is the only guess that
    // counts; elsewhere the detector gives it 10 for any text.
    std::erase_if(matches, [&](const IcuCharsets::Match& m) { return wide(m.name) != wideToo; });
    if (matches.empty()) return std::nullopt;
    best = matches[0];
    if (best.confidence < confidentFrom || !icu.converterName(best.name)) return std::nullopt;
    // Guesses close to the best are rivals; they do not count against it when they read the
    // text as it does (ISO-8859-1 and ISO-8859-2 agree on é, not on ï).
    const auto read = icu.toUtf8(best.name, sample, sample.size() * 3 + 16);
    bool rivals = false;
    for (std::size_t i = 1; i < matches.size() && best.confidence < matches[i].confidence + leadOverNext; ++i) {
        rivals = true;
        // UTF-16 and UTF-32 agree on a run of NUL bytes, which is no text in either.
        if (wideToo || !read || icu.toUtf8(matches[i].name, sample, sample.size() * 3 + 16) != read) {
            return std::nullopt;
        }
    }
    const auto pastAscii =
        static_cast<std::size_t>(std::count_if(sample.begin(), sample.end(), [](std::uint8_t b) { return b >= 0x80; }));
    if (!wideToo && !rivals && pastAscii < fewBytesPastAscii && best.confidence < confidentOnFewBytes) {
        return std::nullopt;
    }
    return best;
}

// A text with NUL bytes: UTF-16 without a byte-order mark, when the detector is sure of it.
std::optional<TextCharset> wideWithoutMark(std::span<const std::uint8_t> bytes) {
    std::string why;
    const IcuCharsets* icu = IcuCharsets::get(why);
    if (icu == nullptr) return std::nullopt;
    // The detector tells UTF-16 by the first code units of the text.
    const auto sample = bytes.first(std::min(bytes.size(), sampleSize));
    IcuCharsets::Match best;
    const auto guess = confidentGuess(*icu, sample, true, best);
    if (!guess) return std::nullopt;
    auto converted = convertedFrom(*icu, guess->name, bytes);
    auto* text = std::get_if<TextCharset>(&converted);
    if (text == nullptr) return std::nullopt;
    text->notice = "read as " + guess->name + " (it has no byte-order mark), which ICU's charset detector takes it " +
                   "for (confidence " + std::to_string(guess->confidence) + " of 100); " + std::string(howToChoose);
    return std::move(*text);
}

// A text that is not UTF-8: what the detector is sure of, else code page 437.
std::variant<TextCharset, std::string> detected(std::span<const std::uint8_t> bytes, std::size_t firstBad) {
    const std::string notUtf8Here = notUtf8(bytes, firstBad);
    TextCharset read;
    read.cp437 = true;
    std::string why;
    const IcuCharsets* icu = IcuCharsets::get(why);
    if (icu == nullptr) {
        read.notice = notUtf8Here + ": read as code page 437 (" + why + ")";
        return read;
    }
    IcuCharsets::Match best;
    const auto guess = confidentGuess(*icu, detectorSample(bytes), false, best);
    // A guess of a charset of several bytes a character rests on the bytes' structure, which
    // no code page 437 text has; a guess of one of a byte a character is weighed against what
    // code page 437 texts write, which the detector does not know.
    if (!guess || !multiByteCharset(guess->name)) {
        if (drawsInCp437(bytes)) {
            read.notice =
                notUtf8Here + ": read as code page 437, whose lines and boxes it draws; " + std::string(howToChoose);
            return read;
        }
        if (guess && guess->name == "windows-1252" && writesLettersInCp437(bytes)) {
            read.notice = notUtf8Here + ": read as code page 437, whose accented letters it writes inside words; " +
                          std::string(howToChoose);
            return read;
        }
    }
    if (guess) {
        auto converted = convertedFrom(*icu, guess->name, bytes);
        if (auto* text = std::get_if<TextCharset>(&converted)) {
            text->notice = notUtf8Here + ": read as " + guess->name +
                           ", which ICU's charset detector takes it for (confidence " +
                           std::to_string(guess->confidence) + " of 100); " + std::string(howToChoose);
            return converted;
        }
    }
    read.notice = notUtf8Here + ": read as code page 437, as ICU's charset detector is sure of no other; ";
    if (best.name.empty() || !icu->converterName(best.name)) {
        read.notice += howToChoose;
    } else {
        // Its best guess, which may be right: the name to try first.
        read.notice += "--encoding " + best.name + " reads it as its best guess (confidence " +
                       std::to_string(best.confidence) + " of 100), or any other ICU converter name";
    }
    return read;
}

bool isCp437(const std::string& canonical) { return canonical.starts_with("ibm-437_"); }

}  // namespace

bool hasWideByteOrderMark(std::span<const std::uint8_t> bytes) { return byteOrderMark(bytes) != nullptr; }

std::optional<std::string> encodingProblem(std::string_view encoding) {
    std::string why;
    const IcuCharsets* icu = IcuCharsets::get(why);
    if (icu == nullptr) return "--encoding needs ICU: " + why;
    if (!icu->converterName(encoding)) return "--encoding: ICU has no converter named " + quoted(encoding);
    return std::nullopt;
}

namespace {

// What --encoding names, or the message for a name ICU has no converter for.
std::variant<TextCharset, std::string> givenEncoding(std::span<const std::uint8_t> bytes, std::string_view encoding) {
    std::string why;
    const IcuCharsets* icu = IcuCharsets::get(why);
    if (icu == nullptr) return "--encoding needs ICU: " + why;
    const auto canonical = icu->converterName(encoding);
    if (!canonical) return "--encoding: ICU has no converter named " + quoted(encoding);
    if (isCp437(*canonical)) {
        // The PC's own bytes, each its glyph, as the viewer draws them; ICU's converter
        // would make control characters of the glyphs below 0x20.
        TextCharset read;
        read.cp437 = true;
        return read;
    }
    return convertedFrom(*icu, encoding, bytes);
}

// A text of UTF-8 with a few bytes that break it, read as UTF-8; nothing when ICU is not there.
std::optional<TextCharset> mostlyUtf8(std::span<const std::uint8_t> bytes, const Utf8Reading& utf8) {
    std::string why;
    const IcuCharsets* icu = IcuCharsets::get(why);
    if (icu == nullptr) return std::nullopt;
    auto converted = convertedFrom(*icu, "UTF-8", bytes);
    auto* text = std::get_if<TextCharset>(&converted);
    if (text == nullptr) return std::nullopt;
    const bool one = utf8.badBytes == 1;
    text->notice =
        notUtf8(bytes, *utf8.firstBad) + ": read as UTF-8 all the same, as " + std::to_string(utf8.characters) +
        " characters of it are; " +
        (one ? "the one byte that is not shows" : std::to_string(utf8.badBytes) + " bytes that are not show") +
        " as the replacement; " + std::string(howToChoose);
    return std::move(*text);
}

}  // namespace

std::variant<TextCharset, std::string> readCharset(std::span<const std::uint8_t> bytes, std::string_view encoding) {
    if (!encoding.empty()) return givenEncoding(bytes, encoding);
    if (const ByteOrderMark* mark = byteOrderMark(bytes)) {
        std::string why;
        const IcuCharsets* icu = IcuCharsets::get(why);
        if (icu == nullptr) return "a text in " + std::string(mark->shown) + ", which needs ICU: " + why;
        auto converted = convertedFrom(*icu, mark->charset, bytes);
        if (auto* text = std::get_if<TextCharset>(&converted)) {
            text->notice = "read as " + std::string(mark->shown) + ", as its byte-order mark says";
        }
        return converted;
    }
    if (std::find(bytes.begin(), bytes.end(), 0) != bytes.end()) {
        if (auto wideText = wideWithoutMark(bytes)) return std::move(*wideText);
    }
    const Utf8Reading utf8 = readAsUtf8(bytes);
    if (!utf8.firstBad) return TextCharset{};
    if (utf8.characters > utf8CharactersForEachBadByte * utf8.badBytes) {
        if (auto text = mostlyUtf8(bytes, utf8)) return std::move(*text);
    }
    return detected(bytes, *utf8.firstBad);
}

std::optional<std::string> setEncoding(TextOptions& options, std::string_view name) {
    if (auto problem = encodingProblem(name)) return problem;
    options.encoding = name;
    return std::nullopt;
}

std::variant<TextCharset, std::string> readTextCharset(std::span<const std::uint8_t> bytes,
                                                       const TextOptions& options) {
    if (options.input == TextInput::cp437) {
        TextCharset read;
        read.cp437 = true;
        return read;
    }
    return readCharset(bytes, options.encoding);
}

}  // namespace selfdoc
