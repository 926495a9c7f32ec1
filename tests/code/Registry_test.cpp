// The registries: functions with scripts and extension functions before built-ins,
// the 155 built-in variables, the 289 constants and the game's own constants.
#include <limits>
#include <set>
#include <sstream>

#include "code/Code_Constant.h"
#include "code/Code_Exec.h"
#include "code/Code_Function.h"
#include "code/Code_Phase2.h"
#include "code/Code_Variable.h"
#include "debug/Code_Error.h"
#include "support/Code_Harness.h"

namespace quillon::test {
namespace {

class Registry : public LanguageTest {};

// Runs a listing function into a string and splits it at line ends. A final line end adds no empty
// entry, so the size of the result is the number of items listed.
std::vector<std::string> Lines(void (*list)(std::ostream&)) {
    std::ostringstream out;
    list(out);
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_F(Registry, AllConstantsWithExactValues) {
    const std::vector<std::string> lines = Lines(ListConstants);
    // At least 289, not exactly: constants defined by a game come after the built-in ones and stay
    // for the rest of the process. The assertion also guards the slice below, which would run past
    // the end of a shorter list.
    ASSERT_GE(lines.size(), 289u);
    const std::vector<std::string> builtin(lines.begin(), lines.begin() + 289);
    std::set<std::string> names;
    // The name is the part before the first space. The set drops duplicates, so a size of 289
    // proves that no name occurs twice.
    for (const std::string& line : builtin) names.insert(line.substr(0, line.find(' ')));
    EXPECT_EQ(names.size(), 289u);
    // Whole lines are compared, so name, spacing and number format all count. Colours keep red in
    // the low byte and blue in the high one: c_aqua is 255 * 65536 + 255 * 256 = 16776960.
    const char* expected[] = {
        "self -1", "local -7", "true 1", "pi 3.141592653589793", "pr_trianglefan 6",
        "c_aqua 16776960", "c_orange 4235519", "c_silver 12632256", "bm_src_alpha_sat 11",
        "se_equalizer 64", "fa_bottom 2", "mb_any -1", "vk_return 13", "vk_f1 112", "vk_f12 123",
        "vk_numpad0 96", "vk_numpad9 105", "vk_ralt 165", "ev_trigger 11", "ev_global_release 13",
        "ev_joystick1_button1 21", "ev_joystick2_button8 43", "ev_mouse_wheel_down 61",
        "ev_user0 10", "ev_user15 25", "ev_close_button 30", "ev_step_end 2", "dll_stdcall 1",
        "fa_archive 32", "cr_arrrow -2", "cr_size_all -22", "pt_shape_snow 13",
        "ps_change_motion 2", "ef_snow 11",
    };
    for (const char* line : expected) {
        EXPECT_NE(std::find(builtin.begin(), builtin.end(), line), builtin.end()) << line;
    }
    EXPECT_EQ(builtin.front(), "self -1");
    EXPECT_EQ(builtin.back(), "ef_snow 11");
}

TEST_F(Registry, AllBuiltInVariables) {
    const std::vector<std::string> names = Lines(ListVariables);
    // Must stop the test on failure, because the fixed indices below go up to 154.
    ASSERT_EQ(names.size(), 155u);
    EXPECT_EQ(names[0], "argument_relative");
    EXPECT_EQ(names[103], "quillon_version");  // the last game-wide one
    EXPECT_EQ(names[104], "x");
    EXPECT_EQ(names[154], "timeline_loop");
    const std::set<std::string> readOnly = {
        "argument_relative", "room_first", "room_last", "game_id", "working_directory",
        "temp_directory", "program_directory", "instance_count", "instance_id", "room_width",
        "room_height", "background_width", "background_height", "view_current", "mouse_x",
        "mouse_y", "fps", "current_time", "current_year", "current_month", "current_day",
        "current_weekday", "current_hour", "current_minute", "current_second", "event_type",
        "event_number", "event_object", "event_action", "secure_mode", "debug_mode",
        "quillon_version", "object_index", "id", "bbox_left", "bbox_right", "bbox_top",
        "bbox_bottom", "image_number", "sprite_width", "sprite_height", "sprite_xoffset",
        "sprite_yoffset", "path_index"};
    // A misspelt name in the set would match no variable and pass the loop unnoticed; the count
    // would then be one short of the set's size.
    size_t readOnlyRegistered = 0;
    for (const RBuiltinVariable& v : BuiltinVariables()) {
        EXPECT_EQ(v.settable, readOnly.count(v.name) == 0) << v.name;
        // A setter exists exactly when the variable is settable, so code that checks the flag can
        // rely on the pointer.
        EXPECT_EQ(v.setter != nullptr, v.settable) << v.name;
        if (!v.settable) ++readOnlyRegistered;
    }
    // Every name listed is registered, read-only: 44 in all.
    EXPECT_EQ(readOnlyRegistered, readOnly.size());
    EXPECT_EQ(readOnlyRegistered, 44u);
}

TEST_F(Registry, FunctionListing) {
    const std::vector<std::string> lines = Lines(ListFunctions);
    ASSERT_EQ(lines.size(), BuiltinFunctions().size());
    // An argument count of -1 means any number of arguments.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "show -1"), lines.end());
    // The listing keeps the order of the function table, so line i describes entry i.
    for (size_t i = 0; i < lines.size(); ++i) {
        const RFunction& f = BuiltinFunctions()[i];
        EXPECT_EQ(lines[i], f.name + " " + std::to_string(f.argc));
    }
}

TEST_F(Registry, VariableIdsAndNames) {
    // Ids of built-in variables lie below 500, those of other names start at 100000. Asking for an
    // unknown name registers it, and asking again gives the same id.
    const int32_t speed = VariableId("speed");
    EXPECT_LT(speed, 500);
    EXPECT_EQ(VariableName(speed), "speed");
    const int32_t fresh = VariableId("a_name_nobody_used");
    EXPECT_GE(fresh, 100000);
    EXPECT_EQ(VariableId("a_name_nobody_used"), fresh);
    EXPECT_EQ(VariableName(fresh), "a_name_nobody_used");
    // An id without a variable still gets a printable text, and the range decides which: 499 falls
    // among the built-in ids, 99999999 among the others.
    EXPECT_EQ(VariableName(499), "<unknown built-in variable>");
    EXPECT_EQ(VariableName(99999999), "<unknown variable>");
    // The lookup is case-sensitive and answers -1 when nothing matches; unlike VariableId it hands
    // out no new id here.
    EXPECT_EQ(FindBuiltinVariable("Speed"), -1);
}

// A function id tells its kind by range: built-ins below 100000, scripts from 100000, extension
// functions from 500000. Names are looked up in scripts first, then extension functions, then
// built-ins.
TEST_F(Registry, FunctionNamespaceOrder) {
    int id = 0;
    ASSERT_TRUE(FindFunction("show", id));
    EXPECT_LT(id, 100000);
    EXPECT_EQ(FunctionArgCount(id), -1);

    // The id is the package's own, not the order of registration.
    ASSERT_TRUE(AddExtensionFunction(7, "ext_twice", 1, [](CInstance*, CInstance*, int, RValue* args, RValue& result) {
        result = args[0].real() * 2;
        return true;
    }));
    ASSERT_TRUE(FindFunction("ext_twice", id));
    // 500000 plus the package's id 7, although it is the first function registered.
    EXPECT_EQ(id, 500007);
    EXPECT_EQ(FunctionArgCount(id), 1);
    // No function has package id 0 here, so 500000 finds nothing; a lookup by position would have
    // returned ext_twice.
    EXPECT_EQ(FunctionArgCount(500000), kNoSuchFunction);
    EXPECT_EQ(RunCode("show(ext_twice(4))").Output(), "8");
    // The function was registered with one argument, so a call with two is refused with this
    // message.
    EXPECT_EQ(ErrorMessage(RunCode("show(ext_twice(4, 5))").error),
              "Wrong number of arguments to function or script.");

    // A script hides an extension function and a built-in of the same name.
    DefineScript("ext_twice", "return 'script'");
    DefineScript("show", "return 'script show'");
    ASSERT_TRUE(FindFunction("show", id));
    // Script ids are 100000 plus the script's index. Scripts take any number of arguments, hence
    // the -1 below, even where the function they hide had a fixed count.
    EXPECT_EQ(id, 100000 + FindScript("show"));
    EXPECT_EQ(FunctionArgCount(id), -1);
    EXPECT_EQ(RunCode("return ext_twice(1)").result.text(), "script");
    // Registered functions would otherwise still be found by the tests that follow.
    ClearExtensionFunctions();

    EXPECT_FALSE(FindFunction("no_such_function", id));
    // One id without a function from each range: scripts, extension functions and built-ins.
    EXPECT_EQ(FunctionArgCount(100999), kNoSuchFunction);
    EXPECT_EQ(FunctionArgCount(500999), kNoSuchFunction);
    EXPECT_EQ(FunctionArgCount(99999), kNoSuchFunction);
}

// A function that returns false ends the whole run, not just its own call: show(1) is never
// reached, so the output stays empty and the run counts as not executed.
TEST_F(Registry, FailingExtensionFunctionStopsTheCode) {
    AddExtensionFunction(0, "ext_fail", 0, [](CInstance*, CInstance*, int, RValue*, RValue&) { return false; });
    const CodeRun run = RunCode("ext_fail(); show(1)");
    EXPECT_FALSE(run.executed);
    EXPECT_EQ(run.Output(), "");
    ClearExtensionFunctions();
}

TEST_F(Registry, ExtensionFunctionIdsAreThePackagesOwn) {
    // Makes a function that returns a fixed number, so that the result of a call tells which
    // registration was run.
    const auto returning = [](double value) {
        return [value](CInstance*, CInstance*, int, RValue*, RValue& result) {
            result = value;
            return true;
        };
    };
    ASSERT_TRUE(AddExtensionFunction(12, "ext_same", 0, returning(1)));
    ASSERT_TRUE(AddExtensionFunction(3, "ext_same", 0, returning(2)));
    ASSERT_TRUE(AddExtensionFunction(5, "ext_other", 2, returning(3)));
    // Refused: an id taken already, a negative one, one whose function id overflows.
    EXPECT_FALSE(AddExtensionFunction(3, "ext_again", 0, returning(4)));
    EXPECT_FALSE(AddExtensionFunction(-1, "ext_negative", 0, returning(5)));
    EXPECT_FALSE(AddExtensionFunction(std::numeric_limits<int>::max(), "ext_huge", 0, returning(6)));
    int id = 0;
    // A refused registration must leave no name behind either.
    EXPECT_FALSE(FindFunction("ext_again", id));
    EXPECT_FALSE(FindFunction("ext_negative", id));
    EXPECT_FALSE(FindFunction("ext_huge", id));

    // Of two functions with one name, the first registered is found, under its own id.
    ASSERT_TRUE(FindFunction("ext_same", id));
    EXPECT_EQ(id, 500012);
    // The value 1 belongs to id 12, registered before id 3, so the lower id does not win.
    EXPECT_EQ(RunCode("return ext_same()").result.real(), 1);
    ASSERT_NE(ExtensionFunctionAt(3), nullptr);
    // The second function of the same name is hidden from lookup by name but still reachable by
    // its id.
    EXPECT_EQ(ExtensionFunctionAt(3)->name, "ext_same");
    EXPECT_EQ(FunctionArgCount(500005), 2);
    // Three functions are registered, yet index 0 is empty: the argument is the package's id, not
    // a position.
    EXPECT_EQ(ExtensionFunctionAt(0), nullptr);
    ClearExtensionFunctions();
    EXPECT_FALSE(FindFunction("ext_same", id));
    EXPECT_EQ(ExtensionFunctionAt(12), nullptr);
}

TEST_F(Registry, ScriptNamesAreConstants) {
    DefineScript("first_script", "return 0");
    DefineScript("second_script", "return 0");
    // A script's name stands for its index, counted from 0 in order of definition, so the second
    // one shows 1.
    EXPECT_EQ(RunCode("show(second_script)").Output(), "1");
}

// Follows the contract of a resource finder: true with the index filled in for a known name, false
// for others, which sends the lookup on to the constants.
bool FindTestResource(std::string_view name, double& index) {
    if (name == "obj_ball") index = 3;
    else if (name == "c_red") index = 7;  // a resource named like a constant
    else return false;
    return true;
}

TEST_F(Registry, ResourceNamesComeBeforeConstants) {
    SetResourceNameFinder(FindTestResource);
    // c_red shows the resource index 7 instead of the colour 255. c_blue is no resource and falls
    // through to its constant.
    EXPECT_EQ(RunCode("show(obj_ball, c_red, c_blue)").Output(), "3 7 16711680");
    // A resource name is read as a fixed number, so it cannot stand on the left of an assignment.
    EXPECT_EQ(ErrorMessage(RunCode("obj_ball = 3").error), "Variable name expected.");
    // The finder is shared state and has to be removed again; c_red then goes back to its constant
    // 255.
    SetResourceNameFinder(nullptr);
    EXPECT_EQ(RunCode("show(c_red)").Output(), "255");
}

TEST_F(Registry, GameConstants) {
    // Only the difference is compared, since constants defined by an earlier test remain in the
    // count.
    const int before = ConstantCount();
    std::string message;
    // Names lose surrounding spaces, and values are expressions evaluated in order, so gcB can use
    // gcA: 5 * 2 = 10. A value may be text as well.
    ASSERT_TRUE(DefineGameConstants({{" gcA", "5"}, {"gcB", "gcA * 2"}, {"gcT", "'t' + 't'"}}, message));
    EXPECT_EQ(RunCode("show(gcA, gcB, gcT)").Output(), "5 10 tt");
    EXPECT_EQ(ConstantCount(), before + 3);

    // Names must not start with a digit, contain a minus or be empty. Values fail when they use a
    // constant defined later in the list, as D2 does with E2, when they do not parse, or when
    // evaluating them fails. The two spaces before "is" belong to the message.
    const std::pair<std::vector<std::pair<std::string, std::string>>, std::string> failures[] = {
        {{{"2x", "1"}}, "Constant name 2x  is not valid."},
        {{{"my-const", "1"}}, "Constant name my-const  is not valid."},
        {{{"", "1"}}, "Constant name   is not valid."},
        {{{"D2", "E2 * 2"}, {"E2", "5"}}, "Value for constant D2  is not valid."},
        {{{"F2", "1 +"}}, "Value for constant F2  is not valid."},
        {{{"G2", "1 / 0"}}, "Value for constant G2  is not valid."},
    };
    for (const auto& [pairs, expected] : failures) {
        std::string text;
        EXPECT_FALSE(DefineGameConstants(pairs, text)) << expected;
        EXPECT_EQ(text, expected);
    }
    // The failing expressions above must not leave an error flagged for later tests.
    ClearErrorFlag();
}

// The child reports through its exit code, which is 0 only if the definition is accepted and c_red
// + c_blue gives 1 + 16711680, with c_blue still built in. With the hidden value 255 the sum would
// differ and the code would be 1.
TEST_F(Registry, GameConstantHidesBuiltInConstant) {
    // In a child process: the hidden c_red must not leak into other tests.
    EXPECT_EXIT(
        {
            std::string message;
            const bool defined = DefineGameConstants({{"c_red", "1"}}, message);
            const bool hidden = RunCode("return c_red + c_blue").result.real() == 1 + 16711680;
            std::exit(defined && hidden ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quillon::test
