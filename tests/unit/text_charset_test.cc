// A plain text's bytes as they come: compressed by gzip, bzip2 or xz, in UTF-16 or UTF-32,
// or in a charset that ICU's detector names; read as UTF-8 before conversion.

#include <bzlib.h>
#include <gtest/gtest.h>
#include <lzma.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "selfdoc_binary_fixture.hh"
#include "text/compressed_text.hh"
#include "text/text_charset.hh"

namespace selfdoc {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks the two steps that bring a plain text's raw bytes to UTF-8: uncompress, which undoes
// compression up to a size bound, and readCharset, which picks or obeys a charset. The helpers
// first build compressed input in memory with the real libraries, then flatten each step's variant
// result into plain strings, so that success and failure compare alike. Table-driven cases cover
// both functions directly. The last two tests instead run the built program through a shell and
// read its standard error.
Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Compresses in a single deflate call, which works because the output is sized from deflateBound
// beforehand. The bound must be asked for after deflateInit2, since it depends on the stream's
// settings, and total_out must be read before deflateEnd releases the stream.
Bytes gzipped(const Bytes& data) {
    // Zeroed, so that zlib finds null allocator hooks and uses its own.
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);  // 16: a gzip header
    Bytes out(deflateBound(&stream, data.size()) + 32);
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// The buffer is sized for data that does not shrink: one percent more than the input and 700 bytes
// over.
Bytes bzipped(const Bytes& data) {
    Bytes out(data.size() + data.size() / 100 + 700);
    // Capacity on the way in, compressed length on the way out; the resize below relies on the
    // second.
    auto size = static_cast<unsigned>(out.size());
    BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &size,
                             reinterpret_cast<char*>(const_cast<std::uint8_t*>(data.data())),
                             static_cast<unsigned>(data.size()), 9, 0, 0);
    out.resize(size);
    return out;
}

// Here the size variable is a write position: it starts at 0, the encoder advances it, and it ends
// as the file's length.
Bytes xzed(const Bytes& data) {
    Bytes out(lzma_stream_buffer_bound(data.size()));
    std::size_t size = 0;
    lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, data.data(), data.size(), out.data(), &size, out.size());
    out.resize(size);
    return out;
}

// Folds both outcomes into one string, a failure marked by "error: " in front, so a test can
// compare either with EXPECT_EQ. The default limit is 1 MiB, far above the small texts that do not
// set their own.
std::string uncompressed(const Bytes& file, std::size_t limit = 1 << 20) {
    auto out = uncompress(file, limit);
    if (auto* problem = std::get_if<std::string>(&out)) return "error: " + *problem;
    const auto& bytes = std::get<Bytes>(out);
    return std::string(bytes.begin(), bytes.end());
}

TEST(CompressedText, EachFormatUncompressesToItsText) {
    // The literal is split after \x9F because the next letter, e, is a hex digit and would be
    // taken into the escape.
    const Bytes text = bytesOf(
        "Gr\xC3\xBC\xC3\x9F"
        "e aus K\xC3\xB6ln\n");
    struct Case {
        const char* format;
        Bytes file;
    };
    for (const Case& c : {Case{"gzip", gzipped(text)}, Case{"bzip2", bzipped(text)}, Case{"xz", xzed(text)}}) {
        EXPECT_EQ(compressionOf(c.file), c.format);
        EXPECT_EQ(uncompressed(c.file), std::string(text.begin(), text.end())) << c.format;
        // Two files one after the other, as cat makes them, are one text.
        Bytes twice = c.file;
        twice.insert(twice.end(), c.file.begin(), c.file.end());
        EXPECT_EQ(uncompressed(twice), std::string(text.begin(), text.end()) + std::string(text.begin(), text.end()))
            << c.format;
        // Cut short, it is refused, not shown in part.
        const Bytes cut(c.file.begin(), c.file.end() - 6);
        // Six bytes fall within the closing fields of each format (a gzip trailer alone is 8
        // bytes), so the compressed text itself is still whole here. A reader that stopped once it
        // had the text, without checking that the file ends properly, would fail this.
        EXPECT_EQ(uncompressed(cut), "error: not a complete " + std::string(c.format) + " file") << c.format;
    }
    // Uncompressed bytes give no format at all, rather than an error.
    EXPECT_EQ(compressionOf(text), std::nullopt);
}

