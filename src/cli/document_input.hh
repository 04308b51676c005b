#pragma once
// What `view` and `play` show: a self-displaying file, a document program, or a plain text
// (no NUL byte, not starting with "MZ"), which is packed in memory as `selfdoc pack` packs it
// with the file's name as title, converted with `options` (transliterated unless told
// otherwise). "-" reads standard input (a plain text has no title then).

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "cli/text_package.hh"

namespace selfdoc {

// The self-displaying file's bytes, or the exit code once the reason is said on standard
// error. What the conversion of a plain text changed is added to `afterwards`, for the
// command to say once the screen is given back.
std::variant<std::vector<std::uint8_t>, int> readShownFile(const std::string& path,
                                                           const TextOptions& options = shownTextOptions(),
                                                           std::string* afterwards = nullptr);

}  // namespace selfdoc
