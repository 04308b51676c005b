/*
 * Converts UTF-32 text to Unicode normal forms and to Latin or ASCII letters, through ICU
 * functions looked up at run time. The first call of get fills one Functions table with the
 * functions, the normalisers and two transforms; an instance exists only when all of these were
 * found, so the member functions use them without null checks. A conversion goes to UTF-16, runs
 * in a buffer that grows on overflow, and comes back as UTF-32; when ICU reports another error the
 * caller gets the input text back.
 */
#include "text/latin_transliteration.hh"

#include "text/icu_library.hh"

#include <unicode/uchar.h>
#include <unicode/uclean.h>
#include <unicode/unorm2.h>
#include <unicode/utrans.h>
#include <unicode/uvernum.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace selfdoc {

struct LatinTransliteration::Functions {
    // What ICU holds is given back as the program ends, so that a leak check sees none.
    ~Functions() {
        // The null checks matter because openIcu drops a half-filled table when a function or
        // transform is missing.
        if (close != nullptr) {
            if (anyLatin != nullptr) close(anyLatin);
            if (latinAscii != nullptr) close(latinAscii);
            for (const auto& [id, transform] : others) {
                if (transform != nullptr) close(transform);
            }
        }
        // Must come after the closes: u_cleanup frees ICU's own data, which open transforms still
        // rely on.
        if (cleanup != nullptr) cleanup();
    }

    // decltype takes only the type from ICU's headers, so naming the function here does not make
    // the program link against the library.
    decltype(&utrans_openU) open = nullptr;
    decltype(&utrans_close) close = nullptr;
    decltype(&u_cleanup) cleanup = nullptr;
    decltype(&utrans_transUChars) transliterate = nullptr;
    decltype(&unorm2_getNFCInstance) nfc = nullptr;
    decltype(&unorm2_getNFDInstance) nfd = nullptr;
    decltype(&unorm2_normalize) normalize = nullptr;
    decltype(&u_charType) charType = nullptr;
    UTransliterator* anyLatin = nullptr;
    UTransliterator* latinAscii = nullptr;
    // Shared instances that belong to ICU, so unlike the transforms they are not closed in the
    // destructor.
    const UNormalizer2* composing = nullptr;
    const UNormalizer2* decomposing = nullptr;
    // The transforms for single scripts, opened as a text needs them (none when ICU has none).
    mutable std::map<std::u16string, UTransliterator*, std::less<>> others;
};

