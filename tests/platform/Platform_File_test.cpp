/*
 * Checks that replacing or copying a file either happens completely or leaves the folder as it
 * was. Each test writes its files, calls ReplaceFile or CopyFileReplacing, then compares contents
 * and, after a success, permissions. The list of names in the current folder is compared last, so
 * a leftover temporary file would fail the test.
 */
#include "platform/Platform_File.h"

#include "library/Builtin_Test_Util.h"

namespace quillon::test {
namespace {

namespace fs = std::filesystem;

using SafeReplace = BuiltinTest;

// A directory_iterator gives its entries in no fixed order, so the names are sorted before they
// are compared with a literal list.
std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(SafeReplace, ReplacingKeepsPermissionsAndCopiesTakeTheSourcesOnes) {
    WriteFile("t.txt", "old");
    fs::permissions("t.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The length 8 is given because a plain C string would end at the null byte after three
    // characters.
    EXPECT_TRUE(platform::ReplaceFile("t.txt", std::string("new\0data", 8)));
    EXPECT_EQ(ReadFile("t.txt"), std::string("new\0data", 8));
    EXPECT_EQ(fs::status("t.txt").permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // A new file gets the permissions of any file the process creates.
    WriteFile("ordinary.txt", "x");
    EXPECT_TRUE(platform::ReplaceFile("fresh.txt", "x"));
    EXPECT_EQ(fs::status("fresh.txt").permissions(), fs::status("ordinary.txt").permissions());
    fs::remove("ordinary.txt");

    // The execute bit sets this mode apart from the one fresh.txt was created with, so the copy
    // has to bring it along.
    fs::permissions("t.txt", fs::perms::owner_all);
    EXPECT_TRUE(platform::CopyFileReplacing("t.txt", "fresh.txt"));
    EXPECT_EQ(ReadFile("fresh.txt"), ReadFile("t.txt"));
    EXPECT_EQ(fs::status("fresh.txt").permissions(), fs::perms::owner_all);
    EXPECT_EQ(Names(), (std::vector<std::string>{"fresh.txt", "t.txt"}));
}

TEST_F(SafeReplace, AFailedWriteOrCopyChangesNothing) {
    WriteFile("keep.txt", "keep");
    WriteFile("big.txt", std::string(100000, 'b'));
    fs::create_directory("dir");
    {
        // Both new contents, 10000 and 100000 bytes, exceed 4096, so neither can be written in
        // full. big.txt has to be written before the limit exists.
        FileSizeLimit limit(4096);
        EXPECT_FALSE(platform::ReplaceFile("keep.txt", std::string(10000, 'n')));
        EXPECT_FALSE(platform::CopyFileReplacing("big.txt", "keep.txt"));
    }
    EXPECT_FALSE(platform::CopyFileReplacing("dir", "keep.txt"));
    EXPECT_FALSE(platform::CopyFileReplacing("missing.txt", "keep.txt"));
    EXPECT_FALSE(platform::ReplaceFile("no/such/folder/x.txt", "x"));
    EXPECT_EQ(ReadFile("keep.txt"), "keep");
    EXPECT_EQ(Names(), (std::vector<std::string>{"big.txt", "dir", "keep.txt"}));
}

}  // namespace
}  // namespace quillon::test
