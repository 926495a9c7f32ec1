// Action lists: the control structure (questions with else, blocks, repeat, exit),
// applies-to, and how one action calls its function or runs its code.
#include <gtest/gtest.h>

#include "runtime/Game_Fixture.h"

namespace quillon {
namespace {

using pack::ActionRecord;
using test::CodeAction;

// Only the kind is set. The other fields keep the defaults of ActionRecord.
ActionRecord Kind(int32_t kind) {
    ActionRecord action;
    action.kind = kind;
    return action;
}

// These four are told apart by kind alone and steer the list by their position: the actions
// between kBegin and kEnd count as one statement, which a question or repeat runs or skips as a
// whole.
const ActionRecord kBegin = Kind(1), kEnd = Kind(2), kElse = Kind(3), kExit = Kind(4);

// A question answered by code returning `answer`.
ActionRecord Question(const std::string& answer, bool negated = false) {
    ActionRecord action;
    action.question = true;
    action.execution = 2;
    // The answer is pasted in as source text, so it must be an expression. Question("'1'")
    // therefore returns a string, which counts as no, while Question("1") returns a number and
    // counts as yes.
    action.code = "return " + answer;
    action.is_not = negated;
    return action;
}

ActionRecord Repeat(const std::string& count) {
    ActionRecord action = Kind(5);
    action.argument_count = 1;
    // An argument of kind 0 is evaluated as an expression, so "1 + 2" repeats three times. Kind 1
    // hands the text over unchanged.
    action.argument_kinds = {0};
    action.argument_texts = {count};
    return action;
}

// The text lands between single quotes in the generated code, so it must not contain one itself.
ActionRecord T(const std::string& text) { return CodeAction("trace('" + text + "')"); }

// A call of `function` with expression arguments.
ActionRecord Call(const std::string& function, std::vector<std::string> arguments, int32_t appliesTo = -1) {
    // With the default of -1 the function runs once for the calling instance. An object index such
    // as 0 runs it for each instance of that object, and -2 runs it for other.
    ActionRecord action = test::FunctionAction(function, std::move(arguments));
    action.use_applies_to = true;
    action.applies_to = appliesTo;
    return action;
}

// An action list, run by the first instance, and the trace it should leave.
struct Case {
    const char* name;
    std::vector<ActionRecord> actions;
    // Entries from separate trace calls are joined by " | ", and the values within one call by a
    // space.
    const char* trace;
};

class Actions : public test::GameTest {
protected:
    void Check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            // Each case needs a fresh game, so the fixture is reset by hand inside the loop.
            // GoogleTest also calls SetUp before and TearDown after the whole test, so both must
            // bear being called twice in a row.
            SetUp();
            EXPECT_EQ(Run(c.actions), c.trace) << c.name;
            TearDown();
        }
    }

    // Runs the actions as the create event of the first of two instances of object 0
    // (100001 and 100002); object 1 has one instance (100003).
    std::string Run(std::vector<ActionRecord> actions) {
        pack::ObjectEventRecord create;
        create.event.actions = std::move(actions);
        // Both instances of object 0 run this create event. For 100002 the question is true and
        // the exit ends its list; 100001 skips the exit and goes on, so the trace comes from one
        // instance only. The last action gives the event recognisable arguments, which a later
        // test expects to find restored.
        const ActionRecord prologue[] = {Question("id != 100001"), kExit,
                                         CodeAction("argument0 = 'p'; argument1 = 'q'")};
        create.event.actions.insert(create.event.actions.begin(), std::begin(prologue), std::end(prologue));
        pack::GameResources game = test::Game({test::Object({create}), test::Object({})}, {test::Room({0, 0, 1})});
        game.scripts.slots = {pack::Named<pack::ScriptRecord>{"scr_twice", {800, "trace('script', argument0); return argument0 * 2"}}};
        pack::SettingsRecord quiet;
        // One case evaluates an undefined name on purpose and expects the list to carry on with 0
        // in its place.
        quiet.display_errors = false;
        Start(game, quiet);
        return TraceText();
    }
};

