#pragma once
// Texts and files for the package tests: synthetic documents of a given size, files packed
// from them, and the broken files that reading must refuse.

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace selfdoc::fixtures {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A text of exactly `bytes` bytes in `lines` lines, each ended by CR LF, of varied letters.
inline Bytes syntheticText(std::size_t bytes, std::size_t lines) {
    Bytes text;
    if (lines == 0) return text;
    const std::size_t content = bytes - 2 * lines;
    for (std::size_t line = 0; line < lines; ++line) {
        const std::size_t length = content / lines + (line < content % lines ? 1 : 0);
        for (std::size_t i = 0; i < length; ++i) text.push_back(static_cast<std::uint8_t>('a' + (line + i) % 26));
        text.push_back('\r');
        text.push_back('\n');
    }
    return text;
}

inline std::uint16_t wordAt(const Bytes& file, std::size_t offset) {
    return static_cast<std::uint16_t>(file.at(offset) | file.at(offset + 1) << 8);
}

inline void setWord(Bytes& file, std::size_t offset, std::uint16_t value) {
    file.at(offset) = static_cast<std::uint8_t>(value);
    file.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
}

// A file that breaks one invariant, and the reason reading gives for it.
struct BrokenFile {
    std::string name;
    std::function<void(Bytes&)> breakIt;
    std::string message;
};
// Test names and failure output show the case by its name.
inline void PrintTo(const BrokenFile& file, std::ostream* out) { *out << file.name; }

// Cases built on the packed file of "one\r\ntwo\r\nthree\r\n" (6485 bytes, table at 0x1A0D).
std::vector<BrokenFile> brokenFiles();
// Our image and header with `text` and its LineTable laid in as they stand, no CR added: a
// file whose lines end in LF alone, as another packer may leave them.
Bytes fileWithRawText(const std::string& text);
Bytes brokenFilesBase();

}  // namespace selfdoc::fixtures
