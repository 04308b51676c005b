#pragma once
// What `view` and `play` show: a self-displaying file, a document program, or a plain text
// (no NUL byte, not starting with "MZ"), which is packed in memory as `selfdoc pack` packs it
// with the file's name as title. "-" reads standard input (a plain text has no title then).

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace selfdoc {

// The self-displaying file's bytes, or the exit code once the reason is said on standard error.
std::variant<std::vector<std::uint8_t>, int> readShownFile(const std::string& path);

}  // namespace selfdoc
