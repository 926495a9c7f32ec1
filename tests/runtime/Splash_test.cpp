// Splash screens and the game information headless, as the functions show them: the
// line each prints, the frame a splash inside the game window leaves (and the colour it
// gives back), the errors of missing files, and the settings the splash_set_*
// functions store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "debug/Code_Error.h"
#include "graphics/Frame_Probe.h"
#include "graphics/Picture_Files.h"
#include "graphics/Graphics_Window.h"
#include "library/Builtin_Test_Util.h"
#include "platform/Platform.h"
#include "platform/Platform_Input.h"
#include "runner/Help_Main.h"
#include "runner/Runner_Splash.h"
#include "runtime/IO_Main.h"
#include "runtime/Game_Fixture.h"

namespace quillon {
namespace {

using test::Call;
using test::FramePixel;
using test::SameValue;

// The background a text splash is checked against, together with the grey expected at the close
// button. Pixels are compared for exact equality, so the drawing code has to produce these very
// values.
constexpr test::Rgb kInfoTip{255, 255, 225};
constexpr test::Rgb kButtonFace{212, 212, 212};

// Each test starts with a running one-room game, calls library functions by name and then looks at
// three things: the line printed to standard error, the pixels left in the frame, and the stored
// settings or last error. The settings outlive a call, so later calls in a test build on earlier
// ones.
class SplashTest : public test::GameTest {
protected:
    // The base class is set up first because Start and Steps work on its state. A failed assertion
    // here skips the test body, but TearDown still runs and removes the folder.
    void SetUp() override {
        GameTest::SetUp();
        // The test's own name is part of the folder name, so two tests of this fixture never share
        // files.
        folder_ = std::filesystem::temp_directory_path() /
                  ("quillon-splash-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(folder_);
        // One empty room of 200 x 100 fixes the frame size; all pixel positions below are worked
        // out from it.
        pack::GameResources game = test::Game({}, {test::Room({})});
        game.rooms.slots[0]->record.width = 200;
        game.rooms.slots[0]->record.height = 100;
        Start(game);
        ASSERT_TRUE(Steps(1));
    }
    void TearDown() override {
        GameTest::TearDown();
        std::filesystem::remove_all(folder_);
    }

    std::string Write(const std::string& name, const std::string& data) {
        const std::filesystem::path path = folder_ / name;
        // Binary mode keeps line ends and bytes above 127 as given. The stream is a temporary, so
        // the file is flushed and closed before the path is returned and the library opens it.
        std::ofstream(path, std::ios::binary) << data;
        return path.string();
    }

    // What the call printed to standard error.
    std::string Printed(std::string_view name, const std::vector<RValue>& arguments) {
        // Only one capture of standard error can be active at a time, so this helper must not be
        // called between another CaptureStderr and its GetCapturedStderr.
        testing::internal::CaptureStderr();
        Call(name, arguments);
        return testing::internal::GetCapturedStderr();
    }

    std::filesystem::path folder_;
};

TEST_F(SplashTest, ATextSplashInsideTheGameWindowLeavesItsFrameAndTheWindowColour) {
    // Entry 0 of the colour table is left empty and entry 1 is red; \cf1 selects it. \fs40 counts
    // half points, so the letters are 20 points high, large enough to hold solid pixels.
    const std::string file = Write("hello.rtf", "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\cf1\\fs40 HHHH}");
    WindowState().colour = 0x123456;
    // 255 is pure red, since red is the low byte. A text splash must not use it as its background:
    // the corner pixel checked below is the info-tip colour.
    Call("splash_set_color", {RValue(255.0)});
    EXPECT_EQ(Printed("splash_show_text", {RValue(file), RValue(0.0)}), "Splash text: " + file + "\n");
    EXPECT_FALSE(IsShowingInMain()) << "headless: closed at once";
    EXPECT_EQ(WindowState().colour, 0x123456) << "the game window's colour is given back";
    EXPECT_FALSE(Errors().error_occurred);
    // The text fills the frame on the info-tip colour, the close button at the top right.
    EXPECT_EQ(FramePixel(1, 98), kInfoTip);
    EXPECT_EQ(FramePixel(200 - 12, 3), kButtonFace);
    // Looks for one exactly red pixel anywhere in the top left 100 x 40, so the test doesn't
    // depend on the font's shapes. Blended edge pixels don't count.
    bool red = false;
    for (int x = 0; x < 100 && !red; ++x) {
        for (int y = 0; y < 40 && !red; ++y) red = FramePixel(x, y) == test::kRed;
    }
    EXPECT_TRUE(red);

    // With the button switched off, the pixel at (188, 3) that was button grey must now show the
    // background.
    Call("splash_set_close_button", {RValue(0.0)});
    Printed("splash_show_text", {RValue(file), RValue(500.0)});
    EXPECT_EQ(FramePixel(200 - 12, 3), kInfoTip);
}

TEST_F(SplashTest, AVideoSplashShowsItsFirstPictureScaledIntoTheFrame) {
    std::string data = "YUV4MPEG2 W4 H4 F25:1 Ip A1:1 C444\n";
    // One 4 x 4 frame in 4:4:4 is 16 brightness bytes followed by two colour planes of 16 bytes
    // each. Brightness 235 with neutral colour 128 is white in video range.
    for (int i = 0; i < 2; ++i) data += "FRAME\n" + std::string(16, char(235)) + std::string(32, char(128));
    const std::string file = Write("white.y4m", data);
    Call("splash_set_close_button", {RValue(0.0)});
    EXPECT_EQ(Printed("splash_show_video", {RValue(file), RValue(1.0)}), "Splash video: " + file + "\n");
    EXPECT_FALSE(Errors().error_occurred);
    // 4 x 4 fitted into 200 x 100: 100 x 100 in the middle, the splash colour (black) beside it.
    EXPECT_EQ(FramePixel(100, 50), test::kWhite);
    // The scale is the smaller of 200 / 4 and 100 / 4, so 25. The picture covers columns 50 to
    // 149, which puts columns 10 and 190 in the bars.
    EXPECT_EQ(FramePixel(10, 50), test::kBlack);
    EXPECT_EQ(FramePixel(190, 50), test::kBlack);

    // A file that is no video ends the splash without a picture and without an error.
    const std::string junk = Write("junk.avi", "RIFF....AVI garbage");
    EXPECT_EQ(Printed("splash_show_video", {RValue(junk), RValue(0.0)}), "");
    EXPECT_FALSE(Errors().error_occurred);
}

TEST_F(SplashTest, AnImageSplashFitsThePictureOverTheSplashColour) {
    // Red, then a transparent pixel: stretched to 200 x 100, the splash colour shows through.
    const std::string file = folder_.string() + "/two.png";
    // The second pixel is blue with alpha 0. If transparency were ignored, blue would turn up in
    // the right half instead of the splash colour.
    test::WriteBytes(file, test::PngFile(2, 1, {255, 0, 0, 255, 0, 0, 255, 0}, true));
    // 65280 is 0x00FF00, full green, the value compared with kLime below.
    Call("splash_set_color", {RValue(65280.0)});
    Call("splash_set_close_button", {RValue(0.0)});
    EXPECT_EQ(Printed("show_image", {RValue(file), RValue(0.0), RValue(0.0)}), "Splash image: " + file + "\n");
    // The picture can only be read back from the frame because the splash is shown inside the game
    // window.
    EXPECT_TRUE(SplashSettings().main);
    EXPECT_FALSE(Errors().error_occurred);
    // Each source pixel covers 100 columns, so 50 and 150 lie in the middle of their halves, well
    // away from any blending at column 100.
    EXPECT_EQ(FramePixel(50, 50), test::kRed);
    EXPECT_EQ(FramePixel(150, 50), test::kLime);

    // A natural-size picture sits in the middle.
    Call("splash_set_scale", {RValue(1.0)});
    Call("splash_set_color", {RValue(0.0)});
    Printed("splash_show_image", {RValue(file), RValue(0.0)});
    // The 2 x 1 picture starts at column (200 - 2) / 2 = 99 and at row (100 - 1) / 2 = 49, rounded
    // down. The red pixel is therefore at (99, 49), and its neighbours to the left and below are
    // outside the picture.
    EXPECT_EQ(FramePixel(99, 49), test::kRed);
    EXPECT_EQ(FramePixel(98, 49), test::kBlack);
    EXPECT_EQ(FramePixel(99, 50), test::kBlack);

    // A file that is no picture ends the splash without an error.
    const std::string junk = Write("junk.png", "\x89PNG but not really");
    // The name and the first bytes look like a PNG, so the refusal has to come from decoding.
    // Nothing is printed for a file that can't be shown.
    EXPECT_EQ(Printed("splash_show_image", {RValue(junk), RValue(0.0)}), "");
    EXPECT_FALSE(Errors().error_occurred);
}

TEST_F(SplashTest, F1ShowsTheGameInformationAndTheKeyStaysWithIt) {
    GameInformation().caption = "Help";
    // 112 is the key code of F1. The key is only queued here; ProcessMessages has to deliver it
    // before the step can react to it.
    platform::ActiveBackend().input->SynthesiseKey(112, true);
    ProcessMessages();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Steps(1));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Game information: Help\n");
    // The step used up the key press, so the game's own code doesn't see F1 as held.
    EXPECT_TRUE(SameValue(Call("keyboard_check", {RValue(112.0)}), RValue(0.0)));
}

TEST_F(SplashTest, MissingFilesAndOverlongVideoNamesReportTheirErrors) {
    // Makes the full path exactly 130 characters: a folder path of 60 gives 60 + 1 separator + 69
    // letters. The subtraction is unsigned, so the folder path has to stay below 130 - 1.
    const std::string longName = Write(std::string(130 - (folder_.string().size() + 1), 'v'), "x");
    // The file exists, so the error expected for it below can only come from the length of its
    // name.
    ASSERT_EQ(longName.size(), 130u);
    const struct {
        const char* function;
        std::vector<RValue> arguments;
        const char* error;
    } cases[] = {
        {"splash_show_video", {RValue("missing.avi"), RValue(0.0)}, "Video file not found (or name too long)."},
        {"splash_show_video", {RValue(longName), RValue(0.0)}, "Video file not found (or name too long)."},
        {"show_video", {RValue("missing.avi"), RValue(1.0), RValue(0.0)}, "Video file not found (or name too long)."},
        {"splash_show_text", {RValue("missing.rtf"), RValue(0.0)}, "Text file not found."},
        {"splash_show_image", {RValue("missing.png"), RValue(0.0)}, "Image file not found."},
        {"show_image", {RValue("missing.png"), RValue(0.0), RValue(0.0)}, "Image file not found."},
        {"show_text", {RValue("missing.rtf"), RValue(0.0), RValue(0.0), RValue(0.0)}, "Text file not found."},
    };
    for (const auto& c : cases) {
        // Cleared for each case, because several cases expect the same message and an old one
        // would let a silent call pass.
        Errors() = ErrorState{};
        testing::internal::CaptureStderr();
        Call(c.function, c.arguments);
        testing::internal::GetCapturedStderr();
        // Only the end is compared, as the stored text may have more in front of the message.
        EXPECT_TRUE(Errors().error_last.ends_with(c.error)) << c.function << ": " << Errors().error_last;
    }
}

TEST_F(SplashTest, WebPagesAndAWindowOfItsOwnOnlyPrintHeadless) {
    EXPECT_EQ(Printed("splash_show_web", {RValue("https://example.com/a b"), RValue(0.0)}),
              "Web page: https://example.com/a b\n");
    const std::string file = Write("note.txt", "plain note");
    Call("splash_set_color", {RValue(255.0)});
    // Taken just before show_text, so any drawing by that call would show up as a difference.
    const test::Rgb before = FramePixel(5, 5);
    EXPECT_EQ(Printed("show_text", {RValue(file), RValue(1.0), RValue(65280.0), RValue(0.0)}),
              "Splash text: " + file + "\n");
    EXPECT_TRUE(SplashSettings().full_screen);
    EXPECT_FALSE(SplashSettings().main);
    // The colour passed to show_text replaces the 255 set beforehand.
    EXPECT_EQ(SplashSettings().colour, 65280);
    EXPECT_EQ(FramePixel(5, 5), before) << "a window of its own leaves the game window alone";
    EXPECT_FALSE(Errors().error_occurred);
}

TEST_F(SplashTest, TheSettingFunctionsStoreTheirOptions) {
    // Each row pairs a setter with a condition that is false for default settings. The lambdas
    // capture nothing, so they convert to plain function pointers. The 0.4 for the border checks
    // that a number below one half counts as false.
    const struct {
        const char* function;
        std::vector<RValue> arguments;
        bool (*holds)(const RSplashSettings&);
    } cases[] = {
        {"splash_set_caption", {RValue("Intro")}, [](const RSplashSettings& s) { return s.caption == "Intro"; }},
        {"splash_set_fullscreen", {RValue(1.0)}, [](const RSplashSettings& s) { return s.full_screen; }},
        {"splash_set_border", {RValue(0.4)}, [](const RSplashSettings& s) { return !s.border; }},
        {"splash_set_size", {RValue(300.0), RValue(200.0)},
         [](const RSplashSettings& s) { return s.width == 300 && s.height == 200; }},
        {"splash_set_position", {RValue(100.0), RValue(50.0)},
         [](const RSplashSettings& s) { return s.x == 100 && s.y == 50; }},
        {"splash_set_adapt", {RValue(0.0)}, [](const RSplashSettings& s) { return !s.adapt; }},
        {"splash_set_top", {RValue(0.0)}, [](const RSplashSettings& s) { return !s.top; }},
        {"splash_set_color", {RValue(65535.0)}, [](const RSplashSettings& s) { return s.colour == 65535; }},
        {"splash_set_main", {RValue(0.0)}, [](const RSplashSettings& s) { return !s.main; }},
        {"splash_set_scale", {RValue(1.5)}, [](const RSplashSettings& s) { return s.scale == 1.5; }},
        {"splash_set_cursor", {RValue(0.0)}, [](const RSplashSettings& s) { return !s.cursor; }},
        {"splash_set_interrupt", {RValue(0.0)}, [](const RSplashSettings& s) { return !s.interrupt; }},
        {"splash_set_stop_key", {RValue(0.0)}, [](const RSplashSettings& s) { return !s.stop_key; }},
        {"splash_set_stop_mouse", {RValue(0.0)}, [](const RSplashSettings& s) { return !s.stop_mouse; }},
        {"splash_set_close_button", {RValue(0.0)}, [](const RSplashSettings& s) { return !s.close_button; }},
    };
    for (const auto& c : cases) {
        SplashSettings() = RSplashSettings{};
        // Proves that the condition doesn't already hold by default; without this a setter that
        // does nothing could pass.
        EXPECT_FALSE(c.holds(SplashSettings())) << c.function << " before";
        Call(c.function, c.arguments);
        EXPECT_TRUE(c.holds(SplashSettings())) << c.function;
    }
}

TEST_F(SplashTest, GameInformationIsLoadedFromFilesAndShownHeadless) {
    GameInformation().caption = "About";
    GameInformation().text = "{\\rtf1 old}";
    EXPECT_TRUE(SameValue(Call("load_info", {RValue("missing.rtf")}), RValue(0.0)));
    EXPECT_EQ(GameInformation().text, "{\\rtf1 old}") << "a failed load keeps the text";
    const std::string file = Write("info.txt", "Press the arrow keys.");
    EXPECT_TRUE(SameValue(Call("load_info", {RValue(file)}), RValue(1.0)));
    // Plain text is stored as read, without being turned into rich text.
    EXPECT_EQ(GameInformation().text, "Press the arrow keys.");

    EXPECT_EQ(Printed("show_info", {}), "Game information: About\n");
    GameInformation().show_in_game_window = true;
    GameInformation().background_colour = 0xFF0000;  // blue
    EXPECT_EQ(Printed("show_info", {}), "Game information: About\n");
    // The bottom right corner is away from the text, so it shows the background colour alone.
    EXPECT_EQ(FramePixel(198, 98), test::kBlue) << "drawn inside the game window";
    EXPECT_FALSE(IsShowingInGameWindow());
}

}  // namespace
}  // namespace quillon
