/*
 * Compiles and runs pieces of game code for the language tests and collects what they pass to
 * `show`. One static state holds the pieces shown, the blank instance that code runs on, and the
 * scripts and room instances, which the program's own lists know only by address. RunCode empties
 * the pieces before a run and copies them into its result, so a later run does not change an
 * earlier result.
 */
#include "support/Code_Harness.h"

#include <charconv>

#include "app/Builtin_Tables.h"
#include "code/Code_Constant.h"
#include "code/Code_Exec.h"
#include "code/Code_Function.h"
#include "code/Variable_BuiltIn.h"
#include "code/Variable_Class.h"
#include "debug/Code_Error.h"
#include "runner/Option_Main.h"
#include "support/Store_Reset.h"

namespace quillon::test {

namespace {
struct HarnessState {
    std::unique_ptr<CInstance> blank = std::make_unique<CInstance>();
    std::vector<std::string> shown;
    std::vector<std::unique_ptr<CCode>> scripts;
    std::vector<std::unique_ptr<CInstance>> instances;
};

HarnessState& State() {
    static HarnessState state;
    return state;
}

void Show(CInstance*, CInstance*, int argc, RValue* args, RValue&) {
    for (int i = 0; i < argc; ++i) State().shown.push_back(ShowText(args[i]));
}

void RegisterOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterBuiltins();
    if (int id = 0; !FindFunction("show", id)) AddFunction("show", Show, kAnyArgumentCount);
}
}  // namespace

std::string CodeRun::Output() const {
    std::string out;
    for (const std::string& piece : shown) {
        if (!out.empty()) out += ' ';
        out += piece;
    }
    return out;
}

std::string ShowText(const RValue& value) {
    if (value.isString()) return value.textCopy();
    // The shortest text that reads back as the same number, so 0.1 shows as 0.1; no double needs
    // more than 24 characters.
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value.real()).ptr;
    return std::string(buffer, static_cast<size_t>(end - buffer));
}

CInstance& BlankInstance() { return *State().blank; }

CodeRun RunCode(std::string_view text, bool expression) {
    RegisterOnce();
    CodeRun run;
    State().shown.clear();
    CCode code(text, expression);
    run.compiled = Compile(code);
    if (run.compiled) {
        CInstance& self = BlankInstance();
        run.executed = ExecuteCode(&self, &self, code, run.result);
    }
    // The text is taken before the flag is cleared, whether compiling or running failed.
    if (ErrorFlag()) run.error = Errors().text;
    ClearErrorFlag();
    run.shown = State().shown;
    return run;
}

void DefineScript(std::string_view name, std::string_view text) {
    RegisterOnce();
    auto code = std::make_unique<CCode>(text, false);
    AddScript(name, code.get());
    // Added before compiling, so that a script can call itself.
    EXPECT_TRUE(Compile(*code)) << Errors().text;
    ClearErrorFlag();
    // The script list was given a raw address; moving the owner here keeps it valid until
    // TearDown.
    State().scripts.push_back(std::move(code));
}

CInstance& AddRoomInstance(int32_t object, int32_t id) {
    auto instance = std::make_unique<CInstance>();
    instance->object_index = object;
    instance->id = id;
    RoomInstances().push_back(instance.get());
    State().instances.push_back(std::move(instance));
    // Growing the vector moves the pointers, not the instances, so the reference holds until
    // TearDown.
    return *State().instances.back();
}

std::string ErrorMessage(const std::string& located) {
    // Takes what follows the first ": " after the last "position ", so "at position 5: Unknown"
    // gives "Unknown". Without either mark the text comes back whole.
    const size_t at = located.rfind("position ");
    if (at == std::string::npos) return located;
    const size_t colon = located.find(": ", at);
    return colon == std::string::npos ? located : located.substr(colon + 2);
}

void LanguageTest::SetUp() {
    RegisterOnce();
    State().blank = std::make_unique<CInstance>();
    ResetStores(ResetScope::kAll);
}

void LanguageTest::TearDown() {
    // Code under test may have reported errors, assigned variables or added scripts.
    ResetStores(ResetScope::kAll);
    // The stores are reset first, while the instances and scripts handed to them by address still
    // exist.
    HarnessState& state = State();
    state.instances.clear();
    state.scripts.clear();
}

}  // namespace quillon::test
