// A fixture with a fresh working folder and a private XDG_DATA_HOME for tests that call
// the built-in functions (Builtin_Call.h) on real files, and helpers for those files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "library/Builtin_Call.h"
#include "platform/Platform_File.h"

namespace quillon::test {

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, std::string_view contents);

// Makes every write past `bytes` fail (as a full disk would) while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(uint64_t bytes) : saved_(platform::SetFileSizeLimit(bytes)) {}
    ~FileSizeLimit() { platform::SetFileSizeLimit(saved_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    std::optional<uint64_t> saved_;
};

// Each test runs in a new empty folder (the working directory) with XDG_DATA_HOME at
// <folder>/data; before and after it every store is at its fresh state (the reset point:
// files closed, settings, errors ...) and the user registry is closed.
class BuiltinTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path folder_;

private:
    std::filesystem::path previous_;
};

}  // namespace quillon::test
