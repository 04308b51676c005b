#pragma once
// A text made into a self-displaying file in memory, as `selfdoc pack` makes it and as `view`,
// `play`, `check` and `shot` make one from a plain text: converted to code page 437, tabs
// expanded, packed; what the user should hear about it is given back for the command to say.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "text/text_conversion.hh"

namespace selfdoc {

// Why a text or a title cannot be packed: every reason, one line each ("WHERE: ..."), for the
// command to say, each after its own "selfdoc: ".
struct TextRefusal {
    std::vector<std::string> reasons;
};

// How `view`, `play`, `check` and `shot` take a plain text: transliterated.
TextOptions shownTextOptions();

// The title bar text of a --title argument in code page 437, or every character it cannot
// take.
std::variant<std::vector<std::uint8_t>, TextRefusal> titleBytes(std::string_view title, const TextOptions& options);

// Why a title bar text cannot be a document's: longer than the bar.
std::optional<TextRefusal> titleRefused(std::span<const std::uint8_t> title);

// The packed file, or every reason it cannot be packed, the size first: a text too long for one document is refused
// before its characters are looked at, with how many parts 'pack --split' would make of it. `where` names the text in
// messages; `title` is code page 437. What conversion changed (a text not UTF-8, characters changed) is added
// to `notices`, lines ended by LF, for the command to say, even when the text is refused.
std::variant<std::vector<std::uint8_t>, TextRefusal> packText(std::span<const std::uint8_t> text,
                                                              const std::string& where,
                                                              std::span<const std::uint8_t> title,
                                                              const TextOptions& options, std::string& notices);

// A text as a series of self-displaying files, cut as text_parts cuts it: one file when the
// text fits one document, else part k of n titled "Title (k/n)"; or why it cannot be packed.
// What conversion changed goes as for packText.
struct PackedParts {
    std::vector<std::vector<std::uint8_t>> files;
    std::uint64_t storedSize = 0;  // of the whole text, as text_parts counts it
};
std::variant<PackedParts, TextRefusal> packTextParts(std::span<const std::uint8_t> text, const std::string& where,
                                                     std::span<const std::uint8_t> title, const TextOptions& options,
                                                     std::string& notices);

// "selfdoc: WHERE: N characters not in code page 437 transliterated" (or changed: T
// transliterated, R replaced by '?'), a line ended by LF; empty when nothing was changed.
std::string conversionNotice(const std::string& where, const ConvertedText& converted, const TextOptions& options);
// "selfdoc: WHERE: not UTF-8 (byte 0xE9 on line 3, byte 7), read as code page 437; ...", a
// line ended by LF.
std::string notUtf8Notice(const std::string& where, const NotUtf8& notUtf8);

// The characters code page 437 lacks in a text converted a stretch at a time: each once, in
// the order the text first has them, with how often and on which lines (the first few), in
// memory that grows with the characters, not the text.
class RefusedCharacters {
public:
    // A stretch's refused characters; its lines follow `linesBefore` lines of the text.
    void add(const std::vector<Unmappable>& unmappable, std::size_t linesBefore);
    bool empty() const { return count_ == 0; }
    // What --translit would do of them, then each character once, as packing refuses them.
    void addReasons(std::vector<std::string>& reasons, const std::string& where, const TextOptions& options) const;

private:
    struct Character {
        Unmappable first;
        std::size_t count = 0;
        std::vector<std::size_t> lines;
    };
    std::vector<Character> grouped_;
    std::map<char32_t, std::size_t> at_;
    std::size_t count_ = 0;
};

// What converting a text refused, as packing refuses it: every refused character listed with
// what --translit would do; else nothing, and a text not UTF-8 and the characters changed are
// added to `notices`.
std::optional<TextRefusal> reportConversion(const std::string& where, const ConvertedText& converted,
                                            const TextOptions& options, std::string& notices);

// A title bar text for a file name: converted as a shown text is (its replacement for what
// has no form), cut to the 80 cells of the bar.
std::vector<std::uint8_t> titleForName(std::string_view name, const TextOptions& options = shownTextOptions());

// Sets what `--replace VALUE` asks for: one character that code page 437 has, printable and
// not a tilde ("" drops the characters); a message naming the fault otherwise.
std::optional<std::string> setReplacement(TextOptions& options, std::string_view value);
// Sets what `--overstrike VALUE` asks for: colour or strip; a message otherwise.
std::optional<std::string> setOverstrike(TextOptions& options, std::string_view value);

// Sets what `--ansi VALUE` asks for: colour or strip; a message otherwise.
std::optional<std::string> setAnsi(TextOptions& options, std::string_view value);

// "'?'", or "nothing" when the replacement drops the characters: for messages.
std::string replacementName(const TextOptions& options);

}  // namespace selfdoc