// A question and the statement it governs count together as one statement. In the last nested case
// the outer answer is 1 and the inner 0, so "a" is skipped, the first else runs "b", and the
// second else belongs to the outer question and skips "c".
TEST_F(Actions, ControlStructureOfAnActionList) {
    Check({
        {"true question runs the next statement, not the else", {Question("1"), T("yes"), kElse, T("no")}, "yes"},
        {"false question runs the else", {Question("0"), T("yes"), kElse, T("no"), T("after")}, "no | after"},
        {"not inverts the answer", {Question("1", true), T("yes"), kElse, T("no")}, "no"},
        {"a string answer is no", {Question("'1'"), T("yes"), kElse, T("no")}, "no"},
        {"blocks are one statement",
         {Question("0"), kBegin, T("a"), T("b"), kEnd, kElse, kBegin, T("c"), kEnd, T("d")},
         "c | d"},
        {"repeat runs the next statement n times", {Repeat("1 + 2"), kBegin, T("r"), kEnd, T("after")},
         "r | r | r | after"},
        {"repeat rounds its count", {Repeat("2.5"), T("r")}, "r | r"},
        {"repeat below 1 skips the next statement", {Repeat("0"), kBegin, T("x"), kEnd, T("y")}, "y"},
        {"exit stops the list", {T("a"), kExit, T("b")}, "a"},
        {"exit inside a block stops everything", {kBegin, T("a"), kExit, kEnd, T("b")}, "a"},
        {"an else after a skipped question belongs to the enclosing one",
         {Question("0"), Question("1"), T("a"), kElse, T("b")},
         "b"},
        {"nested questions each claim their else",
         {Question("1"), Question("0"), T("a"), kElse, T("b"), kElse, T("c")},
         "b"},
        {"a question applied to an object is true only when all its instances agree",
         {[] {
              // Object 0 has the instances 100001 and 100002, and both are below 100003, so the
              // answers agree on yes.
              ActionRecord q = Question("id < 100003");
              q.use_applies_to = true;
              q.applies_to = 0;
              return q;
          }(),
          T("all below"), kElse, T("some not")},
         "all below"},
        {"a question applied to an object without instances is true",
         {[] {
              ActionRecord q = Question("0");
              q.use_applies_to = true;
              // Run creates only objects 0 and 1, so index 2 matches no instance and the code
              // returning 0 has nobody to answer for.
              q.applies_to = 2;
              return q;
          }(),
          T("true")},
         "true"},
    });
}

// Arguments are evaluated anew for each target, with that target as self and the caller as other.
// A script called inside an argument leaves its trace before the function does: scr_twice(4) logs
// "script 4", then trace logs 8.
TEST_F(Actions, FunctionActionsEvaluateTheirArgumentsForEachInstanceTheyApplyTo) {
    Check({
        {"self", {Call("trace", {"id", "'text'"})}, "100001 text"},
        {"an object: every instance of it as self", {Call("trace", {"id", "other.id"}, 0)}, "100001 100001 | 100002 100001"},
        {"other swaps self and other", {Call("trace", {"id"}, -2)}, "100001"},
        {"a script bound by name", {Call("trace", {"scr_twice(4)"}), Call("scr_twice", {"5"})}, "script 4 | 8 | script 5"},
        {"a failing argument still calls the function", {Call("trace", {"undefined_name", "'b'"})}, "0 b"},
        {"a question through a function",
         {[] {
              // The script's return value is the answer: twice 0 is 0, so the else runs, after the
              // script has left its own trace.
              ActionRecord q = Call("scr_twice", {"0"});
              q.question = true;
              return q;
          }(),
          T("yes"), kElse, T("no")},
         "script 0 | no"},
    });
}

TEST_F(Actions, CodeActionsTakeTheirArgumentsAndRestoreTheCallersAfterwards) {
    ActionRecord withArguments;
    withArguments.execution = 2;
    // While this action runs, the event's "p" and "q" are hidden by 2 and "plain text", and
    // argument_relative is 1. The second action has no arguments of its own and must see "p", "q"
    // and 0 again.
    withArguments.code = "trace(argument0, argument1, argument_relative)";
    withArguments.argument_count = 2;
    withArguments.argument_kinds = {0, 1};
    withArguments.argument_texts = {"1 + 1", "plain text"};
    withArguments.use_relative = true;
    withArguments.relative = true;
    EXPECT_EQ(Run({withArguments, CodeAction("trace(argument0, argument1, argument_relative)")}),
              "2 plain text 1 | p q 0");
}

TEST_F(Actions, VariableActionsAssignOrAddRelatively) {
    ActionRecord add;
    add.kind = 6;
    add.execution = 2;
    add.use_relative = true;
    add.relative = true;
    add.argument_count = 2;
    add.argument_kinds = {1, 0};
    // The first argument is the variable's name, taken as text, and the second is the value. With
    // relative set, argument_relative is 1, so the value is 1 * 10 + 3 = 13, and 13 is added to
    // the 100 already in x, giving 113.
    add.argument_texts = {"x", "argument_relative * 10 + 3"};
    ActionRecord set = add;
    // Without relative the value replaces the variable, so y need not exist beforehand, whereas x
    // is assigned before the addition.
    set.relative = false;
    set.argument_texts = {"y", "7"};
    EXPECT_EQ(Run({CodeAction("x = 100"), add, set, CodeAction("trace(x, y)")}), "113 7");
}

}  // namespace
}  // namespace quillon
