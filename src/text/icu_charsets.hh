#pragma once
// ICU's charset detector and converters, for texts that are not UTF-8: opened with dlopen the
// first time such a text is read, as the transliteration is, so that a UTF-8 or ASCII text
// never maps the library.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace selfdoc {

class IcuCharsets {
public:
    // The one instance, opened on first use; nullptr, with the reason in `why`, when ICU
    // cannot be loaded. Later calls give the same answer.
    static const IcuCharsets* get(std::string& why);

    // What the detector takes the bytes for, best first: ICU's charset names with its
    // confidence from 0 to 100.
    struct Match {
        std::string name;
        int confidence = 0;
    };
    std::vector<Match> detect(std::span<const std::uint8_t> sample) const;

    // ICU's canonical name of a converter ("windows-1252" for "cp1252"), or nothing when ICU
    // has no converter of that name.
    std::optional<std::string> converterName(std::string_view name) const;

    // The bytes read in `charset` and written as UTF-8, or nothing when the result would be
    // longer than `limit` bytes or ICU cannot convert; bytes that are not of the charset
    // become U+FFFD; a byte-order mark may stay at the start.
    std::optional<std::vector<std::uint8_t>> toUtf8(std::string_view charset, std::span<const std::uint8_t> bytes,
                                                    std::size_t limit) const;

    struct Functions;  // ICU's C functions, found by name in the library

private:
    explicit IcuCharsets(const Functions& icu);
    const Functions& icu_;
};

}  // namespace selfdoc
