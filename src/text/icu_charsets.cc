/*
 * Guesses the charset of a byte sample, resolves charset names and converts bytes to UTF-8, all
 * through ICU functions looked up at run time. The first call of get() opens the library and binds
 * every function; the outcome, good or bad, is kept for the rest of the run. The other methods
 * call ICU only through that table, and each closes the detector or converter it opened before it
 * returns.
 */
#include "text/icu_charsets.hh"

#include "text/icu_library.hh"

#include <unicode/uclean.h>
#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>
#include <unicode/uvernum.h>

#include <memory>

namespace selfdoc {

// The ICU entry points used here, as pointers. decltype takes each signature from ICU's headers
// without calling the function or needing it at link time, so a pointer can't drift from its
// declaration.
struct IcuCharsets::Functions {
    decltype(&ucsdet_open) openDetector = nullptr;
    decltype(&ucsdet_close) closeDetector = nullptr;
    decltype(&ucsdet_setText) setText = nullptr;
    decltype(&ucsdet_detectAll) detectAll = nullptr;
    decltype(&ucsdet_getName) matchName = nullptr;
    decltype(&ucsdet_getConfidence) confidence = nullptr;
    decltype(&ucnv_open) openConverter = nullptr;
    decltype(&ucnv_close) closeConverter = nullptr;
    decltype(&ucnv_getName) converterName = nullptr;
    decltype(&ucnv_convert) convert = nullptr;
};

namespace {

std::unique_ptr<IcuCharsets::Functions> openIcu(std::string& why) {
    void* handle = openIcuLibrary(why);
    if (handle == nullptr) return nullptr;
    auto icu = std::make_unique<IcuCharsets::Functions>();
    // The chain stops at the first function that can't be bound, with the reason in `why`. The
    // table is then dropped, so a caller gets all ten pointers or none.
    if (!bindIcu(handle, SELFDOC_ICU_NAME(ucsdet_open), icu->openDetector, why) ||
        !bindIcu(handle, SELFDOC_ICU_NAME(ucsdet_close), icu->closeDetector, why) ||
        !bindIcu(handle, SELFDOC_ICU_NAME(ucsdet_setText), icu->setText, why) ||
        !bindIcu(handle, SELFDOC_ICU_NAME(ucsdet_detectAll), icu->detectAll, why) ||
        !bindIcu(handle, SELFDOC_ICU_NAME(ucsdet_getName), icu->matchName, why) ||
        !bindIcu(handle, SELFDOC_ICU_NAME(ucsdet_getConfidence), icu->confidence, why) ||
        !bindIcu(handle, SELFDOC_ICU_NAME(ucnv_open), icu->openConverter, why) ||
        !bindIcu(handle, SELFDOC_ICU_NAME(ucnv_close), icu->closeConverter, why) ||
        !bindIcu(handle, SELFDOC_ICU_NAME(ucnv_getName), icu->converterName, why) ||
        !bindIcu(handle, SELFDOC_ICU_NAME(ucnv_convert), icu->convert, why)) {
        return nullptr;
    }
    return icu;  // kept open for the run: the library stays mapped until the program ends
}

}  // namespace

IcuCharsets::IcuCharsets(const Functions& icu) : icu_(icu) {}

// Returns null when ICU can't be used, and sets `why` only in that case. The statics are
// initialised once, so a failure is not tried again: later callers get the same stored reason.
const IcuCharsets* IcuCharsets::get(std::string& why) {
    static std::string failure;
    static const std::unique_ptr<Functions> icu = openIcu(failure);
    // Declared after the table so that it is built after it and destroyed before it.
    static const std::unique_ptr<const IcuCharsets> instance(icu ? new IcuCharsets(*icu) : nullptr);
    if (!instance) why = failure;
    return instance.get();
}

std::vector<IcuCharsets::Match> IcuCharsets::detect(std::span<const std::uint8_t> sample) const {
    std::vector<Match> matches;
    UErrorCode status = U_ZERO_ERROR;
    UCharsetDetector* detector = icu_.openDetector(&status);
    if (U_FAILURE(status)) return matches;
    // ICU does not copy the sample but reads it in place, so it has to stay unchanged until the
    // detector is closed.
    icu_.setText(detector, reinterpret_cast<const char*>(sample.data()), static_cast<std::int32_t>(sample.size()),
                 &status);
    std::int32_t count = 0;
    // ICU lists the matches with its best guess first, and the result keeps that order.
    const UCharsetMatch** found = U_SUCCESS(status) ? icu_.detectAll(detector, &count, &status) : nullptr;
    // The status is shared by all the calls, so the first error ends the loop; matches gathered
    // before it are still returned.
    for (std::int32_t i = 0; U_SUCCESS(status) && found != nullptr && i < count; ++i) {
        const char* name = icu_.matchName(found[i], &status);
        const std::int32_t confidence = icu_.confidence(found[i], &status);
        if (U_SUCCESS(status) && name != nullptr) matches.push_back(Match{name, confidence});
    }
    icu_.closeDetector(detector);  // the matches belong to the detector: copied before
    return matches;
}

std::optional<std::string> IcuCharsets::converterName(std::string_view name) const {
    // A string_view need not end in a NUL, which ICU's C interface relies on.
    const std::string given(name);
    if (given.empty()) return std::nullopt;  // ICU would open its default converter
    // Any alias ICU knows ("cp1252", "latin1", "Shift_JIS") opens its converter.
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = icu_.openConverter(given.c_str(), &status);
    if (U_FAILURE(status) || converter == nullptr) return std::nullopt;
    const char* canonical = icu_.converterName(converter, &status);
    std::optional<std::string> out;
    // The name belongs to the converter, so it is copied into the string before the converter is
    // closed.
    if (U_SUCCESS(status) && canonical != nullptr) out = canonical;
    icu_.closeConverter(converter);
    return out;
}

// Gives nothing when the charset is unknown, the conversion fails or the result would exceed the
// limit. Bytes that are invalid in the charset are replaced with a substitute character by ICU's
// default handling, so a result does not prove that the charset was the right one.
std::optional<std::vector<std::uint8_t>> IcuCharsets::toUtf8(std::string_view charset,
                                                             std::span<const std::uint8_t> bytes,
                                                             std::size_t limit) const {
    const std::string from(charset);
    std::vector<std::uint8_t> out;
    // Empty input is a success with an empty result, whatever the charset's name.
    if (bytes.empty()) return out;
    // Measured first (ICU says how long the result is), then written.
    UErrorCode status = U_ZERO_ERROR;
    const auto source = reinterpret_cast<const char*>(bytes.data());
    const auto length = static_cast<std::int32_t>(bytes.size());
    const std::int32_t needed = icu_.convert("UTF-8", from.c_str(), nullptr, 0, source, length, &status);
    // With no buffer to write to, an overflow error is the expected answer and comes with the
    // length needed; other errors are real failures.
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    // The limit counts UTF-8 bytes, not input bytes, and is checked before anything is allocated.
    // The single Latin-1 byte E9 needs 2, so a limit of 1 refuses it; otherwise the buffer gets 3
    // bytes and is cut back to 2 at the end.
    if (needed < 0 || static_cast<std::size_t>(needed) > limit) return std::nullopt;
    out.resize(static_cast<std::size_t>(needed) + 1);  // room for the NUL ICU ends it with
    // ICU functions return at once when handed a failed status, so the overflow from measuring
    // must be cleared or nothing would be written.
    status = U_ZERO_ERROR;
    const std::int32_t written = icu_.convert("UTF-8", from.c_str(), reinterpret_cast<char*>(out.data()),
                                              static_cast<std::int32_t>(out.size()), source, length, &status);
    if (U_FAILURE(status) || written != needed) return std::nullopt;
    out.resize(static_cast<std::size_t>(written));
    return out;
}

}  // namespace selfdoc
