#pragma once
// What `view`, `play`, `check`, `shot` and `text` show: a self-displaying file, a document
// program, or a plain text, which is packed in memory as `selfdoc pack` packs it, with the
// file's name as title, converted with `options` (transliterated unless told otherwise).
// "-" reads standard input, and a pipe (a FIFO, or bash's <(cmd)) is read as standard input
// is; neither gives a title.
//
// A file is a plain text when it is no self-displaying file and no program, and reads as a
// text: no two NUL bytes in a row unless a UTF-32 byte-order mark or --encoding says it is
// one; gzip, bzip2 and xz files are what they uncompress to (text_charset.hh and
// compressed_text.hh say how a text is read). One that begins with "MZ"
// as a DOS program does is shown as a text all the same, with a notice.
//
// A text too long for one document is cut into parts as `pack --split` cuts it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "text/text_package.hh"

namespace selfdoc {

struct ShownParts {
    // Self-displaying files: the document, or the parts of a plain text in order.
    std::vector<std::vector<std::uint8_t>> files;
    // A plain text's stored size when it took more than one part, else 0.
    std::uint64_t storedSize = 0;
    // A document program that is not selfdoc's own viewer program outside its slot.
    bool foreignProgram = false;
};

// Every part, or the exit code once the reason is said on standard error. What the user
// should hear of a plain text (what conversion changed, an "MZ" at its start) is added to
// `afterwards`, lines ended by LF, for the command to say once the screen is given back; it
// is said at once when `afterwards` is null.
std::variant<ShownParts, int> readShownParts(const std::string& path, const TextOptions& options = shownTextOptions(),
                                             std::string* afterwards = nullptr);

// Part `part` (from 1) of the file, or the exit code once the reason is said; a text in more
// than one part adds how many there are and which one this is to `afterwards`.
// `foreignProgram`, when given, is set as ShownParts says.
std::variant<std::vector<std::uint8_t>, int> readShownFile(const std::string& path,
                                                           const TextOptions& options = shownTextOptions(),
                                                           std::string* afterwards = nullptr, std::size_t part = 1,
                                                           bool* foreignProgram = nullptr);

// For `info` and `extract`, which read self-displaying files only: when the file is a
// plain text (compressed or not) that `view` would show, what to tell the user instead of
// why it is no self-displaying file; nothing otherwise.
std::optional<std::string> plainTextInstead(const std::string& path);

// Parses a --part value: a number from 1.
std::optional<std::size_t> partNumber(std::string_view text);

}  // namespace selfdoc
