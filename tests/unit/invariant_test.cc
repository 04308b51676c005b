// The invariant check: in the sanitizer and Debug builds a breach stops the program naming
// the condition and where it stands; in a release build the condition is never evaluated.

#include "base/invariant.hh"

#include <gtest/gtest.h>

namespace selfdoc {
namespace {

#ifdef SELFDOC_CHECK_INVARIANTS
TEST(Invariant, ABreachStopsTheProgramNamingTheCondition) {
    const int lines = 3;
    SELFDOC_INVARIANT(lines == 3);
    EXPECT_DEATH(SELFDOC_INVARIANT(lines < 2),
                 "selfdoc: internal error: .*invariant_test.cc:[0-9]+: invariant broken: lines < 2");
}
#else
TEST(Invariant, AReleaseBuildNeverEvaluatesTheCondition) {
    int evaluated = 0;
    SELFDOC_INVARIANT(++evaluated == 5);
    EXPECT_EQ(evaluated, 0);
}
#endif

}  // namespace
}  // namespace selfdoc
