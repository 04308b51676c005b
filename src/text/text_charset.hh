#pragma once
// Which charset a plain text is in, and the text in UTF-8 when it is another: what every
// command that takes a plain text reads before converting it to code page 437.
//
// UTF-8 (and ASCII) is read as it is, without ICU. UTF-16 and UTF-32 are known by their
// byte-order mark, UTF-16 without one by ICU's charset detector. Any other text is what the
// detector takes it for when it is confident (see text_charset.cc), and code page 437 when
// it is not, or when it draws lines and boxes in code page 437, which the detector does not
// know. --encoding NAME (any name of an ICU converter) reads it in that charset instead.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace selfdoc {

struct TextCharset {
    // The text in UTF-8, when it was read in another charset; nothing when its bytes are
    // converted as they are (UTF-8, or code page 437 when `cp437`).
    std::optional<std::vector<std::uint8_t>> utf8;
    // Taken as code page 437 bytes: no other charset fitted, or --encoding asked for it.
    bool cp437 = false;
    // What the user should hear of the choice ("not UTF-8: read as KOI8-R, ..."), without
    // the "selfdoc: NAME: " in front; empty when the text was UTF-8 or the charset given.
    std::string notice;
};

// `encoding` is what --encoding gave ("" to choose as above). A message for an encoding
// that ICU has no converter for, or a text that ICU cannot read in it.
std::variant<TextCharset, std::string> readCharset(std::span<const std::uint8_t> bytes, std::string_view encoding);

// readCharset as the options ask: with --encoding, and not at all for a text taken as code
// page 437 bytes (pack --cp437).
struct TextOptions;
std::variant<TextCharset, std::string> readTextCharset(std::span<const std::uint8_t> bytes, const TextOptions& options);

// Sets what `--encoding NAME` asks for: a converter that ICU has; a message otherwise.
std::optional<std::string> setEncoding(TextOptions& options, std::string_view name);

// A text in UTF-16 or UTF-32 opens with a byte-order mark that tells which.
bool hasWideByteOrderMark(std::span<const std::uint8_t> bytes);

// Whether ICU has a converter of that name (the message when it has not, or when ICU
// cannot be loaded): for checking --encoding as it is given.
std::optional<std::string> encodingProblem(std::string_view encoding);

}  // namespace selfdoc
