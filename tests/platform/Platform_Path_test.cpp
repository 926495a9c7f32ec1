/*
 * Checks how names written for Windows turn into Linux paths. Environment variables decide the
 * data folder, each drive letter is a folder inside it, and ResolvePath matches the parts of a
 * name against what is on disk without regard to case. The tests therefore create files first and
 * resolve names afterwards, and they need a file system that tells a.txt from A.TXT.
 */
#include "platform/Platform_Path.h"

#include "library/Builtin_Test_Util.h"
#include "platform/Platform_Process.h"

namespace quillon::test {
namespace {

namespace fs = std::filesystem;
using platform::ResolvePath;

using PathLayer = BuiltinTest;

TEST_F(PathLayer, DataFolderFollowsXdgDataHome) {
    EXPECT_EQ(platform::DataFolder(), folder_ / "data/quillon");
    EXPECT_EQ(platform::DriveFolder('Q'), folder_ / "data/quillon/drive_q");
    // A relative value counts as unset, so the data folder falls back to .local/share below HOME.
    platform::SetEnvironment("XDG_DATA_HOME", "relative/is/ignored");
    platform::SetEnvironment("HOME", "/home/someone");
    EXPECT_EQ(platform::DataFolder(), fs::path("/home/someone/.local/share/quillon"));
}

TEST_F(PathLayer, WindowsNamesBecomeLinuxPaths) {
    fs::create_directories("Mixed/Sub");
    WriteFile("Mixed/Case.Txt", "x");
    WriteFile("a.txt", "lower");
    WriteFile("A.TXT", "upper");
    fs::create_directories(folder_ / "data/quillon/drive_c/Games");
    const fs::path drive_c = folder_ / "data/quillon/drive_c";
    struct Case { const char* name; fs::path expected; };
    // For a.TXT both a.txt and A.TXT match without regard to case; capital A sorts before small a,
    // so A.TXT is the answer.
    const Case cases[] = {
        {"plain.txt", "plain.txt"},
        {"sub\\file.txt", "sub/file.txt"},
        {"C:\\data\\x.txt", drive_c / "data/x.txt"},
        {"c:/data/x.txt", drive_c / "data/x.txt"},
        {"C:x.txt", drive_c / "x.txt"},
        {"C:", drive_c},
        {"C:\\GAMES\\Pong\\a", drive_c / "Games/Pong/a"},  // case matched inside a drive too
        {"d:\\", folder_ / "data/quillon/drive_d"},
        {"/abs/path", "/abs/path"},
        {"mixed\\CASE.TXT", "Mixed/Case.Txt"},
        {"MIXED\\sub\\new\\File", "Mixed/Sub/new/File"},  // missing parts keep their spelling
        {"a.txt", "a.txt"},                                // an exact name wins
        {"a.TXT", "A.TXT"},                                // else the smallest match
        {"mixed\\..\\MIXED\\.\\case.txt", "Mixed/../Mixed/./Case.Txt"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ResolvePath(c.name), c.expected) << c.name;
    EXPECT_EQ(ResolvePath((folder_.string() + "\\MIXED\\case.txt")), folder_ / "Mixed/Case.Txt");
}

}  // namespace
}  // namespace quillon::test
