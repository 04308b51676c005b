#pragma once
// A text made into a self-displaying file in memory, as `selfdoc pack` makes it and as `view`
// and `play` make one from a plain text: converted to code page 437, tabs expanded, packed,
// with what the user should hear about it said on standard error.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/text_encoding.hh"

namespace selfdoc {

// The title bar text of a --title argument in code page 437, or nothing once every
// character it cannot take is reported.
std::optional<std::vector<std::uint8_t>> titleBytes(std::string_view title, const TextOptions& options);

// The packed file, or nothing once every reason it cannot be packed is reported, the size
// first: a text too long for one document is refused before its characters are looked at,
// with how many parts 'pack --split' would make of it. `where` names the text in messages; `title` is code page 437; `translit` is how the hint names the
// option that replaces characters by near forms.
std::optional<std::vector<std::uint8_t>> packText(std::span<const std::uint8_t> text, const std::string& where,
                                                  std::span<const std::uint8_t> title, const TextOptions& options,
                                                  std::string_view translit = "--translit");

// A text as a series of self-displaying files, cut as text_parts cuts it: one file when the
// text fits one document, else part k of n titled "Title (k/n)". Nothing once every reason it
// cannot be packed is reported.
struct PackedParts {
    std::vector<std::vector<std::uint8_t>> files;
    std::uint64_t storedSize = 0;  // of the whole text, as text_parts counts it
};
std::optional<PackedParts> packTextParts(std::span<const std::uint8_t> text, const std::string& where,
                                         std::span<const std::uint8_t> title, const TextOptions& options,
                                         std::string_view translit = "--translit");

// A title bar text for a file name: UTF-8 where it is, near forms for what code page 437
// lacks, '?' for the rest, cut to the 80 cells of the bar.
std::vector<std::uint8_t> titleForName(std::string_view name);

}  // namespace selfdoc
