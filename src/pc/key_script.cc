/*
 * Turns the text of a key script into a list of key words, each with the wait that stood before
 * it. Parser goes through the script once with one cursor, at_: run skips blanks and comments,
 * then gives a quoted string to quotedString and any other token to word. Both deliver keys
 * through add, which uses up a pending wait. The first failure stores a message with its line and
 * column and ends the parse, so a partial list is never returned.
 */
#include "pc/key_script.hh"

#include <array>
#include <cctype>
#include <charconv>

#include "codepage/cp437.hh"
#include "codepage/utf8.hh"

namespace selfdoc {
namespace {

// US keyboard scan codes of the printable ASCII characters 0x20 to 0x7E; a shifted
// character shares the scan code of its unshifted key.
constexpr std::array<std::uint8_t, 95> printableScanCodes = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //   ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0 1 2 3 4 5 6 7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A B C D E F G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H I J K L M N O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P Q R S T U V W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a b c d e f g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h i j k l m n o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p q r s t u v w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};
// The lookups index by character minus 0x20, so a lost or extra entry would shift the keys after
// it; a wrong count stops the build here.
static_assert(printableScanCodes.size() == 0x7F - 0x20);

struct NamedKey {
    std::string_view name;
    KeyWord key;
};

// Keys that type no character have 0 in the low byte. Space needs a name because a bare blank only
// separates tokens.
constexpr std::array<NamedKey, 25> namedKeys = {{
    {"Esc", 0x011B}, {"Enter", 0x1C0D}, {"Tab", 0x0F09},  {"Backspace", 0x0E08}, {"Space", 0x3920},
    {"Up", 0x4800},  {"Down", 0x5000},  {"Left", 0x4B00}, {"Right", 0x4D00},     {"Home", 0x4700},
    {"End", 0x4F00}, {"PgUp", 0x4900},  {"PgDn", 0x5100}, {"Ins", 0x5200},       {"Del", 0x5300},
    {"F1", 0x3B00},  {"F2", 0x3C00},    {"F3", 0x3D00},   {"F4", 0x3E00},        {"F5", 0x3F00},
    {"F6", 0x4000},  {"F7", 0x4100},    {"F8", 0x4200},   {"F9", 0x4300},        {"F10", 0x4400},
}};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts keep bytes above 0x7F from reaching tolower as negative values, for which its
        // behaviour is undefined.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

class Parser {
public:
    explicit Parser(std::string_view script) : script_(script) {}

    // Meant for one call per Parser: it moves the keys out and leaves the cursor at the end of the
    // script.
    std::variant<std::vector<ScriptedKey>, KeyScriptError> run() {
        while (skipSpaceAndComments()) {
            tokenStart_ = at_;
            if (script_[at_] == '"') {
                if (!quotedString()) return error_;
            } else {
                // word sees only the token's text and leaves at_ alone, so the cursor moves here;
                // quotedString moves it itself.
                const std::size_t end = tokenEnd();
                if (!word(script_.substr(at_, end - at_))) return error_;
                at_ = end;
            }
        }
        // Tests whether a wait is present, not its number, so a final "wait:0" is refused too.
        if (pendingWait_) {
            fail("'" + std::string(pendingWaitToken_) + "' is not followed by a key", waitPosition_);
            return error_;
        }
        return std::move(keys_);
    }

private:
    // Moves to the next token; false at the end of the script.
    bool skipSpaceAndComments() {
        while (at_ < script_.size()) {
            if (isSpace(script_[at_])) {
                ++at_;
            } else if (script_[at_] == '#') {
                while (at_ < script_.size() && script_[at_] != '\n') ++at_;
            } else {
                return true;
            }
        }
        return false;
    }

    // Only white space ends a token. A '#' inside one starts no comment: "q#x" is a single token,
    // and is refused.
    std::size_t tokenEnd() const {
        std::size_t end = at_;
        while (end < script_.size() && !isSpace(script_[end])) ++end;
        return end;
    }

    // Only the first key after a wait carries it: in wait:5 "ab" the 'a' gets 5 ticks and the 'b'
    // none.
    void add(KeyWord key) {
        keys_.push_back({key, pendingWait_});
        pendingWait_.reset();
    }

    bool word(std::string_view token) {
        for (const auto& named : namedKeys) {
            if (equalsIgnoringCase(token, named.name)) {
                add(named.key);
                return true;
            }
        }
        if (token.size() == 1) {
            // The size counts bytes, so a bare character outside ASCII, two or more bytes in
            // UTF-8, does not come here and is refused at the end; it has to be quoted.
            const auto key = keyWordForCharacter(static_cast<std::uint8_t>(token[0]));
            if (!key) return failToken(token, "is not a key");
            add(*key);
            return true;
        }
        if (token.size() == 3 && token[1] == '-' &&
            (token[0] == 'C' || token[0] == 'c' || token[0] == 'A' || token[0] == 'a'))
            return modifiedLetter(token);
        if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) return rawWord(token);
        if (token.size() >= 5 && equalsIgnoringCase(token.substr(0, 5), "wait:")) return wait(token);
        return failToken(token, "is not a key");
    }

