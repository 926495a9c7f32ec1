// The splash window's and the game information window's geometry and scrolling, and videos decoded
// from small hand-written files: their size, their pictures in time, rewinding, the end,
// and files that do not decode.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/Graphics_RichText.h"
#include "platform/Platform_Video.h"
#include "runner/Help_Main.h"
#include "runner/Runner_Splash.h"

namespace quillon {
namespace {

TEST(SplashGeometry, ContentIsScaledRoundedAndCentred) {
    const struct {
        int32_t panel_w, panel_h, w, h;
        double scale;
        RContentRect rect;
    } cases[] = {
        {640, 480, 320, 240, -1, {0, 0, 640, 480}},    // fitted: factor 2
        {640, 480, 100, 50, 1, {270, 215, 100, 50}},   // natural size, centred
        {640, 480, 300, 300, 0, {80, 0, 480, 480}},    // 0 fits too: the height limits
        {641, 480, 3, 3, 0.5, {319, 239, 2, 2}},       // 1.5 rounds to 2; odd halves drop
        {100, 100, 3, 1, -1, {0, 33, 100, 33}},        // 33.3 rounds down
        {200, 100, 400, 100, 2, {-300, -50, 800, 200}}, // larger than the panel: centred over it
        {200, 100, 0, 10, -1, {0, 0, 0, 0}},           // nothing to show
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FitContent(c.panel_w, c.panel_h, c.w, c.h, c.scale), c.rect) << c.w << "x" << c.h << " in "
                                                                                << c.panel_w << "x" << c.panel_h;
    }
}

TEST(SplashGeometry, TheWindowIsPlacedSizedAndAdaptedByItsSettings) {
    RSplashSettings settings;
    settings.main = false;
    const RContentRect content{0, 0, 320, 200};
    auto rect = SplashWindowRect(settings, 1024, 768, nullptr);
    EXPECT_EQ(rect.width, 640);
    EXPECT_EQ(rect.height, 480);
    EXPECT_EQ(rect.x, 192) << "a negative position centres the window";
    EXPECT_EQ(rect.y, 144);

    rect = SplashWindowRect(settings, 1024, 768, &content);
    EXPECT_EQ(rect.width, 320) << "adapt: the content's size";
    EXPECT_EQ(rect.height, 200);

    settings.x = 100;
    settings.y = 50;
    settings.adapt = false;
    rect = SplashWindowRect(settings, 1024, 768, &content);
    EXPECT_EQ(rect.x, 100);
    EXPECT_EQ(rect.y, 50);
    EXPECT_EQ(rect.width, 640);

    settings.full_screen = true;
    settings.adapt = true;
    rect = SplashWindowRect(settings, 1024, 768, &content);
    EXPECT_EQ(rect.x, 0);
    EXPECT_EQ(rect.y, 0);
    EXPECT_EQ(rect.width, 1024);
    EXPECT_EQ(rect.height, 768);
}

TEST(GameInformationGeometry, TheWindowIsLimitedToTheScreenAndCentredWhenNegative) {
    RGameInformation info;
    info.width = 5000;
    info.height = 300;
    auto rect = GameInformationRect(info, 1024, 768);
    EXPECT_EQ(rect.width, 1024);
    EXPECT_EQ(rect.height, 300);
    EXPECT_EQ(rect.x, 0);
    EXPECT_EQ(rect.y, 234);

    info.width = 600;
    info.height = 4000;
    info.left = 30;
    info.top = -5;
    rect = GameInformationRect(info, 1024, 768);
    EXPECT_EQ(rect.x, 30);
    EXPECT_EQ(rect.y, 0);
    EXPECT_EQ(rect.height, 768);
}

// ---- Scrolling the game information ------------------------------------------------------

TEST(GameInformationScrolling, PositionsStopAtBothEndsAndPagesKeepALine) {
    // A text of 1000 pixels in a view of 200: positions 0..800, a page of 184.
    const struct {
        int32_t start;
        int32_t key;
        int32_t position;
    } cases[] = {
        {400, 38, 400 - kScrollLine}, {400, 40, 400 + kScrollLine}, {400, 33, 216}, {400, 34, 584},
        {400, 36, 0},  {400, 35, 800},  {400, 65, 400},  // another key leaves it
        {0, 38, 0},    {5, 38, 0},      {0, 33, 0},       {800, 40, 800}, {790, 40, 800}, {700, 34, 800},
    };
    for (const auto& c : cases) {
        RInformationView view;
        view.vertical = {1000, 200, c.start};
        view.horizontal = {300, 300, 0};
        ScrollInformationByKey(view, c.key);
        EXPECT_EQ(view.vertical.position, c.position) << "key " << c.key << " from " << c.start;
        EXPECT_EQ(view.horizontal.position, 0);
    }
    // Left and Right move along the other axis, also stopping at its ends.
    RInformationView wide;
    wide.vertical = {100, 200, 0};
    wide.horizontal = {310, 300, 0};
    ScrollInformationByKey(wide, 39);
    EXPECT_EQ(wide.horizontal.position, 10);
    ScrollInformationByKey(wide, 37);
    ScrollInformationByKey(wide, 37);
    EXPECT_EQ(wide.horizontal.position, 0);
    // A text shorter than its view does not move, and a view a line high still pages.
    ScrollInformationByKey(wide, 34);
    EXPECT_EQ(wide.vertical.position, 0);
    EXPECT_FALSE(wide.vertical.Needed());
    EXPECT_EQ((RScrollAxis{1000, 10, 0}.Page()), kScrollLine);
}

TEST(GameInformationScrolling, TheThumbShowsTheViewsShareAndPlace) {
    const struct {
        RScrollAxis axis;
        int32_t track;
        std::pair<int32_t, int32_t> thumb;
    } cases[] = {
        {{1000, 100, 0}, 100, {0, 10}},      // a tenth in view, at the top
        {{1000, 100, 450}, 100, {45, 10}},   // half way
        {{1000, 100, 900}, 100, {90, 10}},   // at the end, the thumb touches it
        {{100000, 100, 99900}, 100, {92, kMinimumThumb}},  // never thinner than a grip
        {{50, 100, 0}, 100, {0, 100}},       // all in view: no bar to place it on
        {{101, 100, 1}, 100, {1, 99}},       // one pixel to go: the thumb moves by one
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.axis.Thumb(c.track), c.thumb) << c.axis.content << " " << c.axis.position;
    }
}

