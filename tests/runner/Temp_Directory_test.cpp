/*
 * Checks where the runner's temporary folder is made and what remains after its removal. Each test
 * points TMPDIR at scratch paths, creates the folder on behalf of a scratch program folder and
 * reads the result back through TempDirectory(), which is state shared by the whole process.
 * Creation is therefore paired with removal before the next creation.
 */
#include "runner/Temp_Directory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/Platform_Process.h"
#include "support/Run_Program.h"

namespace fs = std::filesystem;

namespace quillon {
namespace {

// Sets an environment variable for the length of a test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied before the variable is changed, because the pointer from getenv
        // may stop being valid once the environment is modified.
        if (const char* old = std::getenv(name)) old_ = old;
        platform::SetEnvironment(name_, value ? std::optional<std::string>(value) : std::nullopt);
    }
    ~ScopedEnv() { platform::SetEnvironment(name_, old_); }

private:
    // Just the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(TempDirectory, BaseComesFromTempdirTxtThenTheEnvironment) {
    test::ScratchFolder program, fromFile, fromEnv;
    ScopedEnv tmpdir("TMPDIR", fromEnv.path().c_str());

    ASSERT_TRUE(CreateTempDirectory(program.path()));
    EXPECT_EQ(TempDirectory().parent_path(), fromEnv.path());
    EXPECT_EQ(TempDirectory().filename().string().rfind("ql_ttt_", 0), 0u);
    RemoveTempDirectory();

    // TMPDIR is still set here, so this shows that tempdir.txt wins. Its first line alone counts,
    // without the carriage return.
    std::ofstream(program.path() / "tempdir.txt") << (fromFile.path() / "deeper").string() << "\r\nignored\n";
    ASSERT_TRUE(CreateTempDirectory(program.path()));
    EXPECT_EQ(TempDirectory().parent_path(), fromFile.path() / "deeper");  // parents are created
    EXPECT_EQ(TempDirectoryBase(), fromFile.path() / "deeper");
    RemoveTempDirectory();
}

TEST(TempDirectory, UnusableBaseFallsBackAndRemovalTakesEverything) {
    test::ScratchFolder program, blocked;
    std::ofstream(blocked.path() / "file") << "x";  // a file where a folder would have to be
    ScopedEnv tmpdir("TMPDIR", (blocked.path() / "file").c_str());

    ASSERT_TRUE(CreateTempDirectory(program.path()));
    const fs::path made = TempDirectory();
    EXPECT_EQ(made.parent_path(), fs::path("/tmp"));

    const fs::path name = MakeTempFileName(".wav");
    EXPECT_EQ(name.parent_path(), made);
    EXPECT_EQ(name.extension(), ".wav");
    EXPECT_EQ(name.filename().string()[0], 'a');
    std::ofstream(name) << "sound";
    fs::create_directories(made / "sub" / "deep");
    std::ofstream(made / "sub" / "deep" / "f") << "x";
    // A link to outside must not have its target removed.
    fs::create_symlink(blocked.path(), made / "link");

    RemoveTempDirectory();
    EXPECT_FALSE(fs::exists(made));
    EXPECT_TRUE(fs::exists(blocked.path() / "file"));
    EXPECT_TRUE(TempDirectory().empty());
}

}  // namespace
}  // namespace quillon
