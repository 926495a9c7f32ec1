// Compiles and runs script code on a blank instance, for table-driven language tests.
//
// The harness registers the built-in registries once and a test function `show(...)`
// that records the text of each argument, so a test can see values as the code ran.
// LanguageTest resets the global store, the game-wide variables, the room, the scripts,
// the error state and the settings around each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "code/Code_Main.h"
#include "code/RValue.h"
#include "runtime/Instance_Class.h"

namespace quillon::test {

struct CodeRun {
    bool compiled = false;
    bool executed = false;
    std::string error;  // the located error text of the first error, if any
    RValue result;
    std::vector<std::string> shown;  // one entry per show() argument, in call order

    // The shown values joined by spaces.
    std::string Output() const;
};

// The text a value shows as: the shortest form that reads back for a real.
std::string ShowText(const RValue& value);

// Compiles `text` (a program, or an expression) and runs it on the blank instance.
CodeRun RunCode(std::string_view text, bool expression = false);

// The blank instance the harness runs code on.
CInstance& BlankInstance();

// A script known by name, compiled from text (a failure fails the test); it stays
// until the test ends.
void DefineScript(std::string_view name, std::string_view text);

// Adds an instance of an object with an id to the room; owned by the harness.
CInstance& AddRoomInstance(int32_t object, int32_t id);

// The message part of a located error text (after "position N: ").
std::string ErrorMessage(const std::string& located);

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace quillon::test
