#pragma once
// What `pack` reads: a text file or a pipe, uncompressed and read in its charset, up to the
// bound a shown text has (longTextLimit). A text within textFileLimit is held and converted
// whole as it always was; a longer one is converted a part at a time (LongText), read from its
// file in pieces when it needs neither uncompressing nor another charset first.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "text/long_text.hh"
#include "text/text_conversion.hh"
#include "text/text_package.hh"

namespace selfdoc {

struct PackInput {
    // The text as UTF-8 or code page 437 (as the options then say).
    LongTextInput text;
    // The bytes of `text`, when it is short enough to be converted whole.
    std::optional<std::vector<std::uint8_t>> whole;
};

// The text, or the exit code once the reason is said; what was chosen of its charset is said
// at once, and `options` set to it.
std::variant<PackInput, int> readPackInput(const std::string& path, bool pipe, TextOptions& options);

// What converting the text with `options` (not transliterating) refuses, found a stretch at a
// time: the characters code page 437 lacks, and the size the text would take as stored, each
// refused character counted as a byte (it would take one at the least).
struct TextScan {
    RefusedCharacters refused;
    std::uint64_t storedSize = 0;
};
TextScan scanText(const LongTextInput& text, const TextOptions& options);

// The stored text of a split text's parts as they are found, kept in an unnamed temporary
// file until they are written (their titles need how many there are), so that the text is
// converted once and no more than a part of it is in memory. A part that cannot be kept
// (no temporary file, a full disk) is not; the caller converts it again.
class PartSpool {
public:
    PartSpool();
    PartSpool(const PartSpool&) = delete;
    PartSpool& operator=(const PartSpool&) = delete;
    ~PartSpool();
    // Keeps the next part; false once a part could not be kept.
    bool add(std::span<const std::uint8_t> stored);
    // Part k, when every part up to it was kept.
    std::optional<std::vector<std::uint8_t>> part(std::size_t k) const;

private:
    std::FILE* file_;
    std::vector<std::uint64_t> starts_{0};  // where each part begins, then where the last ends
};

}  // namespace selfdoc