namespace {

// Code points from U+10000 up become a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper
// bits 0x3D give D83D and whose low ten bits 0x200 give DE00. The reserved size is therefore only
// a lower bound.
std::u16string utf16(std::u32string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (const char32_t c : text) {
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::u32string utf32(std::u16string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        // A high surrogate is joined only with a low one right after it; a lone surrogate passes
        // through as its own value, so no unit is dropped.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            out += 0x10000 + ((unit - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else {
            out += unit;
        }
    }
    return out;
}

// The id is passed with its length, so a view without a terminating null will do. The caller owns
// the transform returned and must close it.
UTransliterator* openTransform(const LatinTransliteration::Functions& icu, std::u16string_view id, std::string& why) {
    UParseError parseError{};
    UErrorCode status = U_ZERO_ERROR;
    UTransliterator* transform =
        icu.open(id.data(), static_cast<std::int32_t>(id.size()), UTRANS_FORWARD, nullptr, 0, &parseError, &status);
    if (U_FAILURE(status) || transform == nullptr) {
        why = "ICU has no transform " + std::string(id.begin(), id.end()) + " (its data may be missing)";
        return nullptr;
    }
    return transform;
}

// Opens the library and every function and transform; nothing when one is missing.
std::unique_ptr<LatinTransliteration::Functions> openIcu(std::string& why) {
    void* handle = openIcuLibrary(why);
    if (handle == nullptr) return nullptr;
    auto icu = std::make_unique<LatinTransliteration::Functions>();
    // The macro expands ICU's versioned name before quoting it, giving the symbol the library
    // really exports. The chain stops at the first function missing, so `why` names that one.
    if (!bindIcu(handle, SELFDOC_ICU_NAME(utrans_openU), icu->open, why) ||
        !bindIcu(handle, SELFDOC_ICU_NAME(utrans_close), icu->close, why) ||
        !bindIcu(handle, SELFDOC_ICU_NAME(u_cleanup), icu->cleanup, why) ||
        !bindIcu(handle, SELFDOC_ICU_NAME(utrans_transUChars), icu->transliterate, why) ||
        !bindIcu(handle, SELFDOC_ICU_NAME(unorm2_getNFCInstance), icu->nfc, why) ||
        !bindIcu(handle, SELFDOC_ICU_NAME(unorm2_getNFDInstance), icu->nfd, why) ||
        !bindIcu(handle, SELFDOC_ICU_NAME(unorm2_normalize), icu->normalize, why) ||
        !bindIcu(handle, SELFDOC_ICU_NAME(u_charType), icu->charType, why)) {
        return nullptr;
    }
    // One status serves both calls: an ICU function given a status that already holds a failure
    // does nothing, so a single check afterwards is enough.
    UErrorCode status = U_ZERO_ERROR;
    icu->composing = icu->nfc(&status);
    icu->decomposing = icu->nfd(&status);
    if (U_FAILURE(status)) {
        why = "ICU has no Unicode normalisation data";
        return nullptr;
    }
    // Cyrillic by BGN/PCGN (Zh, Ch, Ya), as English readers read it: Any-Latin's ISO 9 writes
    // Ž Č Â, whose accents code page 437 lacks, so that Ж, З and Я would all lose them.
    icu->anyLatin = openTransform(*icu, u"Russian-Latin/BGN; Any-Latin", why);
    // Skipped when the first transform failed, so a null here stands for either failure and `why`
    // keeps the reason of the one that happened.
    icu->latinAscii = icu->anyLatin ? openTransform(*icu, u"Latin-ASCII", why) : nullptr;
    if (icu->latinAscii == nullptr) return nullptr;
    return icu;  // kept open for the run: the library stays mapped until the program ends
}

std::u32string runTransform(const LatinTransliteration::Functions& icu, UTransliterator* transform,
                            std::u32string_view text) {
    const std::u16string in = utf16(text);
    // A character can become several (a Han character's pinyin and its space): room for
    // that, and again with the room ICU asks for when it was not enough.
    std::vector<UChar> buffer(in.size() * 8 + 16);
    // The transform works in place, so the input is copied in afresh and length and limit are
    // reset on every try; an overflowed try leaves the buffer altered. Three input units start
    // with room for 40. Doubling at least makes each retry larger, whatever length ICU reported.
    for (;;) {
        std::copy(in.begin(), in.end(), buffer.begin());
        auto length = static_cast<std::int32_t>(in.size());
        std::int32_t limit = length;
        UErrorCode status = U_ZERO_ERROR;
        icu.transliterate(transform, buffer.data(), &length, static_cast<std::int32_t>(buffer.size()), 0, &limit,
                          &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            buffer.resize(std::max(static_cast<std::size_t>(length) + 16, buffer.size() * 2));
            continue;
        }
        if (U_FAILURE(status)) return std::u32string(text);
        return utf32(std::u16string_view(buffer.data(), static_cast<std::size_t>(length)));
    }
}

// Same growth scheme as runTransform, but ICU reads from `in` and writes to a separate buffer, so
// a retry needs no fresh copy.
std::u32string normalize(const LatinTransliteration::Functions& icu, const UNormalizer2* form,
                         std::u32string_view text) {
    const std::u16string in = utf16(text);
    std::vector<UChar> buffer(in.size() * 4 + 16);
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        const std::int32_t length = icu.normalize(form, in.data(), static_cast<std::int32_t>(in.size()), buffer.data(),
                                                  static_cast<std::int32_t>(buffer.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            buffer.resize(std::max(static_cast<std::size_t>(length) + 16, buffer.size() * 2));
            continue;
        }
        if (U_FAILURE(status)) return std::u32string(text);
        return utf32(std::u16string_view(buffer.data(), static_cast<std::size_t>(length)));
    }
}

}  // namespace

LatinTransliteration::LatinTransliteration(const Functions& icu) : icu_(icu) {}

// The order of the statics matters: openIcu writes into `failure`, and the instance holds a
// reference to the table, so each must exist before the next and is destroyed after it. They are
// initialised once, so a failed load is not tried again, and `why` is left untouched on success.
const LatinTransliteration* LatinTransliteration::get(std::string& why) {
    static std::string failure;
    static const std::unique_ptr<Functions> icu = openIcu(failure);
    static const std::unique_ptr<const LatinTransliteration> instance(icu ? new LatinTransliteration(*icu) : nullptr);
    if (!instance) why = failure;
    return instance.get();
}

std::u32string LatinTransliteration::composed(std::u32string_view text) const {
    return normalize(icu_, icu_.composing, text);
}

std::u32string LatinTransliteration::decomposed(std::u32string_view text) const {
    return normalize(icu_, icu_.decomposing, text);
}

std::u32string LatinTransliteration::toLatin(std::u32string_view text) const {
    return runTransform(icu_, icu_.anyLatin, text);
}

std::u32string LatinTransliteration::toAscii(std::u32string_view text) const {
    return runTransform(icu_, icu_.latinAscii, text);
}

// The map compares views with its string keys directly, so a lookup builds no string. A transform
// that ICU lacks is stored as null, which keeps later calls from trying to open it again; the
// reason is dropped and the text returned unchanged.
std::u32string LatinTransliteration::throughTransform(std::u32string_view text, std::u16string_view id) const {
    auto& others = icu_.others;  // each opened once, kept for the run
    auto found = others.find(id);
    if (found == others.end()) {
        std::string why;
        found = others.emplace(std::u16string(id), openTransform(icu_, id, why)).first;
    }
    return found->second == nullptr ? std::u32string(text) : runTransform(icu_, found->second, text);
}

// ICU gives a code point exactly one general category, so plain comparisons suffice.
bool LatinTransliteration::markOrModifier(char32_t c) const {
    const auto type = icu_.charType(static_cast<UChar32>(c));
    return type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK ||
           type == U_MODIFIER_LETTER;
}

}  // namespace selfdoc
