#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "tools/go_to_line.hh"

namespace selfdoc {
namespace {

// The four positions of the line-number field, written as a string of exactly four
// characters in which '_' stands for an empty (NUL) position.
std::array<std::uint8_t, 4> positions(const std::string& text) {
    std::array<std::uint8_t, 4> p{};
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = text[i] == '_' ? 0 : static_cast<std::uint8_t>(text[i]);
    return p;
}

struct ParseCase {
    std::string field;
    std::optional<int> number;
};

class LineNumberParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(LineNumberParse, GivesTheNumberOrRefuses) {
    const ParseCase& c = GetParam();
    EXPECT_EQ(parseLineNumber(positions(c.field)), c.number) << "field |" << c.field << "|";
}

INSTANTIATE_TEST_SUITE_P(WorkedCases, LineNumberParse,
                         ::testing::Values(ParseCase{"12__", 12}, ParseCase{" 12_", 12}, ParseCase{"   7", 7},
                                           ParseCase{"1234", 1234}, ParseCase{"12 x", 12}, ParseCase{"1 2_", 1},
                                           ParseCase{"0___", 0}, ParseCase{"    ", std::nullopt},
                                           ParseCase{"  __", std::nullopt}, ParseCase{"-5__", std::nullopt},
                                           ParseCase{"1a__", std::nullopt}));

// Around the edges: what follows a space or an empty position is never looked at, a letter
// straight after the digits refuses, leading zeros count for nothing, and an empty first
// position is no number.
INSTANTIATE_TEST_SUITE_P(Edges, LineNumberParse,
                         ::testing::Values(ParseCase{"9999", 9999}, ParseCase{"0007", 7}, ParseCase{"  10", 10},
                                           ParseCase{"1_x5", 1}, ParseCase{"7  -", 7}, ParseCase{"123x", std::nullopt},
                                           ParseCase{"_1__", std::nullopt}, ParseCase{" _1_", std::nullopt},
                                           ParseCase{"x1__", std::nullopt}, ParseCase{"+1__", std::nullopt}));

}  // namespace
}  // namespace selfdoc
