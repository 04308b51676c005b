/*
 * Decodes UTF-8 one code point at a time and builds whole-text conversions on that. nextCodePoint
 * moves its position forward on success and failure alike, so a loop over it comes to an end;
 * utf8ToCp437 and decodeUtf8 both give up at the first failure and return no partial result.
 */
#include "codepage/utf8.hh"

#include "codepage/cp437.hh"

namespace selfdoc {

std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& at) {
    // Reads text[at] unchecked: callers have to keep at below text.size().
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        // least is the smallest value that needs this length. C3 A9 gives 3 << 6 | 0x29 = 0xE9,
        // above 0x80 and accepted; C0 80 gives 0 and is refused as overlong.
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        ++at;
        return std::nullopt;
    }
    // Checked before the loop, so that text[at + i] stays inside the text.
    if (text.size() - at < length) {
        ++at;
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            ++at;
            return std::nullopt;
        }
        value = value << 6 | (next & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++at;
        return std::nullopt;
    }
    at += length;
    return value;
}

std::optional<std::vector<std::uint8_t>> utf8ToCp437(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto codePoint = nextCodePoint(text, at);
        if (!codePoint) return std::nullopt;
        const auto byte = unicodeToCp437(*codePoint);
        if (!byte) return std::nullopt;
        bytes.push_back(*byte);
    }
    return bytes;
}

std::optional<std::u32string> decodeUtf8(std::span<const std::uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::u32string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto codePoint = nextCodePoint(text, at);
        if (!codePoint) return std::nullopt;
        out += *codePoint;
    }
    return out;
}

}  // namespace selfdoc
