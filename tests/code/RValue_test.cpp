/*
 * Checks that an RValue starts as real 0, that text outlives the value it was copied from, and how
 * numbers turn into truth and integers.
 */
#include "code/RValue.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(RValue, FreshValueIsRealZero) {
    RValue v;
    EXPECT_TRUE(v.isReal());
    EXPECT_EQ(v.real(), 0.0);
    EXPECT_EQ(v.text(), "");
}

TEST(RValue, StringsAreSharedAndSurviveTheirSource) {
    RValue copy;
    {
        // The length is passed because a plain literal would end at the embedded zero byte.
        RValue original(std::string_view("a\0b", 3));
        copy = original;
        RValue moved(std::move(original));
        EXPECT_TRUE(original.isReal());
        EXPECT_EQ(moved.text(), copy.text());
    }
    EXPECT_EQ(copy.text(), std::string_view("a\0b", 3));
    EXPECT_EQ(copy.real(), 0.0);  // the real of a string reads as 0
    copy = copy;                  // self-assignment keeps the text alive
    EXPECT_EQ(copy.text().size(), 3u);
}

TEST(RValue, TruthAndRounding) {
    struct Case { double value; bool truth; int64_t rounded; };
    // Truth starts at 0.5, so 0.49999 and -1 are both false. Halves round to the even neighbour:
    // 2.5 gives 2 while 3.5 gives 4.
    const Case cases[] = {
        {0.5, true, 0}, {0.49999, false, 0}, {-1.0, false, -1}, {2.5, true, 2},
        {3.5, true, 4}, {-0.5, false, 0}, {1.5, true, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RValue(c.value).truth(), c.truth) << c.value;
        EXPECT_EQ(RoundToInt(c.value), c.rounded) << c.value;
    }
    EXPECT_FALSE(RValue("1").truth());
}

}  // namespace
}  // namespace quillon
