#include "platform/Platform_Input.h"

#include <gtest/gtest.h>

namespace quillon::test {
namespace {

TEST(TypedText, UnicodeBecomesTheGamesCodePageAndWhatItCannotHoldIsDropped) {
    const struct {
        const char* utf8;
        const char* expected;
    } cases[] = {
        {"plain ASCII", "plain ASCII"},
        {"\xc3\xbc\xc3\x9f\xc3\xbf", "\xfc\xdf\xff"},                      // u umlaut, sharp s, y umlaut: Latin-1
        {"\xe2\x82\xac\xe2\x80\x9c\xc5\xa0\xc5\xb8", "\x80\x93\x8a\x9f"},  // euro, left quote, S caron, Y umlaut
        {"a\xe4\xb8\xad" "b\xf0\x9f\x98\x80" "c", "abc"},                  // CJK and an emoji: dropped
        {"\xc2\x81", ""},                                                  // a C1 control the code page lacks
        {"x\xff\x80y", "xy"},                                              // stray bytes
        {"z\xe2\x82", "z"},                                                // cut short
        {"\xc3(", "("},                                                    // a lead byte without its follower
    };
    for (const auto& c : cases) EXPECT_EQ(platform::ToSingleByte(c.utf8), c.expected) << c.utf8;
}

}  // namespace
}  // namespace quillon::test