TEST(GameInformationScrolling, APlacedThumbStartsWhereItWasPut) {
    // Every pixel of the thumb's range is reached while there are positions enough, and
    // a place beyond either end stops at that end.
    // A track longer than the view can have more pixels to place the thumb on than
    // there are positions: then each place gives the nearest.
    const struct {
        RScrollAxis axis;
        int32_t track;
    } cases[] = {{{1000, 100, 0}, 100}, {{101000, 100, 0}, 100}, {{150, 100, 0}, 100}, {{1000, 37, 0}, 37},
                 {{150, 100, 0}, 400}};
    for (auto [axis, track] : cases) {
        const int32_t range = track - axis.Thumb(track).second;
        for (int32_t start = 0; start <= range; ++start) {
            axis.PlaceThumb(track, start);
            const int32_t placed = axis.Thumb(track).first;
            if (axis.Limit() >= range) {
                EXPECT_EQ(placed, start) << axis.content << " at " << start;
            } else {
                EXPECT_LE(std::abs(placed - start), (range + axis.Limit() - 1) / axis.Limit() / 2 + 1) << start;
            }
        }
        axis.PlaceThumb(track, -50);
        EXPECT_EQ(axis.position, 0);
        axis.PlaceThumb(track, range + 50);
        EXPECT_EQ(axis.position, axis.Limit());
    }
    RScrollAxis fits{50, 100, 0};  // no bar: nothing to place
    fits.PlaceThumb(100, 30);
    EXPECT_EQ(fits.position, 0);
}

