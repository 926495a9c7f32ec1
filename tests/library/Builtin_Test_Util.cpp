/*
 * Reads and writes whole files as raw bytes, and runs each built-in function test in a scratch
 * folder of its own with its stores reset before and after.
 */
#include "library/Builtin_Test_Util.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/Platform_Process.h"
#include "platform/Platform_Registry.h"
#include "support/Run_Program.h"
#include "support/Store_Reset.h"

namespace quillon::test {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

void WriteFile(const std::filesystem::path& path, std::string_view contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

void BuiltinTest::SetUp() {
    folder_ = CreateScratchFolder();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    platform::SetEnvironment("XDG_DATA_HOME", (folder_ / "data").string());
    platform::CloseUserRegistry();
    RegisterBuiltins();
    ResetStores(ResetScope::kAll);
}

void BuiltinTest::TearDown() {
    ResetStores(ResetScope::kAll);
    platform::CloseUserRegistry();
    // Leaves the scratch folder before deleting it, since some systems refuse to remove a
    // process's current folder.
    std::filesystem::current_path(previous_);
    std::error_code error;
    // The overload with an error code does not throw, so a failed clean-up doesn't fail the test.
    std::filesystem::remove_all(folder_, error);
}

}  // namespace quillon::test
