#include "library/Builtin_Test_Util.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/Runner_Form.h"
#include "code/Code_Function.h"
#include "debug/Code_Error.h"
#include "library/Function_File.h"
#include "platform/Platform_Registry.h"
#include "runner/DataNew_Class.h"
#include "runner/Option_Main.h"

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
    std::string pattern = (std::filesystem::temp_directory_path() / "quillon_test_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
    platform::CloseUserRegistry();
    ClearErrors();
}

void BuiltinTest::TearDown() {
    SecureMode() = false;
    FileContext() = FileFunctionContext{};
    Runner().game_id = 0;
    IncludedFiles().clear();
    for (int id = 1; id <= 32; ++id) {
        Call("file_text_close", {RValue(id)});
        Call("file_bin_close", {RValue(id)});  // reports only that a free slot is not open
    }
    Call("file_close");
    Call("ini_close");
    Call("file_find_close");
    Call("registry_set_root", {RValue(0.0)});
    platform::CloseUserRegistry();
    ClearErrors();
    std::filesystem::current_path(previous_);
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
}

}  // namespace quillon::test
