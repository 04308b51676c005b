#pragma once
// Building a DOS environment block from NAME=VALUE settings typed in UTF-8.

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace selfdoc {

struct EnvironmentError {
    std::string message;
};

// The block as DOS keeps it: each "NAME=value" string in code page 437 and ended by NUL,
// then one more NUL (a block without variables is that one NUL). Refused: a setting without
// '=' or with an empty name, a NUL or a character outside code page 437, and a block larger
// than the 32 KB that DOS allows.
std::variant<std::vector<std::uint8_t>, EnvironmentError> makeEnvironmentBlock(std::span<const std::string> settings);

}  // namespace selfdoc
