#include <gtest/gtest.h>

#include <variant>

#include "cli/text_encoding.hh"
#include "package_test_support.hh"

namespace selfdoc {
namespace {

using fixtures::Bytes;
using fixtures::bytesOf;

Bytes converted(std::string_view input, TextInput mode = TextInput::automatic) {
    auto result = toCp437(bytesOf(input), mode);
    if (auto* error = std::get_if<EncodingError>(&result)) ADD_FAILURE() << error->message();
    return std::holds_alternative<Bytes>(result) ? std::get<Bytes>(result) : Bytes{};
}

TEST(TextEncoding, ChoosesBetweenUtf8AndCodePage437) {
    EXPECT_EQ(converted("plain ASCII\r\n"), bytesOf("plain ASCII\r\n"));
    EXPECT_EQ(converted("caf\xC3\xA9 \xE2\x96\x91\xE2\x98\xBA"), bytesOf("caf\x82 \xB0\x01"));
    EXPECT_EQ(converted("\xEF\xBB\xBFhi"), bytesOf("hi"));          // byte-order mark dropped
    EXPECT_EQ(converted("caf\x82 \xB0"), bytesOf("caf\x82 \xB0"));  // not UTF-8: taken as it is
    EXPECT_EQ(converted("caf\xC3\xA9", TextInput::cp437), bytesOf("caf\xC3\xA9"));
}

TEST(TextEncoding, NamesTheFirstCharacterOutsideCodePage437) {
    auto result = toCp437(bytesOf("ab\n c\xC3\xA9\xE2\x82\xAC and \xE2\x82\xAC"), TextInput::automatic);
    ASSERT_TRUE(std::holds_alternative<EncodingError>(result));
    const auto& error = std::get<EncodingError>(result);
    EXPECT_EQ(error.line, 2u);
    EXPECT_EQ(error.column, 4u);
    EXPECT_EQ(error.message(), "line 2, column 4: U+20AC is not in code page 437");
    auto emoji = toCp437(bytesOf("\xF0\x9F\x98\x80"), TextInput::automatic);
    EXPECT_EQ(std::get<EncodingError>(emoji).message(), "line 1, column 1: U+1F600 is not in code page 437");
}

TEST(TextEncoding, DecodesOnlyStrictUtf8) {
    for (const char* invalid :
         {"\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC3", "\x80", "\xE2\x82", "\xFF"}) {
        EXPECT_FALSE(decodeUtf8(bytesOf(invalid)).has_value()) << ::testing::PrintToString(invalid);
    }
    EXPECT_EQ(decodeUtf8(bytesOf("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80")), std::u32string(U"a\u00E9\u20AC\U0001F600"));
}

TEST(TextEncoding, EveryByteGoesToUtf8AndBack) {
    Bytes all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<std::uint8_t>(b));
    const std::string utf8 = cp437ToUtf8(all);
    EXPECT_EQ(converted(utf8), all);
    EXPECT_EQ(cp437ToUtf8(bytesOf("\t\r\n\f\x01\x7F\xB0")), "\t\r\n\f\u263A\u2302\u2591");
}

}  // namespace
}  // namespace selfdoc
