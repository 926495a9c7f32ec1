// The splash window's and the game information window's geometry, and videos decoded
// from small hand-written files: their size, their pictures in time, rewinding, the end,
// and files that do not decode.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
