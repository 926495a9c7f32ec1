/*
 * Runs one piece of code through the harness; div and mod truncate toward zero.
 */
#include "support/Code_Harness.h"
namespace quillon::test {
namespace {
class Smoke : public LanguageTest {};
TEST_F(Smoke, Basic) {
    CodeRun r = RunCode("x = 3 * 2; show(x, 'a' + 'b', 7 div -2, -7 mod 3)");
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.Output(), "6 ab -3 -1");
}
}
}
