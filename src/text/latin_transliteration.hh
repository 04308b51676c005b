#pragma once
// Characters of other scripts written in Latin letters, by ICU's transforms and normalisers.
// ICU is opened with dlopen the first time a text needs it: linked, it would be mapped and
// relocated at every start of selfdoc (about 2.7 MB more of `view`'s memory) for texts that
// code page 437 takes as they are.

#include <string>
#include <string_view>

namespace selfdoc {

class LatinTransliteration {
public:
    // The one instance, opened on first use; nullptr, with the reason in `why`, when ICU
    // cannot be loaded. Later calls give the same answer.
    static const LatinTransliteration* get(std::string& why);

    // Unicode normal forms C (composed: e and U+0301 become é) and D (decomposed).
    std::u32string composed(std::u32string_view text) const;
    std::u32string decomposed(std::u32string_view text) const;
    // ICU's "Russian-Latin/BGN; Any-Latin": every script written in Latin letters (Cyrillic
    // as BGN/PCGN writes it, Greek, kana, Han as pinyin, ...); Latin and what has no Latin
    // form pass unchanged.
    std::u32string toLatin(std::u32string_view text) const;
    // ICU's "Latin-ASCII": Latin letters and signs in ASCII (ø to o, ł to l, œ to oe).
    std::u32string toAscii(std::u32string_view text) const;
    // The text through ICU's transform `id` ("si-si_Latn"), opened the first time it is asked
    // for; unchanged when ICU has no such transform.
    std::u32string throughTransform(std::u32string_view text, std::u16string_view id) const;
    // A combining mark (Unicode's categories Mn, Mc, Me) or a modifier letter (Lm: ʰ ː ʹ):
    // what shows nothing, or nothing that matters to a reader, without its letter.
    bool markOrModifier(char32_t c) const;

    struct Functions;  // ICU's C functions, found by name in the library

private:
    explicit LatinTransliteration(const Functions& icu);
    const Functions& icu_;
};

}  // namespace selfdoc