    bool modifiedLetter(std::string_view token) {
        const auto letter = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(token[2])));
        if (letter < 'a' || letter > 'z') return failToken(token, "needs a letter after the '-'");
        // The letter was lowered first, so "C-c" and "C-C" are the same key. For 'c' (0x63) the
        // index is 0x43 and the scan code 0x2E: "C-c" gives 0x2E03 and "A-c" gives 0x2E00.
        const std::uint8_t scan = printableScanCodes[letter - 0x20];
        const bool ctrl = token[0] == 'C' || token[0] == 'c';
        const std::uint8_t character = ctrl ? static_cast<std::uint8_t>(letter - 'a' + 1) : 0;
        add(static_cast<KeyWord>(scan << 8 | character));
        return true;
    }

    bool rawWord(std::string_view token) {
        const std::string_view digits = token.substr(2);
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
        // Comparing end refuses trailing characters, as in "0x12G". The limit of four digits means
        // the value fits a KeyWord, and refuses "0x00001" although its value is small.
        if (ec != std::errc() || end != digits.data() + digits.size() || digits.size() > 4)
            return failToken(token, "is not a key word of one to four hexadecimal digits");
        add(static_cast<KeyWord>(value));
        return true;
    }

    bool wait(std::string_view token) {
        if (pendingWait_) return failToken(token, "follows another wait without a key between them");
        const std::string_view digits = token.substr(5);
        std::uint32_t ticks = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), ticks, 10);
        // from_chars itself fails on "wait:" without digits, on "wait:-1" and on numbers above 32
        // bits; "wait:5x" is caught by end stopping before the 'x'.
        if (ec != std::errc() || end != digits.data() + digits.size())
            return failToken(token, "needs a number of ticks (wait:N)");
        pendingWait_ = ticks;
        pendingWaitToken_ = token;
        waitPosition_ = tokenStart_;
        return true;
    }

    bool quotedString() {
        ++at_;
        bool any = false;
        while (true) {
            // Points at the opening quote. A line break does not close a string but types no key,
            // so a string left open at the end of a line fails further down at that break.
            if (at_ >= script_.size()) return fail("the string is not closed by '\"'", tokenStart_);
            const char character = script_[at_];
            if (character == '"') {
                ++at_;
                break;
            }
            const std::size_t characterStart = at_;
            char32_t codePoint = 0;
            if (character == '\\') {
                if (at_ + 1 >= script_.size() || (script_[at_ + 1] != '"' && script_[at_ + 1] != '\\'))
                    return fail("a '\\' in a string must be followed by '\"' or '\\'", at_);
                codePoint = static_cast<unsigned char>(script_[at_ + 1]);
                at_ += 2;
            } else {
                // This call moves at_ past the character, which is why characterStart was saved
                // for the messages.
                const auto decoded = nextCodePoint(script_, at_);
                if (!decoded) return fail("the string is not valid UTF-8", characterStart);
                codePoint = *decoded;
            }
            const auto key = keyWordForTypedCharacter(codePoint);
            if (!key) return fail("the string holds a character that no key types", characterStart);
            add(*key);
            any = true;
        }
        if (!any) return fail("the string \"\" types no key", tokenStart_);
        // Refuses "ab"Enter, which would otherwise be read as two tokens with nothing between
        // them.
        if (at_ < script_.size() && !isSpace(script_[at_])) return fail("a string must be followed by a space", at_);
        return true;
    }

    bool failToken(std::string_view token, std::string_view why) {
        return fail("'" + std::string(token) + "' " + std::string(why), tokenStart_);
    }

    // Returns false so that callers can fail and return in one statement. Columns count bytes, so
    // a two-byte UTF-8 character earlier in the line moves the column by two.
    bool fail(const std::string& what, std::size_t position) {
        std::size_t line = 1;
        std::size_t column = 1;
        for (std::size_t i = 0; i < position && i < script_.size(); ++i) {
            if (script_[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        error_.message = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
        return false;
    }

    std::string_view script_;
    std::size_t at_ = 0;
    std::size_t tokenStart_ = 0;
    std::vector<ScriptedKey> keys_;
    std::optional<std::uint32_t> pendingWait_;
    // A view into the script, meaningful only while pendingWait_ is set; add does not clear it.
    std::string_view pendingWaitToken_;
    std::size_t waitPosition_ = 0;
    KeyScriptError error_;
};

}  // namespace

std::optional<KeyWord> keyWordForCharacter(std::uint8_t character) {
    // Keeps the index within the table's 0 to 94. '?' (0x3F) takes entry 0x1F, scan code 0x35, and
    // gives 0x353F.
    if (character < 0x20 || character > 0x7E) return std::nullopt;
    return static_cast<KeyWord>(printableScanCodes[character - 0x20] << 8 | character);
}

std::optional<KeyWord> keyWordForTypedCharacter(char32_t codePoint) {
    if (codePoint < 0x80) return keyWordForCharacter(static_cast<std::uint8_t>(codePoint));
    const auto byte = unicodeToCp437(codePoint);
    // A lookup that answers with a byte below 0x80 is refused as well, since the word would carry
    // an ASCII or control code under scan code 0. U+00E9, byte 0x82 in code page 437, gives
    // 0x0082.
    if (!byte || *byte < 0x80) return std::nullopt;
    return static_cast<KeyWord>(*byte);
}

std::variant<std::vector<ScriptedKey>, KeyScriptError> parseKeyScript(std::string_view script) {
    // The script need only live through this call: the result holds key values or a message with
    // its own copy of the text.
    return Parser(script).run();
}

}  // namespace selfdoc
