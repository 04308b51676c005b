/*
 * Takes a text from raw bytes to packed files, or to the reasons it is refused. packText and
 * packTextParts both convert through convertReported, then hand code page 437 bytes to
 * packDocument, once or for each part. RefusedCharacters groups the characters that could not be
 * converted, for a text converted whole or in stretches. The setters check option values and give
 * back a message when they refuse one. What the user should hear is returned or appended to the
 * caller's `notices`, in the order the steps run.
 */
#include "text/text_package.hh"

#include <map>
#include <string>
#include <vector>

#include "codepage/cp437.hh"
#include "codepage/utf8.hh"
#include "host/console.hh"
#include "package/layout.hh"
#include "package/packer.hh"
#include "text/long_lines.hh"
#include "text/text_parts.hh"

namespace selfdoc {
namespace {

// The span borrows the characters, so the string behind `text` must outlive it.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Only a count of 1 goes without the "s", so 0 reads "0 characters"; the noun must be one that
// takes a plain "s".
std::string plural(std::size_t count, std::string_view noun) {
    return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

// "\"€\" U+20AC is not in code page 437: line 2, column 4" for one, or ": 12 times, on lines
// 2, 5, 9, ..." for more.
std::string refusedMessage(const Unmappable& first, std::size_t count, const std::vector<std::size_t>& lines) {
    if (count == 1) {
        return first.characterMessage() + ": line " + std::to_string(first.line) + ", column " +
               std::to_string(first.column);
    }
    std::string named;
    for (const std::size_t line : lines) named += (named.empty() ? "" : ", ") + std::to_string(line);
    // The 3 has to match linesNamed in RefusedCharacters::add: a full list with a higher count
    // ends in dots.
    const bool more = lines.size() == 3 && count > 3;
    return first.characterMessage() + ": " + std::to_string(count) + " times, on line" +
           (lines.size() == 1 ? " " : "s ") + named + (more ? ", ..." : "");
}

// What --translit would do first, then each character code page 437 lacks once, with how
// often and where; a text in a script of its own has many, and the list ends after a few.
void addUnmappable(std::vector<std::string>& reasons, const std::string& where, const ConvertedText& converted,
                   const TextOptions& options) {
    RefusedCharacters refused;
    // The text was converted whole, so its line numbers need no offset.
    refused.add(converted.unmappable, 0);
    refused.addReasons(reasons, where, options);
}

}  // namespace

// Stretches have to be added in text order, since `first` keeps the earliest place and the check
// for a repeated line looks only at the last one kept. at_ holds indexes into grouped_, which stay
// good when the vector grows, where pointers would not.
void RefusedCharacters::add(const std::vector<Unmappable>& unmappable, std::size_t linesBefore) {
    constexpr std::size_t linesNamed = 3;
    for (Unmappable bad : unmappable) {
        bad.line += linesBefore;
        // For a new character the index stored is the one the push_back below fills, so the two
        // must stay together. The entry starts with count 0 because the increment after it counts
        // the first occurrence too.
        const auto [found, added] = at_.try_emplace(bad.character, grouped_.size());
        if (added) grouped_.push_back(Character{bad, 0, {}});
        Character& character = grouped_[found->second];
        ++character.count;
        if (character.lines.size() < linesNamed && (character.lines.empty() || character.lines.back() != bad.line)) {
            character.lines.push_back(bad.line);
        }
        ++count_;
    }
}

// Call it only when something was added: an empty collection would still give a summary line,
// about 0 characters.
void RefusedCharacters::addReasons(std::vector<std::string>& reasons, const std::string& where,
                                   const TextOptions& options) const {
    // Keeps the list to 22 reasons at most. With 23 different characters it is the summary, 20
    // characters and "and 3 other characters".
    constexpr std::size_t charactersNamed = 20;
    reasons.push_back(where + ": " + plural(count_, "character") + (count_ == 1 ? " is" : " are") +
                      " not in code page 437" +
                      (grouped_.size() > 1 ? " (" + std::to_string(grouped_.size()) + " different)" : "") +
                      "; --translit transliterates " + (count_ == 1 ? "it" : "them") +
                      " (what has no form there becomes " + replacementName(options) + ", or what --replace C gives)");
    for (std::size_t i = 0; i < grouped_.size() && i < charactersNamed; ++i) {
        reasons.push_back(where + ": " + refusedMessage(grouped_[i].first, grouped_[i].count, grouped_[i].lines));
    }
    if (grouped_.size() > charactersNamed) {
        reasons.push_back(where + ": and " + plural(grouped_.size() - charactersNamed, "other character"));
    }
}

namespace {

// "N characters not in code page 437 changed: T transliterated, R replaced by '?'"; empty
// when nothing was changed.
std::string changedNotice(const std::string& where, const ConvertedText& converted, const TextOptions& options) {
    std::string out;
    // Comes before the test for changed characters, so it is said even when none was changed.
    if (converted.transliterationUnavailable) {
        out += "selfdoc: " + where + ": " + *converted.transliterationUnavailable + "\n";
    }
    const std::size_t changed = converted.transliterated + converted.replaced;
    if (changed == 0) return out;
    const std::string written = std::to_string(converted.transliterated) + " transliterated";
    const std::string replaced = std::to_string(converted.replaced) +
                                 (options.replacement ? " replaced by " + replacementName(options) : " dropped");
    out += "selfdoc: " + where + ": " + plural(changed, "character") + " not in code page 437 ";
    // One kind of change gets the short form, both get the figures: 5 and 0 read "5 characters ...
    // transliterated", 5 and 2 read "7 characters ... changed: 5 transliterated, 2 replaced by
    // '?'". Without a replacement the words are "dropped".
    if (converted.replaced == 0) {
        out += "transliterated";
    } else if (converted.transliterated == 0) {
        out += options.replacement ? "replaced by " + replacementName(options) : "dropped";
    } else {
        out += "changed: " + written + ", " + replaced;
    }
    return out + "\n";
}

}  // namespace

std::string conversionNotice(const std::string& where, const ConvertedText& converted, const TextOptions& options) {
    std::string out = changedNotice(where, converted, options);
    if (converted.folded > 0) {
        // C2 BB is the UTF-8 form of the mark », escaped so that it does not depend on the source
        // file's encoding. A hex digit right after \xBB would be read as part of the escape.
        out += "selfdoc: " + where + ": " + std::to_string(converted.folded) +
               (converted.folded == 1 ? " line" : " lines") + " longer than the viewer reaches (" +
               std::to_string(reachableLineBytes) + " bytes) folded; each row it goes on in opens with \xC2\xBB\n";
    }
    // Said only when the reading of tildes was left to the conversion; a user who chose one needs
    // no word about it.
    if (converted.tildes > 0 && options.tildes == TildeReading::automatic) {
        out += "selfdoc: " + where + ": " + tildeNotice(converted.tildes, converted.tildeSigns) + "\n";
    }
    return out;
}

std::string notUtf8Notice(const std::string& where, const NotUtf8& notUtf8) {
    constexpr char digits[] = "0123456789ABCDEF";
    // The upper four bits pick the first digit and the lower four the second: 0xE9 gives 14 and 9,
    // so "0xE9". Small values keep their leading zero.
    const std::string byte = {'0', 'x', digits[notUtf8.byte >> 4], digits[notUtf8.byte & 0xF]};
    return "selfdoc: " + where + ": not UTF-8 (byte " + byte + " on line " + std::to_string(notUtf8.line) + ", byte " +
           std::to_string(notUtf8.byteInLine) +
           "), read as code page 437; --encoding NAME reads the text in another charset (any ICU converter name)\n";
}

namespace {

void reportNotUtf8(const std::string& where, const NotUtf8& notUtf8, std::string& notices) {
    notices += notUtf8Notice(where, notUtf8);
}

}  // namespace

TextOptions shownTextOptions() {
    TextOptions options;
    options.transliterate = true;
    return options;
}

std::string replacementName(const TextOptions& options) {
    if (!options.replacement) return "nothing";
    const std::uint8_t byte = *options.replacement;
    return "'" + cp437GlyphUtf8(byte) + "'";
}

// Gives back nothing on success. A refused value leaves the options as they were.
std::optional<std::string> setReplacement(TextOptions& options, std::string_view value) {
    if (value.empty()) {
        options.replacement.reset();
        return std::nullopt;
    }
    const auto bytes = utf8ToCp437(value);
    // The optional and the size are tested first because the later tests read byte 0. The size is
    // that of the converted bytes, so "é", two bytes in UTF-8, passes as one, while "ab" is
    // refused.
    if (!bytes || bytes->size() != 1 || (*bytes)[0] < 0x20 || (*bytes)[0] == 0x7F || (*bytes)[0] == '~') {
        return "--replace takes one printable character that code page 437 has (not '~'), or '' to drop, not '" +
               shownName(value) + "'";
    }
    options.replacement = (*bytes)[0];
    return std::nullopt;
}

// Takes both spellings of colour; an unknown value leaves the setting alone and returns the
// message.
std::optional<std::string> setOverstrike(TextOptions& options, std::string_view value) {
    if (value == "colour" || value == "color") {
        options.overstrike = Overstrike::colour;
    } else if (value == "strip") {
        options.overstrike = Overstrike::strip;
    } else {
        return "--overstrike takes colour or strip, not '" + shownName(value) + "'";
    }
    return std::nullopt;
}

// Follows the same pattern as setOverstrike, for `options.ansi`.
std::optional<std::string> setAnsi(TextOptions& options, std::string_view value) {
    if (value == "colour" || value == "color") {
        options.ansi = Ansi::colour;
    } else if (value == "strip") {
        options.ansi = Ansi::strip;
    } else {
        return "--ansi takes colour or strip, not '" + shownName(value) + "'";
    }
    return std::nullopt;
}

std::variant<std::vector<std::uint8_t>, TextRefusal> titleBytes(std::string_view title, const TextOptions& options) {
    // Works on a copy, so that the tab and markup settings for a title do not reach the text's own
    // options. The length is not checked here: titleRefused and packDocument do that.
    TextOptions titleOptions = options;
    titleOptions.tabWidth = 0;
    titleOptions.markup = false;
    const ConvertedText converted = convertText(bytesOf(title), titleOptions);
    if (converted.unmappable.empty()) return converted.bytes;
    TextRefusal refusal;
    for (const Unmappable& bad : converted.unmappable) {
        // Each occurrence gets its own reason with its column; a title is short enough not to need
        // the grouping used for texts.
        refusal.reasons.push_back("the title, column " + std::to_string(bad.column) + ": " + bad.characterMessage());
    }
    return refusal;
}

namespace {

// What conversion changed, for the command to say.
void reportChanged(const std::string& where, const ConvertedText& converted, const TextOptions& options,
                   std::string& notices) {
    notices += conversionNotice(where, converted, options);
}

// The text converted, or why it cannot be. For `oneDocument` the size is checked first,
// before the characters code page 437 lacks are listed.
std::variant<ConvertedText, TextRefusal> convertReported(std::span<const std::uint8_t> text, const std::string& where,
                                                         const TextOptions& options, bool oneDocument,
                                                         std::string& notices) {
    ConvertedText converted = convertText(text, options);
    if (oneDocument) {
        // The size first: each character refused would take at least one byte.
        const auto stored = withCrLfLineEnds(converted.bytes);
        // Refused characters count as one byte each, the least they could take, so a text that
        // could not fit even then is refused for its size. With a capacity of 58883, 58880 bytes
        // as stored and 10 refused characters make 58890, which is too much.
        const std::uint64_t size = storedSize(stored) + converted.unmappable.size();
        if (size > documentCapacity) {
            // The text is refused either way; the cut is made only to word the advice.
            const auto cut = cutIntoParts(stored);
            // Stands when characters were refused as well: their final form may change the size,
            // so no number of parts is promised.
            std::string advice = "'selfdoc pack --split' cuts it into documents that fit";
            if (const auto* tooLong = std::get_if<LineTooLong>(&cut)) {
                advice = "its line " + std::to_string(tooLong->line) + " alone takes " + std::to_string(tooLong->size) +
                         ", so no cut fits it: break the line";
            } else if (converted.unmappable.empty()) {
                // No line was too long, so the variant must hold the parts, and with no character
                // refused their number is the one a split gives.
                const auto parts = std::get<std::vector<std::span<const std::uint8_t>>>(cut).size();
                advice = "'selfdoc pack --split' writes it as " + std::to_string(parts) + " documents that fit";
            }
            return TextRefusal{{where + ": " + tooLongForOneDocument(size) + "; " + advice}};
        }
    }
    if (!converted.unmappable.empty()) {
        TextRefusal refusal;
        addUnmappable(refusal.reasons, where, converted, options);
        return refusal;
    }
    // Reached only by a text that converted in full. A refusal that comes later, such as
    // packDocument's, leaves this notice in place.
    if (converted.notUtf8) reportNotUtf8(where, *converted.notUtf8, notices);
    return converted;
}

}  // namespace

std::optional<TextRefusal> titleRefused(std::span<const std::uint8_t> title) {
    // Code page 437 has one byte for each cell, so the byte count is the width; a title exactly as
    // wide as the bar still fits.
    if (title.size() <= layout::titleWidth) return std::nullopt;
    return TextRefusal{{"the title has " + std::to_string(title.size()) + " characters; at most " +
                        std::to_string(layout::titleWidth) + " fit in the title bar"}};
}

std::variant<std::vector<std::uint8_t>, TextRefusal> packText(std::span<const std::uint8_t> text,
                                                              const std::string& name,
                                                              std::span<const std::uint8_t> title,
                                                              const TextOptions& options, std::string& notices) {
    const std::string where = shownName(name);
    // Passing true asks for the size check, since the whole text must go into one document.
    const auto conversion = convertReported(text, where, options, true, notices);
    if (const auto* refusal = std::get_if<TextRefusal>(&conversion)) return *refusal;
    const auto& converted = std::get<ConvertedText>(conversion);
    auto packed = packDocument(converted.bytes, title);
    if (auto* error = std::get_if<PackageError>(&packed)) {
        // Only the title and the size of the text can be refused.
        const bool titleTooLong = title.size() > layout::titleWidth;
        // The text's name goes in front only when the text is at fault, not the title.
        return TextRefusal{{(titleTooLong ? std::string() : where + ": ") + error->message}};
    }
    // Waits until packing has succeeded, so a refused text does not report changes to a file that
    // was not made.
    reportChanged(where, converted, options, notices);
    return std::move(std::get<std::vector<std::uint8_t>>(packed));
}

std::variant<PackedParts, TextRefusal> packTextParts(std::span<const std::uint8_t> text, const std::string& name,
                                                     std::span<const std::uint8_t> title, const TextOptions& options,
                                                     std::string& notices) {
    const std::string where = shownName(name);
    // Checked here because partTitle cuts titles to fit: packDocument would not notice an overlong
    // one in a series, and it would be shortened silently instead of refused.
    if (auto refusal = titleRefused(title)) return *refusal;
    // Passing false skips the size check, as a text too long for one document is what gets cut
    // here.
    const auto conversion = convertReported(text, where, options, false, notices);
    if (const auto* refusal = std::get_if<TextRefusal>(&conversion)) return *refusal;
    const auto& converted = std::get<ConvertedText>(conversion);
    // The parts are spans into this vector, so it must live until the last one is packed.
    const std::vector<std::uint8_t> stored = withCrLfLineEnds(converted.bytes);
    const auto cut = cutIntoParts(stored);
    if (const auto* tooLong = std::get_if<LineTooLong>(&cut))
        return TextRefusal{{where + ": " + lineTooLongMessage(*tooLong)}};
    const auto& parts = std::get<std::vector<std::span<const std::uint8_t>>>(cut);
    PackedParts packed;
    packed.storedSize = storedSize(stored);
    // Counts from 1 because k is the number shown in the title and in messages.
    for (std::size_t k = 1; k <= parts.size(); ++k) {
        auto file = packDocument(parts[k - 1], partTitle(title, k, parts.size()));
        if (auto* error = std::get_if<PackageError>(&file)) {
            // One part that fails refuses the whole series; the files already packed are dropped.
            return TextRefusal{{where + ": part " + std::to_string(k) + ": " + error->message}};
        }
        packed.files.push_back(std::move(std::get<std::vector<std::uint8_t>>(file)));
    }
    // Said once for the whole text, not once for each part.
    reportChanged(where, converted, options, notices);
    return packed;
}

// Does for an already converted text what packing does, without the size check. A refusal returns
// before `notices` is touched.
std::optional<TextRefusal> reportConversion(const std::string& where, const ConvertedText& converted,
                                            const TextOptions& options, std::string& notices) {
    if (!converted.unmappable.empty()) {
        TextRefusal refusal;
        addUnmappable(refusal.reasons, where, converted, options);
        return refusal;
    }
    if (converted.notUtf8) reportNotUtf8(where, *converted.notUtf8, notices);
    reportChanged(where, converted, options, notices);
    return std::nullopt;
}

// Unlike titleBytes it never refuses: characters are transliterated whatever the options say, and
// a name too long is cut. Of a 95 character name the first 80 are kept.
std::vector<std::uint8_t> titleForName(std::string_view name, const TextOptions& options) {
    TextOptions titleOptions = options;
    titleOptions.transliterate = true;
    titleOptions.tabWidth = 0;
    titleOptions.markup = false;
    std::vector<std::uint8_t> out = convertText(bytesOf(name), titleOptions).bytes;
    if (out.size() > layout::titleWidth) out.resize(layout::titleWidth);
    return out;
}

}  // namespace selfdoc
