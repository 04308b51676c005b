#include "text/text_conversion.hh"

#include <algorithm>
#include <array>
#include <string_view>

#include "codepage/cp437.hh"
#include "codepage/utf8.hh"
#include "text/ansi_colours.hh"
#include "text/latin_transliteration.hh"
#include "text/long_lines.hh"

namespace selfdoc {
namespace {

struct NearForm {
    char32_t character;
    std::string_view form;  // code page 437 bytes
};

// Sorted by character. Typographic punctuation and the common signs that code page 437
// lacks, where a form of our own reads better than ICU's ("--" for the em dash, the PC's
// bullet); its own characters (« » • · ° ± ½ £ ¥ and the rest) never need one.
constexpr std::array nearForms = {
    NearForm{U'\u00A9', "(C)"},  NearForm{U'\u00AD', ""},     NearForm{U'\u00AE', "(R)"},  NearForm{U'\u00D7', "x"},
    NearForm{U'\u2002', " "},    NearForm{U'\u2003', " "},    NearForm{U'\u2004', " "},    NearForm{U'\u2005', " "},
    NearForm{U'\u2006', " "},    NearForm{U'\u2007', " "},    NearForm{U'\u2008', " "},    NearForm{U'\u2009', " "},
    NearForm{U'\u200A', " "},    NearForm{U'\u200B', ""},     NearForm{U'\u200C', ""},     NearForm{U'\u2010', "-"},
    NearForm{U'\u2011', "-"},    NearForm{U'\u2012', "-"},    NearForm{U'\u2013', "-"},    NearForm{U'\u2014', "--"},
    NearForm{U'\u2015', "--"},   NearForm{U'\u2018', "'"},    NearForm{U'\u2019', "'"},    NearForm{U'\u201A', "'"},
    NearForm{U'\u201B', "'"},    NearForm{U'\u201C', "\""},   NearForm{U'\u201D', "\""},   NearForm{U'\u201E', "\""},
    NearForm{U'\u201F', "\""},   NearForm{U'\u2023', "\x07"}, NearForm{U'\u2026', "..."},  NearForm{U'\u2027', "\xFA"},
    NearForm{U'\u202F', " "},    NearForm{U'\u2032', "'"},    NearForm{U'\u2033', "\""},   NearForm{U'\u2039', "<"},
    NearForm{U'\u203A', ">"},    NearForm{U'\u2043', "-"},    NearForm{U'\u205F', " "},    NearForm{U'\u2060', ""},
    NearForm{U'\u20AC', "EUR"},  NearForm{U'\u2122', "TM"},   NearForm{U'\u2212', "-"},    NearForm{U'\u25AA', "\xFE"},
    NearForm{U'\u25CF', "\x07"}, NearForm{U'\u25E6', "o"},    NearForm{U'\u2981', "\x07"}, NearForm{U'\uFEFF', ""},
};
static_assert(std::ranges::is_sorted(nearForms, {}, &NearForm::character));

// Characters that show nothing by themselves; their code point alone names them.
bool invisible(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD || (c >= 0x300 && c <= 0x36F) ||
           (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) || (c >= 0x2060 && c <= 0x206F) ||
           (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

// What joins emoji into one picture or styles one (the joiner, variation selectors, skin
// tones, tags): nothing by itself, and a joined picture takes one replacement.
bool emojiPart(char32_t c) {
    return c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
           (c >= 0xE0020 && c <= 0xE007F);
}

// Letters and signs that ICU's transforms leave as they were or write in letters that
// neither code page 437 nor "Latin-ASCII" has: the phonetic letters of ICU's IPA
// transcriptions (Uyghur) and of Ethiopic and Thai romanisation, and the letters of Urdu and
// Uyghur that "Arabic-Latin" does not know. Sorted by character; each takes its usual Latin
// spelling (ʹ, BGN's soft sign, as Latin-ASCII writes it); the length mark ː is dropped.
constexpr std::array afterTransliterationForms = {
    NearForm{U'\u01C3', "!"},  NearForm{U'\u01DD', "e"},  NearForm{U'\u0250', "a"},  NearForm{U'\u0251', "a"},
    NearForm{U'\u0252', "o"},  NearForm{U'\u0253', "b"},  NearForm{U'\u0254', "o"},  NearForm{U'\u0255', "sh"},
    NearForm{U'\u0256', "d"},  NearForm{U'\u0257', "d"},  NearForm{U'\u0258', "e"},  NearForm{U'\u0259', "e"},
    NearForm{U'\u025B', "e"},  NearForm{U'\u025C', "e"},  NearForm{U'\u025F', "j"},  NearForm{U'\u0260', "g"},
    NearForm{U'\u0261', "g"},  NearForm{U'\u0263', "gh"}, NearForm{U'\u0266', "h"},  NearForm{U'\u0268', "i"},
    NearForm{U'\u026A', "i"},  NearForm{U'\u026D', "l"},  NearForm{U'\u026F', "u"},  NearForm{U'\u0272', "ny"},
    NearForm{U'\u0273', "n"},  NearForm{U'\u0275', "o"},  NearForm{U'\u0279', "r"},  NearForm{U'\u027B', "r"},
    NearForm{U'\u027E', "r"},  NearForm{U'\u0281', "gh"}, NearForm{U'\u0282', "sh"}, NearForm{U'\u0283', "sh"},
    NearForm{U'\u0288', "t"},  NearForm{U'\u0289', "u"},  NearForm{U'\u028A', "u"},  NearForm{U'\u028B', "v"},
    NearForm{U'\u028C', "a"},  NearForm{U'\u028E', "ly"}, NearForm{U'\u028F', "y"},  NearForm{U'\u0290', "zh"},
    NearForm{U'\u0291', "zh"}, NearForm{U'\u0292', "zh"}, NearForm{U'\u0294', "'"},  NearForm{U'\u0295', "'"},
    NearForm{U'\u029D', "j"},  NearForm{U'\u02B9', "'"},  NearForm{U'\u02BA', "\""}, NearForm{U'\u02BE', "'"},
    NearForm{U'\u02BF', "'"},  NearForm{U'\u02D0', ""},   NearForm{U'\u0589', "."},  NearForm{U'\u060C', ","},
    NearForm{U'\u061B', ";"},  NearForm{U'\u061F', "?"},  NearForm{U'\u0679', "t"},  NearForm{U'\u0688', "d"},
    NearForm{U'\u0691', "r"},  NearForm{U'\u06AD', "ng"}, NearForm{U'\u06BA', "n"},  NearForm{U'\u06BE', "h"},
    NearForm{U'\u06C1', "h"},  NearForm{U'\u06C6', "o"},  NearForm{U'\u06C7', "u"},  NearForm{U'\u06C8', "\x81"},
    NearForm{U'\u06CB', "w"},  NearForm{U'\u06D0', "e"},  NearForm{U'\u06D2', "e"},  NearForm{U'\u06D4', "."},
    NearForm{U'\u06D5', "e"},  NearForm{U'\u1362', "."},  NearForm{U'\u1363', ","},  NearForm{U'\u1364', ";"},
    NearForm{U'\u1365', ":"},  NearForm{U'\u1366', ":"},  NearForm{U'\u1367', "?"},
};
static_assert(std::ranges::is_sorted(afterTransliterationForms, {}, &NearForm::character));

// Phonetic signs of ICU's IPA output that Latin spelling writes by their place: the length mark doubles the sound
// before it (Uyghur hɛmːɛ is hemme), and the glottal stop that opens a word is not written (ʔadɛm is adem); elsewhere
// it is an apostrophe.
void spellPhonetic(std::u32string& latin) {
    // The affricates as English spells them: t͡ʃ (Uyghur چ) is ch, d͡ʒ (ج) is j.
    for (const auto& [ipa, spelt] :
         {std::pair<std::u32string_view, std::u32string_view>{U"t\u0361\u0283", U"ch"}, {U"d\u0361\u0292", U"j"}}) {
        for (std::size_t at = 0; (at = latin.find(ipa, at)) != std::u32string::npos; at += spelt.size()) {
            latin.replace(at, ipa.size(), spelt);
        }
    }
    std::u32string out;
    out.reserve(latin.size());
    for (const char32_t c : latin) {
        if (c == U'\u02D0' && !out.empty() && out.back() != ' ') {
            out += out.back();
        } else if (c != U'\u0294' || (!out.empty() && out.back() != ' ')) {
            out += c;
        }
    }
    latin = std::move(out);
}

std::optional<std::string_view> afterTransliterationForm(char32_t character) {
    const auto found = std::lower_bound(afterTransliterationForms.begin(), afterTransliterationForms.end(), character,
                                        [](const NearForm& entry, char32_t c) { return entry.character < c; });
    if (found == afterTransliterationForms.end() || found->character != character) return std::nullopt;
    return found->form;
}

// Letters that only Uyghur writes among the languages in Arabic letters that ICU romanises:
// a text that holds them is Uyghur, which "Arabic-Latin" reads wrongly (its vowels are
// letters, which Arabic leaves unwritten).
bool uyghurLetter(char32_t c) {
    return c == 0x06D0 || c == 0x06C6 || c == 0x06C7 || c == 0x06C8 || c == 0x06CB || c == 0x06AD || c == 0x06D5;
}

bool arabicLetter(char32_t c) { return (c >= 0x0600 && c <= 0x06FF) || (c >= 0xFB50 && c <= 0xFEFF); }

// ICU's transform for a script that "Any-Latin" leaves alone or writes poorly, by the first
// letter of a run: Sinhala, which it lacks; Ethiopic, which it writes with letters that
// neither code page 437 nor ASCII has (BGN's spelling instead, as for Russian); Uyghur.
std::optional<std::u16string_view> scriptTransform(char32_t first, bool uyghurText) {
    if (first >= 0x0D80 && first <= 0x0DFF) return u"si-si_Latn";
    if ((first >= 0x1200 && first <= 0x139F) || (first >= 0x2D80 && first <= 0x2DDF) ||
        (first >= 0xAB00 && first <= 0xAB2F)) {
        return u"am-am_Latn/BGN";
    }
    if (uyghurText && arabicLetter(first)) return u"ug-ug_FONIPA";
    return std::nullopt;
}

bool greekLetter(char32_t c) { return (c >= 0x370 && c <= 0x3FF) || (c >= 0x1F00 && c <= 0x1FFF); }

// Where transliteration writes the text anew: every character that code page 437 lacks and
// has no near form for, and with it the whole Greek word it stands in. Code page 437 has a
// few Greek letters (α σ ε π Ω ...): kept alone (π r², 5 Ω) they read well, but kept inside
// a word whose other letters become Latin they would make "Kαlemérα" of it.
std::vector<bool> placesToTransliterate(std::u32string_view text) {
    std::vector<bool> here(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) here[i] = !unicodeToCp437(text[i]) && !nearForm(text[i]);
    for (std::size_t start = 0; start < text.size();) {
        if (!greekLetter(text[start])) {
            ++start;
            continue;
        }
        std::size_t end = start;
        bool any = false;
        for (; end < text.size() && greekLetter(text[end]); ++end) any = any || here[end];
        if (any)
            std::fill(here.begin() + static_cast<std::ptrdiff_t>(start),
                      here.begin() + static_cast<std::ptrdiff_t>(end), true);
        start = end;
    }
    return here;
}

// The combining marks that a composed letter may have been written with (e and U+0301).
bool combiningMark(char32_t c) {
    return (c >= 0x300 && c <= 0x36F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0x3099 && c <= 0x309A);
}

std::string codePointName(char32_t character) {
    constexpr char digits[] = "0123456789ABCDEF";
    std::string code;
    for (char32_t rest = character; rest != 0 || code.size() < 4; rest >>= 4) {
        code.insert(code.begin(), digits[rest & 0xF]);
    }
    return "U+" + code;
}

NotUtf8 firstInvalidByte(std::span<const std::uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    NotUtf8 where{1, 1, 0};
    std::size_t lineStart = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        if (!nextCodePoint(text, at)) {
            where.byteInLine = start - lineStart + 1;
            where.byte = bytes[start];
            return where;
        }
        if (text[start] == '\n') {
            ++where.line;
            lineStart = at;
        }
    }
    return where;
}

// Overstrike styles, as bits.
constexpr std::uint8_t plain = 0;
constexpr std::uint8_t bold = 1;
constexpr std::uint8_t underlined = 2;

std::uint8_t attributeOf(std::uint8_t style) {
    if (style & bold) return overstrikeColour::bold;
    if (style & underlined) return overstrikeColour::underlined;
    return overstrikeColour::normal;
}

constexpr std::uint8_t normalAttribute = overstrikeColour::normal;

bool overstrikable(char32_t c) { return c != '\b' && c != '\n' && c != '\r'; }

// The text with its overstrike resolved: "X\bX" is a bold X, "_\bX" and "X\b_" an underlined
// X, in any chain ("_\bX\bX" both). A backspace that joins nothing (at a line's start,
// between two different letters) stays a character. Each character's attribute is the one
// `attributes` (the ANSI colours, empty for none) gives it, or with `colours` the one its
// overstrike shows; `attributes` is empty when all are normal.
struct Resolved {
    std::u32string characters;
    std::vector<std::uint8_t> attributes;
    std::size_t overstruck = 0;
};

Resolved resolveOverstrike(std::u32string&& text, std::vector<std::uint8_t>&& attributes, bool colours) {
    Resolved out;
    if (text.find(U'\b') == std::u32string::npos) {
        out.characters = std::move(text);
        out.attributes = std::move(attributes);
        return out;
    }
    out.characters.reserve(text.size());
    out.attributes.reserve(text.size());
    bool anyAttribute = !attributes.empty();
    for (std::size_t at = 0; at < text.size();) {
        const std::uint8_t given = attributes.empty() ? overstrikeColour::normal : attributes[at];
        char32_t shown = text[at++];
        std::uint8_t style = plain;
        while (overstrikable(shown) && at + 1 < text.size() && text[at] == '\b' && overstrikable(text[at + 1])) {
            const char32_t over = text[at + 1];
            if (over == shown) {
                style |= bold;
            } else if (shown == '_') {
                style |= underlined;
                shown = over;
            } else if (over == '_') {
                style |= underlined;
            } else {
                break;  // two different letters: the backspace stays
            }
            at += 2;
        }
        out.characters += shown;
        const bool overstruck = style != plain && colours;
        out.attributes.push_back(overstruck ? attributeOf(style) : given);
        anyAttribute = anyAttribute || overstruck;
        if (style != plain) ++out.overstruck;
    }
    if (!anyAttribute) out.attributes.clear();
    return out;
}

// Writes the converted text: colour codes where the attribute changes, tildes
// doubled where they must stay tildes, tabs expanded.
class Writer {
public:
    Writer(const TextOptions& options, bool escapeTextTildes, std::size_t size)
        : tabWidth_(options.tabWidth), markup_(options.markup), escapeTextTildes_(escapeTextTildes) {
        out_.reserve(size + size / 8);
    }

    // A byte that the text itself holds (its own markup stays markup unless escaped).
    void textByte(std::uint8_t byte, std::uint8_t attribute) {
        setAttribute(attribute);
        if (byte == '\t' && tabWidth_ != 0) {
            do push(' ');
            while (++column_ % tabWidth_ != 0);
            return;
        }
        if (byte == '~' && escapeTextTildes_) {
            escapedTilde();
            return;
        }
        push(byte);
        column_ = byte == '\n' || byte == '\r' ? 0 : column_ + 1;
    }

    // Bytes that conversion made: a tilde among them is a tilde, never markup.
    void madeBytes(std::string_view bytes, std::uint8_t attribute) {
        setAttribute(attribute);
        for (const char byte : bytes) {
            if (byte == '~' && markup_) {
                escapedTilde();
                continue;
            }
            push(static_cast<std::uint8_t>(byte));
            ++column_;
        }
    }

    std::vector<std::uint8_t> finish() {
        setAttribute(normalAttribute);
        return std::move(out_);
    }

private:
    // The viewer's sideways step: Left and Right set column offsets that are multiples of it.
    static constexpr std::size_t sidewaysStep = 20;

    void push(std::uint8_t byte) {
        out_.push_back(byte);
        storedInLine_ = byte == '\n' || byte == '\r' ? 0 : storedInLine_ + 1;
    }

    void colourCode(std::uint8_t attribute) {
        constexpr char digits[] = "0123456789ABCDEF";
        for (const char byte : {'~', digits[attribute >> 4], digits[attribute & 0xF]}) {
            push(static_cast<std::uint8_t>(byte));
        }
    }

    // "~~", which draws one tilde. A sideways offset that fell between its two tildes would
    // start the row at the second, which then reads as markup with what follows ("~/X{...}"
    // a command); a colour code of the attribute in force, which draws nothing, moves such a
    // pair on.
    void escapedTilde() {
        if ((storedInLine_ + 1) % sidewaysStep == 0) colourCode(attribute_);
        push('~');
        push('~');
        ++column_;
    }

    void setAttribute(std::uint8_t attribute) {
        if (attribute == attribute_) return;
        // A colour code at the very start of a text is the viewer's colour for the whole
        // window (it is applied again at every restart and fills each clearing): the text
        // opens in its normal colour, and the first character's follows.
        static_assert(normalAttribute == 0x1F);
        if (out_.empty()) colourCode(normalAttribute);
        colourCode(attribute);
        attribute_ = attribute;
    }

    unsigned tabWidth_;
    bool markup_;
    bool escapeTextTildes_;
    std::vector<std::uint8_t> out_;
    std::size_t column_ = 0;
    std::size_t storedInLine_ = 0;  // bytes written since the line began
    std::uint8_t attribute_ = normalAttribute;
};

// Characters that code page 437 lacks, in code page 437: the transliterator's Latin, then
// accents dropped until code page 437 has the letter, then ASCII, then the replacement.
class Transliterator {
public:
    Transliterator(const TextOptions& options, ConvertedText& result, bool uyghurText)
        : options_(options), result_(result), uyghurText_(uyghurText) {}

    // The code page 437 bytes for a run of characters that it lacks and has no near form for.
    std::string run(std::u32string_view characters) {
        const LatinTransliteration* icu = open();
        if (!icu) result_.transliterationUnavailable = why_;
        std::u32string latin(characters);
        if (icu) {
            if (const auto transform = scriptTransform(characters.front(), uyghurText_)) {
                latin = icu->throughTransform(latin, *transform);
            }
            latin = icu->toLatin(latin);
            spellPhonetic(latin);
        }
        std::string out;
        std::size_t written = 0;
        std::size_t failed = 0;
        bool joined = false;
        bool lastFailed = false;
        for (const char32_t character : latin) {
            if (emojiPart(character)) {
                joined = joined || character == 0x200D;
                continue;
            }
            const bool joinedToFailed = joined && lastFailed;
            joined = false;
            const std::size_t before = out.size();
            lastFailed = !append(out, character, icu);
            if (!lastFailed) {
                written += out.size() > before ? 1 : 0;  // a mark dropped writes nothing
            } else if (!joinedToFailed) {
                if (options_.replacement) out += static_cast<char>(*options_.replacement);
                ++failed;
            }
        }
        // Counted in the text's characters: all replaced when nothing could be written (the
        // marks of a script that ICU cannot write are dropped with their letters), else as
        // many as replacements were given.
        const std::size_t replaced =
            written == 0 && failed > 0 ? characters.size() : std::min(failed, characters.size());
        result_.replaced += replaced;
        result_.transliterated += characters.size() - replaced;
        return out;
    }

    // ICU, opened the first time it is asked for; nothing when it cannot be loaded.
    const LatinTransliteration* open() {
        if (!tried_) {
            tried_ = true;
            icu_ = LatinTransliteration::get(why_);
        }
        return icu_;
    }

private:
    // Appends the code page 437 form of one character of the transliterator's output.
    static bool append(std::string& out, char32_t character, const LatinTransliteration* icu) {
        if (const auto byte = unicodeToCp437(character)) {
            out += static_cast<char>(*byte);
            return true;
        }
        if (const auto form = nearForm(character)) {
            out += *form;
            return true;
        }
        if (const auto form = afterTransliterationForm(character)) {
            out += *form;
            return true;
        }
        if (!icu) return false;
        // ầ is a, circumflex, grave: dropping the grave gives â, which code page 437 has.
        std::u32string letter = icu->decomposed(std::u32string(1, character));
        while (letter.size() > 1 && combiningMark(letter.back())) {
            letter.pop_back();
            const std::u32string composed = icu->composed(letter);
            if (composed.size() != 1) continue;
            if (const auto byte = unicodeToCp437(composed[0])) {
                out += static_cast<char>(*byte);
                return true;
            }
        }
        const std::u32string ascii = icu->toAscii(std::u32string(1, character));
        std::string forms;
        for (const char32_t a : ascii) {
            const auto byte = unicodeToCp437(a);
            if (!byte || a == character) {
                forms.clear();
                break;
            }
            forms += static_cast<char>(*byte);
        }
        if (!forms.empty()) {
            out += forms;
            return true;
        }
        // A mark or modifier that nothing writes (a macron over s, a length mark) is dropped:
        // its letter reads without it, and a replacement would stand where nothing was.
        return icu->markOrModifier(character);
    }

    const TextOptions& options_;
    ConvertedText& result_;
    bool uyghurText_;
    bool tried_ = false;
    const LatinTransliteration* icu_ = nullptr;
    std::string why_;
};

// Decides whether the text's own tildes are markup, and counts them. A title has none: its
// bytes are shown as they are.
template <typename Text>
void readTildes(const Text& text, const TextOptions& options, ConvertedText& result) {
    if (!options.markup) {
        result.tildesAreMarkup = true;
        return;
    }
    result.tildes = static_cast<std::size_t>(std::count(text.begin(), text.end(), '~'));
    if (options.tildes == TildeReading::automatic && result.tildes > 0) result.tildeSigns = findTildeSigns(text);
    result.tildesAreMarkup = options.tildes == TildeReading::markup ||
                             (options.tildes == TildeReading::automatic && result.tildeSigns.readAsMarkup());
}

// A text shown as it is keeps nothing out of reach: its long lines are folded. An author's
// markup keeps its lines, since a fold could cut a sequence in two; `check` names the cut.
void foldAsItIs(const TextOptions& options, ConvertedText& result) {
    if (!options.markup || result.tildesAreMarkup) return;
    if (options.wrap != 0) (void)wrapLines(result.bytes, options.wrap);
    result.folded = foldLongLines(result.bytes);
}

}  // namespace

std::string Unmappable::characterMessage() const {
    std::string shown;
    if (!invisible(character)) {
        shown = "\"";
        appendUtf8(shown, character);
        shown += "\" ";
    }
    return shown + codePointName(character) + " is not in code page 437";
}

std::string Unmappable::message() const {
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + characterMessage();
}

std::optional<std::string_view> nearForm(char32_t character) {
    const auto found = std::lower_bound(nearForms.begin(), nearForms.end(), character,
                                        [](const NearForm& entry, char32_t c) { return entry.character < c; });
    if (found == nearForms.end() || found->character != character) return std::nullopt;
    return found->form;
}

namespace {

// Bytes that are each their own character, with no overstrike and no escape: nothing to
// resolve or look up, only the tabs to expand.
void convertPlainBytes(std::span<const std::uint8_t> bytes, const TextOptions& options, ConvertedText& result) {
    readTildes(bytes, options, result);
    Writer writer(options, !result.tildesAreMarkup, bytes.size());
    for (const std::uint8_t byte : bytes) writer.textByte(byte, normalAttribute);
    result.bytes = writer.finish();
    foldAsItIs(options, result);
}

// The text's ANSI colours and overstrike turned into attributes (none where the options
// strip them), each kind counted in `result`.
Resolved resolveStyles(std::u32string&& characters, const TextOptions& options, ConvertedText& result) {
    AnsiColours ansi = resolveAnsiColours(std::move(characters), normalAttribute);
    result.ansiSequences = ansi.sequences;
    if (options.ansi == Ansi::strip || !options.markup) ansi.attributes.clear();
    Resolved resolved = resolveOverstrike(std::move(ansi.characters), std::move(ansi.attributes),
                                          options.overstrike == Overstrike::colour && options.markup);
    result.overstruck = resolved.overstruck;
    return resolved;
}

// Writes each character in code page 437: as itself, in its near form or through the
// transliterator; a character none of them writes is reported with its line and column.
void writeCharacters(const Resolved& resolved, bool cp437, const TextOptions& options, Transliterator& transliterator,
                     ConvertedText& result) {
    const std::u32string_view text = resolved.characters;
    auto styleAt = [&](std::size_t i) {
        return resolved.attributes.empty() ? normalAttribute : resolved.attributes[i];
    };

    readTildes(text, options, result);
    Writer writer(options, !result.tildesAreMarkup, text.size());
    const std::vector<bool> rewritten =
        options.transliterate ? placesToTransliterate(text) : std::vector<bool>(text.size(), false);
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t at = 0; at < text.size();) {
        const char32_t character = text[at];
        std::size_t taken = 1;
        if (cp437) {
            writer.textByte(static_cast<std::uint8_t>(character), styleAt(at));
        } else if (const auto byte = unicodeToCp437(character); byte && !rewritten[at]) {
            writer.textByte(*byte, styleAt(at));
        } else if (!options.transliterate) {
            result.unmappable.push_back(Unmappable{line, column, character});
        } else if (const auto form = nearForm(character)) {
            writer.madeBytes(*form, styleAt(at));
            ++result.transliterated;
        } else {
            // A run of such characters goes to the transliterator together, so that a script
            // that writes by syllables or words is read as one.
            while (at + taken < text.size() && styleAt(at + taken) == styleAt(at) && rewritten[at + taken]) ++taken;
            writer.madeBytes(transliterator.run(text.substr(at, taken)), styleAt(at));
        }
        const bool lineEnd =
            character == U'\n' || (character == U'\r' && (at + 1 == text.size() || text[at + 1] != U'\n'));
        line += lineEnd ? 1 : 0;
        column = lineEnd ? 1 : column + taken;
        at += taken;
    }
    result.bytes = writer.finish();
    foldAsItIs(options, result);
}

}  // namespace

ConvertedText convertText(std::span<const std::uint8_t> bytes, const TextOptions& options) {
    ConvertedText result;
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b < 0x80; });
    std::optional<std::u32string> decoded;
    if (options.input == TextInput::automatic && !ascii) {
        decoded = decodeUtf8(bytes);
        if (!decoded) result.notUtf8 = firstInvalidByte(bytes);
    }
    const bool cp437 = !decoded;  // each byte is its own character
    if (cp437 && std::find(bytes.begin(), bytes.end(), '\b') == bytes.end() &&
        std::find(bytes.begin(), bytes.end(), 0x1B) == bytes.end()) {
        convertPlainBytes(bytes, options, result);
        return result;
    }
    std::u32string characters;
    if (cp437) {
        characters.assign(bytes.begin(), bytes.end());
    } else {
        characters = std::move(*decoded);
        if (characters.starts_with(U'\uFEFF')) characters.erase(0, 1);
    }

    Transliterator transliterator(options, result, std::any_of(characters.begin(), characters.end(), uyghurLetter));
    if (!cp437 && std::any_of(characters.begin(), characters.end(), combiningMark)) {
        // Letters written with combining marks are the same letters as composed ones.
        if (const auto* icu = transliterator.open()) characters = icu->composed(characters);
    }
    writeCharacters(resolveStyles(std::move(characters), options, result), cp437, options, transliterator, result);
    return result;
}

bool convertsLineByLine(std::span<const std::uint8_t> lines, const TextOptions& options) {
    if (std::find(lines.begin(), lines.end(), 0x1B) != lines.end() ||
        std::find(lines.begin(), lines.end(), '\b') != lines.end()) {
        return false;
    }
    if (options.markup && options.tildes == TildeReading::automatic &&
        std::find(lines.begin(), lines.end(), '~') != lines.end()) {
        return false;
    }
    // ASCII is the same characters read either way, and a text taken as code page 437 is
    // read a byte at a time; a text that is not UTF-8 may have pieces that are.
    if (options.input == TextInput::cp437 ||
        std::all_of(lines.begin(), lines.end(), [](std::uint8_t b) { return b < 0x80; })) {
        return true;
    }
    const auto decoded = decodeUtf8(lines);
    return decoded && std::none_of(decoded->begin(), decoded->end(),
                                   [](char32_t c) { return c == U'\uFEFF' || uyghurLetter(c) || combiningMark(c); });
}

}  // namespace selfdoc
