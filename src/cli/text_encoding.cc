#include "cli/text_encoding.hh"

#include <algorithm>

#include "platform/cp437.hh"
#include "platform/utf8.hh"

namespace selfdoc {

std::string EncodingError::characterMessage() const {
    constexpr char digits[] = "0123456789ABCDEF";
    std::string code;
    for (char32_t rest = character; rest != 0 || code.size() < 4; rest >>= 4) {
        code.insert(code.begin(), digits[rest & 0xF]);
    }
    return "U+" + code + " is not in code page 437";
}

std::string EncodingError::message() const {
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + characterMessage();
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

std::variant<std::vector<std::uint8_t>, EncodingError> toCp437(std::span<const std::uint8_t> bytes, TextInput input) {
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b < 0x80; });
    std::optional<std::u32string> decoded;
    if (input == TextInput::automatic && !ascii) decoded = decodeUtf8(bytes);
    if (!decoded) return std::vector<std::uint8_t>(bytes.begin(), bytes.end());

    std::u32string_view characters = *decoded;
    if (characters.starts_with(U'\uFEFF')) characters.remove_prefix(1);
    std::vector<std::uint8_t> out;
    out.reserve(characters.size());
    std::size_t line = 1;
    std::size_t column = 1;
    for (const char32_t character : characters) {
        const auto byte = unicodeToCp437(character);
        if (!byte) return EncodingError{line, column, character};
        out.push_back(*byte);
        if (character == U'\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return out;
}

std::string cp437ToUtf8(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const std::uint8_t byte : bytes) {
        const bool keptControl = byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r' || byte == 0;
        appendUtf8(out, keptControl ? static_cast<char32_t>(byte) : cp437ToUnicode(byte));
    }
    return out;
}

}  // namespace selfdoc
