/*
 * Turns code page 437 bytes into UTF-8 a byte at a time, for whole texts and for title bars.
 */
#include "text/text_encoding.hh"

#include "codepage/cp437.hh"
#include "codepage/utf8.hh"

namespace selfdoc {

std::string cp437ToUtf8(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const std::uint8_t byte : bytes) {
        const bool keptControl = byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r' || byte == 0;
        appendUtf8(out, keptControl ? static_cast<char32_t>(byte) : cp437ToUnicode(byte));
    }
    return out;
}

std::string titleText(std::span<const std::uint8_t> title) {
    std::string out;
    for (const std::uint8_t byte : title) {
        if (byte != 0) out += cp437GlyphUtf8(byte);
    }
    const auto first = out.find_first_not_of(' ');
    // Nothing but blanks and NULs was given: without this return, substr would get npos as its
    // start and throw std::out_of_range.
    if (first == std::string::npos) return {};
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

}  // namespace selfdoc
