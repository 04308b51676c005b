// The reader's options of view and of document programs: each "--no-" form turns its option
// off again, whether it comes after the other on the command line or in SELFDOC_OPTIONS.

#include "program/view_options.hh"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace selfdoc {
namespace {

TEST(ViewOptions, EachNoFormTurnsItsOptionOffAgain) {
    struct Row {
        const char* words;
        bool pagerKeys;
        bool mouse;
    };
    const Row rows[] = {
        {"--mouse", false, true},
        {"--mouse --no-mouse", false, false},
        {"--no-mouse --mouse", false, true},
        {"--pager-keys --mouse --no-pager-keys", false, true},
        {"--pager-keys --no-mouse", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.words);
        // On the command line, a word at a time.
        TerminalOptions typed;
        const std::string words = row.words;
        for (std::size_t at = 0; at < words.size();) {
            const std::size_t end = std::min(words.find(' ', at), words.size());
            EXPECT_TRUE(takeViewOption(words.substr(at, end - at), typed));
            at = end + 1;
        }
        EXPECT_EQ(typed.pagerKeys, row.pagerKeys);
        EXPECT_EQ(typed.mouse, row.mouse);
        // In the environment, the same words.
        TerminalOptions fromEnvironment;
        ASSERT_EQ(::setenv(std::string(viewOptionsVariable).c_str(), row.words, 1), 0);
        EXPECT_EQ(takeViewOptionsFromEnvironment(fromEnvironment), std::nullopt);
        EXPECT_EQ(fromEnvironment.pagerKeys, row.pagerKeys);
        EXPECT_EQ(fromEnvironment.mouse, row.mouse);
    }
    ::unsetenv(std::string(viewOptionsVariable).c_str());
    TerminalOptions options;
    EXPECT_FALSE(takeViewOption("--no-mice", options));
}

}  // namespace
}  // namespace selfdoc