TEST(GameInformationScrolling, PressesOnTheBarsPageOrTakeTheThumb) {
    // A text 1000 pixels tall beside a vertical bar at x >= 200, in a view of 200: the
    // thumb is 40 pixels long and starts at 80 for position 400.
    const auto view = [] {
        RInformationView v;
        v.vertical = {1000, 200, 400};
        v.horizontal = {150, 200, 0};
        return v;
    };
    const struct {
        int32_t x, y;
        int32_t position;
        RScrollBar taken;
        int32_t grip;
    } presses[] = {
        {208, 10, 400 - 184, RScrollBar::kNone, 0},  // above the thumb: a page up
        {208, 150, 400 + 184, RScrollBar::kNone, 0}, // below it: a page down
        {208, 80, 400, RScrollBar::kVertical, 0},    // its first pixel
        {215, 119, 400, RScrollBar::kVertical, 39},  // its last
        {100, 100, 400, RScrollBar::kNone, 0},       // the text
    };
    for (const auto& p : presses) {
        RInformationView v = view();
        const RThumbDrag drag = PressOnBars(v, p.x, p.y);
        EXPECT_EQ(v.vertical.position, p.position) << p.x << "," << p.y;
        EXPECT_EQ(drag.bar, p.taken) << p.x << "," << p.y;
        if (drag.bar != RScrollBar::kNone) {
            EXPECT_EQ(drag.grip, p.grip);
        }
    }

    // Dragging, taken 10 pixels into the thumb: the thumb's start stays 10 pixels above
    // the pointer, whatever its other coordinate, and stops at both ends.
    RInformationView v = view();
    const RThumbDrag drag = PressOnBars(v, 208, 90);
    ASSERT_EQ(drag.bar, RScrollBar::kVertical);
    const struct {
        int32_t x, y;
        int32_t thumb, position;
    } moves[] = {{208, 60, 50, 250}, {-300, 60, 50, 250}, {208, 170, 160, 800}, {208, 900, 160, 800}, {208, -40, 0, 0}};
    for (const auto& m : moves) {
        DragThumb(v, drag, m.x, m.y);
        EXPECT_EQ(v.vertical.Thumb(v.vertical.view).first, m.thumb) << m.y;
        EXPECT_EQ(v.vertical.position, m.position) << m.y;
        EXPECT_EQ(v.horizontal.position, 0);
    }

    // The horizontal bar lies under the text, its thumb following x.
    RInformationView wide;
    wide.vertical = {100, 184, 0};
    wide.horizontal = {400, 200, 0};  // thumb 100 long, positions 0..200
    const RThumbDrag across = PressOnBars(wide, 50, 190);
    ASSERT_EQ(across.bar, RScrollBar::kHorizontal);
    EXPECT_EQ(across.grip, 50);
    DragThumb(wide, across, 100, 0);
    EXPECT_EQ(wide.horizontal.position, 100);
    EXPECT_EQ(wide.vertical.position, 0);
    EXPECT_EQ(PressOnBars(wide, 20, 190).bar, RScrollBar::kNone) << "before the thumb, which moved";
    EXPECT_EQ(wide.horizontal.position, 0) << "a page back from 100";
}

// The grey shade of a panel pixel; -1 when it is not grey.
int PanelShade(const TBitmap32& panel, int x, int y) {
    const uint8_t* p = &panel.pixels[(size_t(y) * size_t(panel.width) + size_t(x)) * 4];
    return p[0] == p[1] && p[1] == p[2] ? p[0] : -1;
}

TEST(GameInformationScrolling, BarsAreDrawnAtTheEdgesOnlyForATextThatDoesNotFit) {
    constexpr int64_t kBlue = 0xFF0000;
    std::string lines;
    for (int i = 0; i < 40; ++i) lines += "Line\n";
    const RRichDocument tall = ReadRichText(lines);
    TBitmap32 panel(120, 80);
    RInformationView view;
    view.vertical.position = 100000;  // clamped to the end
    DrawInformation(tall, kBlue, panel, view);
    ASSERT_TRUE(view.vertical.Needed());
    EXPECT_FALSE(view.horizontal.Needed());
    EXPECT_EQ(view.vertical.view, 80);
    EXPECT_EQ(view.horizontal.view, 120 - kScrollBarSize);
    EXPECT_EQ(view.vertical.position, view.vertical.Limit());
    const int bar = 120 - kScrollBarSize / 2;
    EXPECT_EQ(PanelShade(panel, bar, 79), 168) << "the thumb at the bottom";
    EXPECT_EQ(PanelShade(panel, bar, 0), 240) << "the track above it";
    EXPECT_EQ(PanelShade(panel, 120 - kScrollBarSize, 40), 240) << "the thumb keeps off the track's side";
    view.vertical.ScrollTo(0);
    DrawInformation(tall, kBlue, panel, view);
    EXPECT_EQ(PanelShade(panel, bar, 0), 168) << "the thumb at the top";
    EXPECT_EQ(PanelShade(panel, bar, 79), 240);

    // A short text: no bar, the background to the edge, and no scrolling.
    RInformationView shortView;
    shortView.vertical.position = 30;
    DrawInformation(ReadRichText("Hi"), kBlue, panel, shortView);
    EXPECT_FALSE(shortView.vertical.Needed());
    EXPECT_EQ(shortView.vertical.position, 0);
    const uint8_t* corner = &panel.pixels[(size_t(79) * 120 + 119) * 4];
    EXPECT_EQ((std::vector<uint8_t>(corner, corner + 3)), (std::vector<uint8_t>{255, 0, 0}));

    // A word wider than the panel: a horizontal bar at the bottom, the view above it.
    RInformationView wideView;
    DrawInformation(ReadRichText(std::string(40, 'W')), kBlue, panel, wideView);
    ASSERT_TRUE(wideView.horizontal.Needed());
    EXPECT_FALSE(wideView.vertical.Needed());
    EXPECT_EQ(wideView.vertical.view, 80 - kScrollBarSize);
    EXPECT_EQ(PanelShade(panel, 2, 80 - kScrollBarSize / 2), 168);
    EXPECT_EQ(PanelShade(panel, 119, 80 - kScrollBarSize / 2), 240);
}

