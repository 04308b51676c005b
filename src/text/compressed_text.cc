/*
 * Recognises gzip, bzip2 and xz data by its first bytes and unpacks it in memory with zlib, libbz2
 * or liblzma. The three decoders share one pattern: while the output is within the limit, grow it
 * by a step, let the library fill the new part, and trim what it left unused. Each then frees the
 * library's state before it judges the outcome, and returns either the bytes or a message saying
 * why there are none.
 */
#include "text/compressed_text.hh"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <array>

namespace selfdoc {
namespace {

constexpr std::array<std::uint8_t, 2> gzipMagic = {0x1F, 0x8B};
constexpr std::array<std::uint8_t, 3> bzip2Magic = {'B', 'Z', 'h'};
// The closing zero is part of the signature and is compared like the other five bytes.
constexpr std::array<std::uint8_t, 6> xzMagic = {0xFD, '7', 'z', 'X', 'Z', 0x00};

template <std::size_t n>
bool beginsWith(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, n>& magic) {
    // The length test has to come first: std::equal reads n bytes from the input whatever its
    // size, so input shorter than the signature must be turned away here.
    return bytes.size() >= n && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// The output grows a step at a time, never past the bound plus one step: one byte more
// than the bound is enough to know it is too much.
constexpr std::size_t step = 64 * 1024;

std::string tooLarge(std::string_view format, std::size_t limit) {
    return "uncompresses (" + std::string(format) + ") to more than " + std::to_string(limit) +
           " bytes, more than selfdoc reads as a text";
}

// One message serves both a file cut short and one with corrupt data; callers can't tell the two
// apart.
std::string damaged(std::string_view format) { return "not a complete " + std::string(format) + " file"; }

std::variant<std::vector<std::uint8_t>, std::string> gunzip(std::span<const std::uint8_t> bytes, std::size_t limit) {
    std::vector<std::uint8_t> out;
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 32) != Z_OK) return std::string("zlib could not start");  // 32: gzip header
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    int result = Z_OK;
    while (true) {
        // The test is on "more than": with a limit of 4194304, output of exactly that size (64
        // steps) goes round once more to learn whether anything follows. The buffer can therefore
        // reach 4259840 bytes, one step past the limit.
        if (out.size() > limit) break;
        const std::size_t had = out.size();
        out.resize(had + step);
        stream.next_out = out.data() + had;
        stream.avail_out = static_cast<uInt>(step);
        result = inflate(&stream, Z_NO_FLUSH);
        // avail_out is what inflate left unfilled, so this cuts the buffer back to real output.
        // The next round's `had` relies on it, or zeros would end up between two chunks.
        out.resize(had + step - stream.avail_out);
        if (result == Z_STREAM_END) {
            // The next member of the file, if one follows; gzip ignores what else does.
            const std::span<const std::uint8_t> rest(stream.next_in, stream.avail_in);
            // inflateReset keeps next_in and avail_in, so decoding goes on right behind the member
            // just finished and appends to the same output. On leaving here the result is still
            // Z_STREAM_END, which is how trailing bytes that are no gzip member still count as
            // success.
            if (!beginsWith(rest, gzipMagic) || inflateReset(&stream) != Z_OK) break;
            result = Z_OK;
            continue;
        }
        // Input that ends too early gets here as Z_BUF_ERROR, once inflate can make no more
        // progress, so the loop can't spin on a truncated file.
        if (result != Z_OK) break;
    }
    inflateEnd(&stream);
    // Size is tested before the result: a loop stopped by the limit usually leaves Z_OK behind,
    // which the next line would report as damage.
    if (out.size() > limit) return tooLarge("gzip", limit);
    if (result != Z_STREAM_END) return damaged("gzip");
    return out;
}

std::variant<std::vector<std::uint8_t>, std::string> bunzip2(std::span<const std::uint8_t> bytes, std::size_t limit) {
    std::vector<std::uint8_t> out;
    bz_stream stream{};
    if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK) return std::string("libbz2 could not start");
    stream.next_in = reinterpret_cast<char*>(const_cast<std::uint8_t*>(bytes.data()));
    stream.avail_in = static_cast<unsigned>(bytes.size());
    int result = BZ_OK;
    while (out.size() <= limit) {
        const std::size_t had = out.size();
        out.resize(had + step);
        stream.next_out = reinterpret_cast<char*>(out.data() + had);
        stream.avail_out = static_cast<unsigned>(step);
        result = BZ2_bzDecompress(&stream);
        out.resize(had + step - stream.avail_out);
        if (result == BZ_STREAM_END) {
            if (stream.avail_in == 0) break;
            // The next stream of the file, from where this one ended.
            char* next = stream.next_in;
            const unsigned left = stream.avail_in;
            // The library's state is freed and set up anew for each stream, so the input position
            // has to be saved before the struct is cleared. Unlike in gunzip, whatever follows
            // must be another bzip2 stream: other trailing bytes make the decoder fail, and the
            // whole file is reported as damaged.
            BZ2_bzDecompressEnd(&stream);
            stream = bz_stream{};
            if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK) return std::string("libbz2 could not start");
            stream.next_in = next;
            stream.avail_in = left;
            result = BZ_OK;
            continue;
        }
        if (result != BZ_OK) break;
        // libbz2 answers BZ_OK even when it has run out of input, so without this test a truncated
        // file would loop for ever. A full output buffer is different: decoded bytes may still be
        // waiting inside the library, and another round fetches them.
        if (stream.avail_in == 0 && stream.avail_out != 0) break;  // the file ends inside a stream
    }
    BZ2_bzDecompressEnd(&stream);
    if (out.size() > limit) return tooLarge("bzip2", limit);
    if (result != BZ_STREAM_END) return damaged("bzip2");
    return out;
}

