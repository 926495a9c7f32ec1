/*
 * Checks the registry kept in a database file. Values are found by root, key and name, with key
 * and name compared without regard to case, and the tests store both texts and numbers. They write
 * through one RegistryStore and read back through a reopened store or a second one on the same
 * file; the last test takes the file's folder away.
 */
#include "platform/Platform_Registry.h"

#include "library/Builtin_Test_Util.h"
#include "platform/Platform_Process.h"

namespace quillon::test {
namespace {

namespace fs = std::filesystem;
using platform::RegistryRoot;
using platform::RegistryStore;
using platform::RegistryValue;

using RegistryStoreTest = BuiltinTest;

TEST_F(RegistryStoreTest, ValuesAndKeysSurviveReopening) {
    // The 16 counts the literal's closing null byte too, so the text has one null inside and one
    // at its end.
    const std::string odd_text("line\r\nnul\0high\xff", 16);
    const std::string sql_like = "a'); DROP TABLE registry_values; --";
    {
        std::unique_ptr<RegistryStore> store = RegistryStore::Open("reg.db");
        ASSERT_NE(store, nullptr);
        EXPECT_TRUE(store->WriteValue(RegistryRoot::kCurrentUser, "\\Software\\Maker\\Game\\", "Text", odd_text));
        EXPECT_TRUE(store->WriteValue(RegistryRoot::kCurrentUser, "Software\\Maker\\Game", "Real", 0.1));
        EXPECT_TRUE(store->WriteValue(RegistryRoot::kUsers, sql_like, sql_like, sql_like));
        // real and Real are the same name, so this replaces 0.1, and reading REAL below gives
        // -2.5.
        EXPECT_TRUE(store->WriteValue(RegistryRoot::kCurrentUser, "Software\\Maker\\Game", "real", -2.5));
    }
    std::unique_ptr<RegistryStore> store = RegistryStore::Open("reg.db");
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->ReadValue(RegistryRoot::kCurrentUser, "SOFTWARE\\maker\\GAME", "text"), RegistryValue(odd_text));
    EXPECT_EQ(store->ReadValue(RegistryRoot::kCurrentUser, "Software\\\\Maker\\Game", "REAL"), RegistryValue(-2.5));
    EXPECT_EQ(store->ReadValue(RegistryRoot::kUsers, sql_like, sql_like), RegistryValue(sql_like));
    EXPECT_EQ(store->ReadValue(RegistryRoot::kLocalMachine, "Software\\Maker\\Game", "Text"), std::nullopt);
    // Only the deepest key was written, yet its parents and the root itself, named by the empty
    // string, exist too. Make is just the beginning of Maker, so it must not match.
    for (const char* key : {"", "Software", "software\\maker", "Software\\Maker\\Game"})
        EXPECT_TRUE(store->KeyExists(RegistryRoot::kCurrentUser, key)) << key;
    EXPECT_FALSE(store->KeyExists(RegistryRoot::kCurrentUser, "Software\\Make"));
    EXPECT_FALSE(store->KeyExists(RegistryRoot::kClassesRoot, "Software"));
}

TEST_F(RegistryStoreTest, TwoStoresOnOneFileSeeEachOthersWrites) {
    std::unique_ptr<RegistryStore> first = RegistryStore::Open("shared.db");
    std::unique_ptr<RegistryStore> second = RegistryStore::Open("shared.db");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->WriteValue(RegistryRoot::kCurrentUser, "K", "v", 1.0));
    EXPECT_EQ(second->ReadValue(RegistryRoot::kCurrentUser, "K", "v"), RegistryValue(1.0));
    EXPECT_TRUE(second->WriteValue(RegistryRoot::kCurrentUser, "K", "v", std::string("two")));
    EXPECT_EQ(first->ReadValue(RegistryRoot::kCurrentUser, "K", "v"), RegistryValue(std::string("two")));
}

TEST_F(RegistryStoreTest, AnUnusableLocationGivesNoStoreAndTheFunctionsTheirDefaults) {
    WriteFile("blocker", "a file where the data folder should be");
    EXPECT_EQ(RegistryStore::Open("blocker/registry.db"), nullptr);
    platform::SetEnvironment("XDG_DATA_HOME", (folder_ / "blocker").string());
    // The registry may still be open in the old folder; closing it makes UserRegistry open it
    // again, now with the new XDG_DATA_HOME.
    platform::CloseUserRegistry();
    EXPECT_EQ(platform::UserRegistry(), nullptr);
    Call("registry_write_string", {Str("n"), Str("v")});
    EXPECT_EQ(Call("registry_read_string", {Str("n")}).text(), "");
    EXPECT_EQ(Call("registry_exists", {Str("n")}).real(), 0);
    EXPECT_EQ(ReportedError(), "");
}

}  // namespace
}  // namespace quillon::test
