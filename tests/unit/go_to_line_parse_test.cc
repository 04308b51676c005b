#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/go_to_line.hh"

namespace selfdoc {
namespace {

// The positions of a line-number field, one character each, '_' standing for an empty (NUL)
// position: four as the viewer's field has, or more as a long text's is.
std::vector<std::uint8_t> positions(const std::string& text) {
    std::vector<std::uint8_t> p;
    for (const char c : text) p.push_back(c == '_' ? 0 : static_cast<std::uint8_t>(c));
    return p;
}

struct ParseCase {
    std::string field;
    std::optional<std::uint64_t> number;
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

// A wider field reads by the same rules: spaces up to its last position, and numbers past
// what four digits hold.
INSTANTIATE_TEST_SUITE_P(WideField, LineNumberParse,
                         ::testing::Values(ParseCase{"10500_____", 10500}, ParseCase{"9999999999", 9999999999},
                                           ParseCase{"         7", 7}, ParseCase{"     12345", 12345},
                                           ParseCase{"          ", std::nullopt}, ParseCase{"12345x____", std::nullopt},
                                           ParseCase{"123 4x____", 123}));

}  // namespace
}  // namespace selfdoc