// ---- Videos -------------------------------------------------------------------------------

class VideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("quillon-video-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // An uncompressed video (YUV4MPEG2, full chroma) at 25 pictures a second, one grey
    // level per picture.
    std::string WriteVideo(const std::string& name, int w, int h, const std::vector<uint8_t>& lumas) {
        std::string data = "YUV4MPEG2 W" + std::to_string(w) + " H" + std::to_string(h) + " F25:1 Ip A1:1 C444\n";
        for (uint8_t luma : lumas) {
            data += "FRAME\n";
            data += std::string(size_t(w * h), char(luma));
            data += std::string(size_t(w * h * 2), char(128));
        }
        return Write(name, data);
    }

    std::string Write(const std::string& name, const std::string& data) {
        const std::filesystem::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << data;
        return path.string();
    }

    std::filesystem::path folder_;
};

int Blue(const std::vector<uint8_t>& bgra) { return bgra.empty() ? -1 : bgra[0]; }

TEST_F(VideoTest, PicturesFollowTheClockAndTheVideoEndsAfterItsLast) {
    auto video = platform::OpenVideo(WriteVideo("grey.y4m", 8, 6, {40, 220, 120}));
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->Width(), 8);
    EXPECT_EQ(video->Height(), 6);
    std::vector<uint8_t> picture;
    ASSERT_TRUE(video->PictureAt(0, 16, 12, picture));
    ASSERT_EQ(picture.size(), 16u * 12 * 4);
    EXPECT_LT(Blue(picture), 60);
    EXPECT_EQ(picture[3], 255) << "opaque";
    ASSERT_TRUE(video->PictureAt(0.05, 16, 12, picture));
    EXPECT_GT(Blue(picture), 200) << "the second picture is due at 0.04 s";
    ASSERT_TRUE(video->PictureAt(0.1, 4, 3, picture));
    EXPECT_EQ(picture.size(), 4u * 3 * 4);
    EXPECT_GT(Blue(picture), 100);
    EXPECT_LT(Blue(picture), 160);
    EXPECT_FALSE(video->PictureAt(5, 4, 3, picture)) << "the video has ended";

    ASSERT_TRUE(video->Rewind());
    ASSERT_TRUE(video->PictureAt(0, 4, 3, picture));
    EXPECT_LT(Blue(picture), 60) << "from the first picture again";
}

TEST_F(VideoTest, NonSquarePixelsWidenTheNaturalSize) {
    std::string data = "YUV4MPEG2 W10 H4 F25:1 Ip A2:1 C444\nFRAME\n" + std::string(10 * 4 * 3, char(128));
    auto video = platform::OpenVideo(Write("wide.y4m", data));
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->Width(), 20);
    EXPECT_EQ(video->Height(), 4);
}

TEST_F(VideoTest, FilesWithoutADecodablePictureOpenNothing) {
    const std::string picture = std::string(4 * 4 * 3, char(128));
    for (const std::string& data : {std::string(), std::string("not a video at all"),
                                    "YUV4MPEG2 W4 H4 F25:1 C444\nFRAME\n" + picture.substr(0, 10),
                                    "YUV4MPEG2 W0 H4 F25:1 C444\nFRAME\n" + picture}) {
        EXPECT_EQ(platform::OpenVideo(Write("bad.y4m", data)), nullptr) << data.substr(0, 30);
    }
    EXPECT_EQ(platform::OpenVideo((folder_ / "missing.y4m").string()), nullptr);
}

}  // namespace
}  // namespace quillon
