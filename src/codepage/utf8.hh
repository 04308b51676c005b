#pragma once
// Reading UTF-8 text typed by the user (key scripts, environment values) as code page 437.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace selfdoc {

// Decodes the code point starting at `at` and moves `at` past it. A malformed or truncated
// sequence, an overlong form or a surrogate gives nothing and moves `at` by one byte.
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& at);

// Strict UTF-8 (no overlong forms, surrogates or values past U+10FFFF); none when invalid.
std::optional<std::u32string> decodeUtf8(std::span<const std::uint8_t> bytes);

// The CP437 bytes of a UTF-8 text; nothing when it is malformed or holds a character that
// code page 437 has no byte for.
std::optional<std::vector<std::uint8_t>> utf8ToCp437(std::string_view text);

}  // namespace selfdoc