TEST(CompressedText, AFileThatUncompressesPastTheBoundIsRefused) {
    // 16 MiB of zeros is some 16 KB of gzip and less of bzip2 and xz: read only to the bound.
    const Bytes zeros(std::size_t{16} << 20, 0);
    for (const Bytes& bomb : {gzipped(zeros), bzipped(zeros), xzed(zeros)}) {
        // Shows that the file itself is far below the 4 MiB limit, so the refusal can only come
        // from what it uncompresses to.
        ASSERT_LT(bomb.size(), 100'000u);
        const std::string said = uncompressed(bomb, std::size_t{4} << 20);
        // The format's name stands between the parentheses and differs per file, so the message is
        // matched in two pieces around it.
        EXPECT_TRUE(said.starts_with("error: uncompresses (")) << said;
        EXPECT_NE(said.find(") to more than 4194304 bytes"), std::string::npos) << said;
    }
    // Up to the bound it is read.
    const Bytes small(1000, 'x');
    // The limit is inclusive: 1000 bytes pass at 1000 and are refused at 999.
    EXPECT_EQ(uncompressed(gzipped(small), 1000), std::string(1000, 'x'));
    EXPECT_TRUE(uncompressed(gzipped(small), 999).starts_with("error: uncompresses (gzip)"));
}

// A failed read is held here too, with "error" in the first field and the message in the second.
struct Read {
    std::string utf8;  // "=" when the bytes go on as they are, "437" for code page 437
    std::string notice;
};

// Turns the result into the short marks the table uses. cp437 is looked at before utf8, so a read
// that sets it gives "437" whatever else it holds. An empty encoding stands for no --encoding,
// which leaves the choice to readCharset.
Read readAs(const Bytes& bytes, std::string_view encoding = "") {
    auto out = readCharset(bytes, encoding);
    if (auto* problem = std::get_if<std::string>(&out)) return {"error", *problem};
    const auto& read = std::get<TextCharset>(out);
    if (read.cp437) return {"437", read.notice};
    if (!read.utf8) return {"=", read.notice};
    return {std::string(read.utf8->begin(), read.utf8->end()), read.notice};
}

TEST(TextCharset, EachTextIsReadInItsCharsetWithANoticeThatSaysWhich) {
    // "Съешь же ещё этих мягких французских булок" and more, in KOI8-R.
    const Bytes koi8 = bytesOf(
        "\xF7\xD3\xC5 \xD3\xDE\xC1\xD3\xD4\xCC\xC9\xD7\xD9\xC5 \xD3\xC5\xCD\xD8\xC9 \xD0\xCF\xC8\xCF\xD6\xC9 "
        "\xC4\xD2\xD5\xC7 \xCE\xC1 \xC4\xD2\xD5\xC7\xC1, \xCB\xC1\xD6\xC4\xC1\xD1 \xCE\xC5\xD3\xDE\xC1\xD3\xD4"
        "\xCC\xC9\xD7\xC1\xD1 \xD3\xC5\xCD\xD8\xD1 \xCE\xC5\xD3\xDE\xC1\xD3\xD4\xCC\xC9\xD7\xC1 \xD0\xCF-\xD3"
        "\xD7\xCF\xC5\xCD\xD5.\n");
    // Only the opening, "Все счастливые " in UTF-8, as the cases compare beginnings.
    const std::string koi8Utf8 =
        "\xD0\x92\xD1\x81\xD0\xB5 \xD1\x81\xD1\x87\xD0\xB0\xD1\x81\xD1\x82\xD0\xBB\xD0\xB8\xD0\xB2\xD1\x8B\xD0\xB5 ";
    // Both expectations are prefixes, except that an empty noticeStart demands an empty notice.
    struct Case {
        const char* name;
        Bytes bytes;
        std::string encoding;
        std::string utf8Start;
        std::string noticeStart;
    };
    // Texts with zero bytes are given an explicit length, as a bare literal would end at the first
    // zero: the UTF-16LE one is 2 bytes of mark and four 2-byte units, 10 in all. The UTF-32LE
    // mark begins with the UTF-16LE one, so its case fails if the shorter mark wins. Positions in
    // notices count bytes from 1, not characters: before the stray 0xFF stand 6 bytes of "café ",
    // 12 of x and a blank, hence byte 20. Its 11 characters are the é of "café" and the ten at the
    // end.
    const Case cases[] = {
        {"UTF-8 goes on as it is", bytesOf("caf\xC3\xA9\n"), "", "=", ""},
        {"ASCII too", bytesOf("plain\n"), "", "=", ""},
        {"UTF-16LE by its mark",
         bytesOf(std::string("\xFF\xFE"
                             "A\0p\0\xE9\0\n\0",
                             10)),
         "", "Ap\xC3\xA9\n", "read as UTF-16LE, as its byte-order mark says"},
        {"UTF-16BE by its mark", bytesOf(std::string("\xFE\xFF\0A\0p\0\xE9\0\n", 10)), "", "Ap\xC3\xA9\n",
         "read as UTF-16BE, as its byte-order mark says"},
        {"UTF-32LE by its mark",
         bytesOf(std::string("\xFF\xFE\0\0"
                             "A\0\0\0\n\0\0\0",
                             12)),
         "", "A\n", "read as UTF-32LE, as its byte-order mark says"},
        {"UTF-16LE without a mark, by the detector",
         bytesOf(std::string("A\0p\0a\0c\0h\0e\0 \0L\0i\0c\0e\0n\0s\0e\0\n\0", 30)), "", "Apache License\n",
         "read as UTF-16LE (it has no byte-order mark), which ICU's charset detector takes it for (confidence 100"},
        {"Windows-1252 quotes", bytesOf("He said \x93hello\x94 and \x91goodbye\x92 \x96 fine.\n"), "",
         "He said \xE2\x80\x9Chello\xE2\x80\x9D",
         "not UTF-8 (byte 0x93 on line 1, byte 9): read as windows-1252, which ICU's charset detector takes it for"},
        {"KOI8-R", koi8, "", koi8Utf8, "not UTF-8 (byte 0xF7 on line 1, byte 1): read as KOI8-R, which ICU's"},
        // A tutorial's typo drill (ттт) repeats a letter that is a box's corner in code page 437.
        {"KOI8-R with a letter three times", bytesOf(std::string(koi8.begin(), koi8.end()) + "\xD4\xD4\xD4\n"), "",
         koi8Utf8, "not UTF-8 (byte 0xF7 on line 1, byte 1): read as KOI8-R, which ICU's"},
        {"Shift-JIS", bytesOf("\x93\xFA\x96{\x8C\xEA\x82\xCC\x83\x65\x83L\x83X\x83g\x82\xC5\x82\xB7\x81\x42\n"), "",
         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
         "not UTF-8 (byte 0x93 on line 1, byte 1): read as Shift_JIS, which ICU's charset detector takes it for"},
        {"code page 437 boxes, which the detector does not know",
         bytesOf("\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xBB\n\xBA MENU \xBA\n\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xBC\n"), "", "437",
         "not UTF-8 (byte 0xC9 on line 1, byte 1): read as code page 437, whose lines and boxes it draws"},
        {"a few Latin-1 letters: no confident guess", bytesOf("na\xEFve caf\xE9\n"), "", "437",
         "not UTF-8 (byte 0xEF on line 1, byte 3): read as code page 437, as ICU's charset detector is sure of no "
         "other; --encoding "},
        {"a tie of guesses that read it alike", bytesOf("one caf\xE9 here\n"), "", "one caf\xC3\xA9 here\n",
         "not UTF-8 (byte 0xE9 on line 1, byte 8): read as ISO-8859-1, which ICU's charset detector takes it for"},
        {"a tie of guesses that read it otherwise", bytesOf("a na\xEFve\n"), "", "437",
         "not UTF-8 (byte 0xEF on line 1, byte 5): read as code page 437, as ICU's charset detector is sure of no "
         "other"},
        {"code page 437 letters inside words, which the detector takes for Windows-1252",
         bytesOf("M\x81nchen ist sch\x94n\n"), "", "437",
         "not UTF-8 (byte 0x81 on line 1, byte 2): read as code page 437, whose accented letters it writes inside "
         "words"},
        {"UTF-8 with a stray byte",
         bytesOf("caf\xC3\xA9 " + std::string(12, 'x') + " \xFF " +
                 std::string("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\n")),
         "", "caf\xC3\xA9 xxxxxxxxxxxx \xEF\xBF\xBD ",
         "not UTF-8 (byte 0xFF on line 1, byte 20): read as UTF-8 all the same, as 11 characters of it are; the one "
         "byte that is not shows as the replacement"},
        {"--encoding reads it so", bytesOf("na\xEFve caf\xE9\n"), "ISO-8859-1", "na\xC3\xAFve caf\xC3\xA9\n", ""},
        {"--encoding over the detector", koi8, "windows-1251", "\xD1\x87\xD0\xA3\xD0\x95 ", ""},
        {"--encoding cp437: the bytes as they are", bytesOf("\x01 caf\x82\n"), "cp437", "437", ""},
        {"--encoding names no converter", bytesOf("a\n"), "no-such", "error",
         "--encoding: ICU has no converter named 'no-such'"},
    };
    for (const Case& c : cases) {
        const Read read = readAs(c.bytes, c.encoding);
        EXPECT_TRUE(read.utf8.starts_with(c.utf8Start)) << c.name << ": " << read.utf8;
        EXPECT_TRUE(read.notice.starts_with(c.noticeStart)) << c.name << ": " << read.notice;
        // Every string starts with the empty one, so the check above cannot catch an unwanted
        // notice.
        if (c.noticeStart.empty()) {
            EXPECT_EQ(read.notice, "") << c.name;
        }
    }
}

using CharsetInput = SelfdocBinaryTest;

// ICU is a large library that a UTF-8 or ASCII text never needs, compressed or not: the
// dynamic loader's own account of what it maps tells whether play opened it.
TEST_F(CharsetInput, IcuIsMappedOnlyForATextThatNeedsIt) {
    write("ascii.txt", "plain text\n");
    write("ascii.txt.gz", gzipped(bytesOf("plain text\n")));
    write("koi8.txt", "\xF7\xD3\xC5 \xD3\xDE\xC1\xD3\xD4\xCC\xC9\xD7\xD9\xC5 \xD3\xC5\xCD\xD8\xC9\n");
    // With LD_DEBUG=files glibc's loader reports on standard error each library it loads, which is
    // why the checks search r.err.
    const std::string play = std::string("LD_DEBUG=files ") + SELFDOC_BINARY + " play ";
    for (const char* name : {"ascii.txt", "ascii.txt.gz"}) {
        const Outcome r = shell(play + name);
        EXPECT_EQ(r.exitCode, 0) << name;
        EXPECT_EQ(r.err.find("libicu"), std::string::npos) << name;
    }
    // The counterpart that gives the loop above its meaning: if the loader's report never reached
    // r.err, "libicu" would be absent there for the wrong reason, and this run would fail.
    const Outcome r = shell(play + "koi8.txt");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.err.find("libicuuc"), std::string::npos);
}

// A long text is converted a part at a time: a byte that is not UTF-8 in a later part, past
// the start that chose the charset, is said with its line in the whole text.
TEST_F(CharsetInput, ALaterPartThatIsNotUtf8IsSaid) {
    std::string text;
    // 4000 lines of 19 bytes make 76,000 bytes before the one that is not UTF-8.
    for (int i = 0; i < 4000; ++i) text += "plain line of text\n";
    write("long.txt", text + "caf\xE9\n");
    const Outcome r = shell(std::string(SELFDOC_BINARY) + " text long.txt");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.err.find("long.txt: not UTF-8 (byte 0xE9 on line 4001, byte 4), read as code page 437"),
              std::string::npos)
        << r.err;
}

}  // namespace
}  // namespace selfdoc
