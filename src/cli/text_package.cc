/*
 * Packs a plain text into a self-displaying file and tells the user what happened on the way.
 * packText converts first, stops if any character was refused, then packs, and gives its warning
 * about the line ends only once packing has worked. Titles come in two ways: titleBytes is strict
 * and reports what it cannot take, while titleForName makes do with any name. Failure is an empty
 * optional whose reason has already been written, so callers need not explain it again.
 */
#include "cli/text_package.hh"

#include <string>

#include "package/layout.hh"
#include "package/packer.hh"
#include "platform/console.hh"
#include "platform/cp437.hh"

namespace selfdoc {
namespace {

// Only a view: the characters must outlive the span.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Anything but 1 takes the "s", so 0 gives "0 characters".
std::string plural(std::size_t count, std::string_view noun) {
    return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

// One line for each character code page 437 lacks, then what --translit would do of them.
void reportUnmappable(const std::string& where, const ConvertedText& converted, std::string_view translit) {
    for (const Unmappable& bad : converted.unmappable)
        writeError("selfdoc: " + where + ": " + bad.message() + "\n");
    // The caller comes here only with at least one refused character; with none, the equality
    // below would hold as 0 == 0.
    const std::size_t count = converted.unmappable.size();
    std::string line = "selfdoc: " + where + ": " + plural(count, "character") + (count == 1 ? " is" : " are") +
                       " not in code page 437";
    // With transliteration already on, transliterable is 0 and no hint is given. Otherwise 3
    // refused characters of which 2 have near forms give "replaces 2 of them".
    if (converted.transliterable == count) {
        line += "; " + std::string(translit) + " replaces " + (count == 1 ? "it" : "them") + " by the nearest form";
    } else if (converted.transliterable > 0) {
        line += "; " + std::string(translit) + " replaces " + std::to_string(converted.transliterable) +
                " of them by the nearest form";
    }
    writeError(line + "\n");
}

void reportNotUtf8(const std::string& where, const NotUtf8& notUtf8) {
    constexpr char digits[] = "0123456789ABCDEF";
    // The two halves of the byte, high one first: 0xE9 gives "0xE9".
    const std::string byte = {'0', 'x', digits[notUtf8.byte >> 4], digits[notUtf8.byte & 0xF]};
    writeError("selfdoc: " + where + ": not UTF-8 (byte " + byte + " on line " + std::to_string(notUtf8.line) +
               ", byte " + std::to_string(notUtf8.byteInLine) +
               "), read as code page 437; a Latin-1 text converts first with 'iconv -f LATIN1 -t UTF-8'\n");
}

// A CR that no LF follows stays in its line and shows as a glyph; worth a word to the user.
void warnAboutLoneCr(const std::string& where, std::span<const std::uint8_t> text) {
    std::size_t line = 1;
    std::size_t firstLine = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') ++line;
        // The end is tested first, so the last byte never looks past the text; a CR there counts
        // as lone. In CR CR LF only the first CR counts, as the second has its LF.
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) {
            if (count++ == 0) firstLine = line;
        }
    }
    if (count == 0) return;
    writeError("selfdoc: warning: " + where + ": " + std::to_string(count) + (count == 1 ? " CR" : " CRs") +
               " not followed by LF (first on line " + std::to_string(firstLine) +
               "); kept as characters of their lines\n");
}

}  // namespace

std::optional<std::vector<std::uint8_t>> titleBytes(std::string_view title, const TextOptions& options) {
    TextOptions titleOptions = options;
    // Tabs stay single bytes in a title instead of growing into blanks.
    titleOptions.tabWidth = 0;
    const ConvertedText converted = convertText(bytesOf(title), titleOptions);
    for (const Unmappable& bad : converted.unmappable) {
        writeError("selfdoc: the title, column " + std::to_string(bad.column) + ": " + bad.characterMessage() + "\n");
    }
    // Tested after the loop, so that every bad character has been reported before the title is
    // refused.
    if (!converted.unmappable.empty()) return std::nullopt;
    return converted.bytes;
}

std::optional<std::vector<std::uint8_t>> packText(std::span<const std::uint8_t> text, const std::string& name,
                                                  std::span<const std::uint8_t> title, const TextOptions& options,
                                                  std::string_view translit) {
    const std::string where = shownName(name);
    const ConvertedText converted = convertText(text, options);
    // Must come before packing, as the converted bytes lack the refused characters.
    if (!converted.unmappable.empty()) {
        reportUnmappable(where, converted, translit);
        return std::nullopt;
    }
    // Not a failure: the bytes were kept as code page 437 and packing goes on.
    if (converted.notUtf8) reportNotUtf8(where, *converted.notUtf8);

    auto packed = packDocument(converted.bytes, title);
    if (auto* error = std::get_if<PackageError>(&packed)) {
        // Only the title and the size of the text can be refused.
        const bool titleRefused = title.size() > layout::titleWidth;
        // A refused title is not the text's fault, so the message then leaves out the text's name.
        writeError("selfdoc: " + (titleRefused ? std::string() : where + ": ") + error->message + "\n");
        return std::nullopt;
    }
    warnAboutLoneCr(where, converted.bytes);
    if (options.transliterate && converted.transliterated > 0) {
        writeError("selfdoc: " + where + ": --translit replaced " + plural(converted.transliterated, "character") +
                   " by the nearest code page 437 form\n");
    }
    // Moves the packed file out of the variant, which saves a copy of the whole document.
    return std::move(std::get<std::vector<std::uint8_t>>(packed));
}

// Always gives a title, without a message. Near forms are used here whether or not the user asked
// for transliteration, unlike in convertText.
std::vector<std::uint8_t> titleForName(std::string_view name) {
    const auto characters = decodeUtf8(bytesOf(name));
    std::vector<std::uint8_t> out;
    if (!characters) {
        out.assign(name.begin(), name.end());  // not UTF-8: code page 437 as it stands
    } else {
        for (const char32_t character : *characters) {
            if (const auto byte = unicodeToCp437(character)) {
                out.push_back(*byte);
            } else if (const auto form = nearForm(character)) {
                out.insert(out.end(), form->begin(), form->end());
            } else {
                out.push_back('?');
            }
        }
    }
    // Cuts after replacement and counts bytes, one per cell: 79 letters and an ellipsis make 82
    // bytes, of which 80 stay, the last being a single dot.
    if (out.size() > layout::titleWidth) out.resize(layout::titleWidth);
    return out;
}

}  // namespace selfdoc
