#include "cli/text_encoding.hh"

#include <algorithm>

#include "platform/cp437.hh"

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
    std::u32string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::uint8_t lead = bytes[i];
        std::size_t length = 0;
        char32_t value = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            out += lead;
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, value = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, value = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, value = lead & 0x07, minimum = 0x10000;
        } else {
            return std::nullopt;
        }
        if (bytes.size() - i < length) return std::nullopt;
        for (std::size_t k = 1; k < length; ++k) {
            const std::uint8_t next = bytes[i + k];
            if ((next & 0xC0) != 0x80) return std::nullopt;
            value = value << 6 | (next & 0x3F);
        }
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
        out += value;
        i += length;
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
