#include "platform/Platform_Clipboard.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace quillon::test {
namespace {

TEST(DesktopClipboard, ConvertsBetweenTheGamesBytesAndUtf8) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
    platform::UseDesktopClipboard(true);
    platform::Clipboard& clipboard = platform::ActiveClipboard();
    clipboard.SetText("Gr\xfc\xdf" "e \x80");  // Windows-1252: u umlaut, sharp s, euro sign
    char* desktop = SDL_GetClipboardText();
    EXPECT_STREQ(desktop, "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac");
    SDL_free(desktop);
    EXPECT_TRUE(clipboard.HasText());
    EXPECT_EQ(clipboard.Text(), "Gr\xfc\xdf" "e \x80");
    SDL_SetClipboardText("snow \xe2\x98\x83");  // no Windows-1252 form
    EXPECT_EQ(clipboard.Text(), "snow ?");
    platform::UseDesktopClipboard(false);
    SDL_Quit();
}

}  // namespace
}  // namespace quillon::test
