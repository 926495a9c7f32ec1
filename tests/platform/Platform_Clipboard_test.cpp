#include "platform/Platform_Clipboard.h"

#include <gtest/gtest.h>

#include "platform/Platform.h"

namespace quillon::test {
namespace {

// CTest runs every test with SDL_VIDEODRIVER=offscreen (tests/CMakeLists.txt), so the
// desktop backend has its clipboard here without a display.
TEST(ClipboardBackends, TheDesktopsClipboardIsSeparateAndKeepsTheGamesCharacters) {
    platform::ChooseBackend(true);
    platform::ActiveClipboard().SetText("in process");
    platform::ChooseBackend(false);
    platform::Clipboard& desktop = platform::ActiveClipboard();
    ASSERT_EQ(&desktop, &platform::DesktopClipboard()) << "SDL's video subsystem did not start";
    EXPECT_NE(desktop.Text(), "in process");
    // Windows-1252 letters that UTF-8 writes with two and three bytes: u umlaut, sharp s, euro.
    desktop.SetText("Gr\xfc\xdf" "e \x80");
    EXPECT_TRUE(desktop.HasText());
    EXPECT_EQ(desktop.Text(), "Gr\xfc\xdf" "e \x80");
    platform::ChooseBackend(true);
    EXPECT_EQ(platform::ActiveClipboard().Text(), "in process");
}

}  // namespace
}  // namespace quillon::test
