/*
 * Converts and appends the settings in the order given, stopping at the first bad one, so the
 * caller gets a whole block or an error.
 */
#include "pc/dos_environment.hh"

#include <algorithm>

#include "codepage/utf8.hh"

namespace selfdoc {

std::variant<std::vector<std::uint8_t>, EnvironmentError> makeEnvironmentBlock(std::span<const std::string> settings) {
    constexpr std::size_t maxBlockSize = 32768;
    std::vector<std::uint8_t> block;
    for (const auto& setting : settings) {
        const auto equals = setting.find('=');
        // "A=" passes with an empty value; "=A" does not.
        if (equals == std::string::npos || equals == 0)
            return EnvironmentError{"'" + setting + "' is not of the form NAME=VALUE"};
        const auto bytes = utf8ToCp437(setting);
        // A NUL inside a setting would end its string early.
        if (!bytes || std::find(bytes->begin(), bytes->end(), 0) != bytes->end())
            return EnvironmentError{"'" + setting + "' holds a character that code page 437 does not have"};
        block.insert(block.end(), bytes->begin(), bytes->end());
        block.push_back(0);
    }
    block.push_back(0);
    // The limit counts the closing NUL too.
    if (block.size() > maxBlockSize) return EnvironmentError{"the environment is larger than 32768 bytes"};
    return block;
}

}  // namespace selfdoc