std::variant<std::vector<std::uint8_t>, std::string> unxz(std::span<const std::uint8_t> bytes, std::size_t limit) {
    std::vector<std::uint8_t> out;
    lzma_stream stream = LZMA_STREAM_INIT;
    // The decoder's own memory is bounded too: xz's highest preset needs 65 MiB of dictionary.
    constexpr std::uint64_t decoderMemory = std::uint64_t{128} << 20;
    // LZMA_CONCATENATED makes liblzma go through all streams of the file itself, so there is no
    // restart here as in the other two.
    if (lzma_stream_decoder(&stream, decoderMemory, LZMA_CONCATENATED) != LZMA_OK) {
        return std::string("liblzma could not start");
    }
    stream.next_in = bytes.data();
    stream.avail_in = bytes.size();
    lzma_ret result = LZMA_OK;
    while (out.size() <= limit) {
        const std::size_t had = out.size();
        out.resize(had + step);
        stream.next_out = out.data() + had;
        stream.avail_out = step;
        // With concatenated streams liblzma reports LZMA_STREAM_END only after being told by
        // LZMA_FINISH that no more input will come. If the file is cut short, repeated calls
        // without progress give LZMA_BUF_ERROR and end the loop.
        result = lzma_code(&stream, stream.avail_in == 0 ? LZMA_FINISH : LZMA_RUN);
        out.resize(had + step - stream.avail_out);
        if (result != LZMA_OK) break;
    }
    lzma_end(&stream);
    if (out.size() > limit) return tooLarge("xz", limit);
    // The dictionary size stands in the file's headers, so the memory limit is found exceeded
    // while decoding, not when the decoder is set up.
    if (result == LZMA_MEMLIMIT_ERROR) return std::string("needs more memory to uncompress (xz) than selfdoc gives it");
    if (result != LZMA_STREAM_END) return damaged("xz");
    return out;
}

}  // namespace

std::optional<std::string_view> compressionOf(std::span<const std::uint8_t> bytes) {
    if (beginsWith(bytes, gzipMagic)) return "gzip";
    if (beginsWith(bytes, bzip2Magic)) return "bzip2";
    if (beginsWith(bytes, xzMagic)) return "xz";
    return std::nullopt;
}

std::variant<std::vector<std::uint8_t>, std::string> uncompress(std::span<const std::uint8_t> bytes,
                                                                std::size_t limit) {
    const auto format = compressionOf(bytes);
    if (format == "gzip") return gunzip(bytes, limit);
    if (format == "bzip2") return bunzip2(bytes, limit);
    if (format == "xz") return unxz(bytes, limit);
    // Bytes with none of the three signatures come back as an unchanged copy, and the limit is not
    // applied to them.
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace selfdoc
