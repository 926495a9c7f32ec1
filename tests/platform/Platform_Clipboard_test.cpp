#include "platform/Platform_Clipboard.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace quillon::test {
namespace {

TEST(ClipboardBackends, TheDesktopsClipboardIsSeparateAndKeepsTheGamesCharacters) {
    platform::ActiveClipboard().SetText("in process");
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!platform::UseDesktopClipboard(true)) GTEST_SKIP() << "no SDL video driver here";
    platform::Clipboard& desktop = platform::ActiveClipboard();
    EXPECT_NE(desktop.Text(), "in process");
    // Windows-1252 letters that UTF-8 writes with two and three bytes: u umlaut, sharp s, euro.
    desktop.SetText("Gr\xfc\xdf" "e \x80");
    EXPECT_TRUE(desktop.HasText());
    EXPECT_EQ(desktop.Text(), "Gr\xfc\xdf" "e \x80");
    EXPECT_TRUE(platform::UseDesktopClipboard(false));
    EXPECT_EQ(platform::ActiveClipboard().Text(), "in process");
}

}  // namespace
}  // namespace quillon::test
