// Objects, events, actions and their binding, scripts, time lines and the library
// initialisation code.
#include <gtest/gtest.h>

#include "app/Builtin_Tables.h"
#include "code/Code_Function.h"
#include "resources/Extension_Main.h"
#include "resources/Object_Main.h"
#include "resources/Resource_Fixture.h"
#include "resources/Script_Main.h"
#include "resources/TimeLine_Main.h"
#include "resources/Trigger_Main.h"
#include "writer/Resource_Writer.h"

namespace quillon {
namespace {

using testing::LoadMessages;
using testing::StreamOf;

// The binding tests compare function indices and do not run the built-ins, so an empty body with
// the right signature is enough.
void NoOp(CInstance*, CInstance*, int, RValue*, RValue&) {}

// Built-in functions the binding tests find by name, registered once.
int32_t BuiltinIndex(const std::string& name) {
    // A static local is initialised once, on the first call, so repeated lookups do not add the
    // two names again.
    static const bool registered = [] {
        RegisterBuiltins();  // first, or the library tables would never register
        AddFunction("test_builtin_action", NoOp, 2);
        AddFunction("test_shared_name", NoOp, 0);
        return true;
    }();
    (void)registered;
    const auto& all = BuiltinFunctions();
    for (size_t i = 0; i < all.size(); ++i) {
        // The position in the table is itself the result, because an action bound to a built-in
        // stores that position as its function_index.
        if (all[i].name == name) return int32_t(i);
    }
    // An unbound action also carries -1, so a caller has to rule this value out before comparing
    // the two, or a missing built-in would look like a match.
    return -1;
}

// Makes an action that runs a piece of code. The text travels as argument 0, not in the record's
// own code field. Kind 7 and execution 2 read back as kActionCode and kExecuteCode.
pack::ActionRecord CodeAction(std::string code) {
    pack::ActionRecord action;
    action.kind = 7;
    action.execution = 2;
    action.argument_count = 1;
    action.argument_kinds = {1};
    action.argument_texts = {std::move(code)};
    return action;
}

// Makes an action that calls a function by name. Execution 1 is what makes the loader look the
// name up; a code action that carries a function name is left unbound.
pack::ActionRecord CallAction(std::string function) {
    pack::ActionRecord action;
    action.execution = 1;
    action.function_name = std::move(function);
    return action;
}

// Loads one script per name in the order given, which fixes their function indices: the first
// becomes 100000, the second 100001 and so on. An empty list gives a test a script list in which
// no name can match. Since the assertion sits in a helper, a failure leaves the helper but not the
// calling test.
void LoadScripts(std::vector<std::string> names) {
    pack::WrappedSection<pack::ScriptRecord> section;
    for (std::string& name : names) {
        section.slots.push_back(pack::Named<pack::ScriptRecord>{std::move(name), {800, "return 1;"}});
    }
    CStream s = StreamOf(pack::WriteScriptSection(section));
    ASSERT_TRUE(LoadScriptSection(s));
}

// Loads a single package holding one file with one function, in place of the packages loaded
// before. An action that calls the name is bound to 500000 plus the id, so id 42 gives 500042.
// Tests that want no match load a name that no action calls.
void LoadExtensionFunction(std::string name, int32_t id) {
    pack::ExtensionPackageRecord package;
    pack::ExtensionFileRecord file;
    file.kind = 3;
    pack::ExtensionFunctionRecord f;
    f.name = std::move(name);
    f.id = id;
    file.functions = {f};
    package.files = {file};
    CStream s = StreamOf(pack::WriteExtensionSection(700, {package}));
    ASSERT_TRUE(LoadExtensionSection(s));
}

// Writes the record as the only object, loads it and returns the loaded object, or nullptr if the
// section was refused. Names are bound to functions during this load, so scripts and extensions
// have to be loaded first. The pointer leads into the global object list, so use it before the
// next object section is loaded.
const CObject* ReadObject(const pack::ObjectRecord& record) {
    pack::WrappedSection<pack::ObjectRecord> section;
    section.slots.push_back(pack::Named<pack::ObjectRecord>{"obj", record});
    CStream s = StreamOf(pack::WriteObjectSection(section));
    if (!LoadObjectSection(s)) return nullptr;
    // Checked only after a successful load; it catches a record that loads but leaves bytes
    // unread.
    EXPECT_EQ(s.Position(), s.Size());
    return Objects().Get(0);
}

TEST(ObjectRecord, FieldsAndADrawOnlyObject) {
    LoadScripts({});
    LoadExtensionFunction("unused", 0);
    pack::ObjectRecord record;
    record.sprite = 4;
    record.solid = true;
    record.visible = false;
    record.depth = -10;
    record.persistent = true;
    record.parent = 2;
    record.mask = 7;
    // The values are the event type, the number within the type, and the event itself with version
    // 400 and its actions. Type 8 is ev_draw.
    record.events = {{8, 0, {400, {CodeAction("draw_self();")}}}};
    const CObject* object = ReadObject(record);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->sprite_index, 4);
    EXPECT_TRUE(object->solid);
    EXPECT_FALSE(object->visible);
    EXPECT_EQ(object->depth, -10);
    EXPECT_TRUE(object->persistent);
    EXPECT_EQ(object->parent_index, 2);
    EXPECT_EQ(object->mask_index, 7);
    // Goes through all event types, so an event filed under the wrong type fails twice: once where
    // it is missing and once where it turned up.
    for (int type = 0; type < kEventTypeCount; ++type) {
        EXPECT_EQ(object->HasEventOfType(type), type == ev_draw) << type;
    }
    const CEvent* draw = object->GetEvent(ev_draw, 0);
    ASSERT_NE(draw, nullptr);
    ASSERT_EQ(draw->actions.size(), 1u);
    EXPECT_EQ(draw->actions[0].argument_texts[0], "draw_self();");
}

TEST(ObjectRecord, EventNumbersLeaveEmptyEventsBetween) {
    LoadScripts({});
    pack::ObjectRecord record;
    // The numbers are out of order on purpose. Alarm 3 makes the list four long, and alarm 0, read
    // later, has to fill its existing place without disturbing the others.
    record.events = {{ev_alarm, 3, {400, {CodeAction("a")}}},
                     {ev_keyboard, 65, {400, {CodeAction("b")}}},
                     {ev_alarm, 0, {400, {CodeAction("c")}}}};
    const CObject* object = ReadObject(record);
    ASSERT_NE(object, nullptr);
    // The list reaches from 0 to the highest number used, 3, so alarms 1 and 2 exist as events
    // without actions.
    EXPECT_EQ(object->events[ev_alarm].size(), 4u);
    EXPECT_EQ(object->GetEvent(ev_alarm, 1), nullptr);  // empty: no actions
    EXPECT_EQ(object->GetEvent(ev_alarm, 0)->actions[0].argument_texts[0], "c");
    EXPECT_EQ(object->GetEvent(ev_keyboard, 65)->actions[0].argument_texts[0], "b");
    // Numbers past the end of the list, and on the next line an event type out of range, give
    // nullptr and not an error.
    EXPECT_EQ(object->GetEvent(ev_keyboard, 66), nullptr);
    EXPECT_EQ(object->GetEvent(12, 0), nullptr);
}

TEST(ObjectRecord, BadEventVersionLeavesThatEventEmpty) {
    LoadScripts({});
    pack::ObjectRecord record;
    // Version 399 spoils only the create event. The step event behind it must still come out
    // whole, so the reader has to go on at the right place after the refused event.
    record.events = {{ev_create, 0, {399, {CodeAction("lost")}}}, {ev_step, 0, {400, {CodeAction("kept")}}}};
    const CObject* object = ReadObject(record);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetEvent(ev_create, 0), nullptr);
    // GetEvent answers nullptr both for a missing event and for one without actions, so the list
    // is read directly to show that the event has its place and is merely empty.
    ASSERT_EQ(object->events[ev_create].size(), 1u);
    EXPECT_TRUE(object->events[ev_create][0].actions.empty());
    EXPECT_EQ(object->GetEvent(ev_step, 0)->actions[0].argument_texts[0], "kept");
}

TEST(ObjectRecord, BadVersionsAndDamagedEventsFailTheSection) {
    LoadScripts({});
    using Damage = void (*)(pack::ObjectRecord&);
    // Unlike a wrong event version, each of these makes the whole section fail. The last one
    // matters because event numbers serve as list indices: accepting 2000000000 would mean growing
    // the list to that many events, so the number has to be refused first.
    const Damage damages[] = {
        [](pack::ObjectRecord& r) { r.version = 431; },
        [](pack::ObjectRecord& r) { r.events[0].event.actions[0].version = 441; },
        // An event number no object index or key reaches.
        [](pack::ObjectRecord& r) { r.events[0].number = 2000000000; },
    };
    for (Damage damage : damages) {
        pack::ObjectRecord record;
        // A sound record is built for each pass, so just one thing is wrong at a time. It needs
        // one event with one action, because the damage functions reach into events[0] and
        // actions[0].
        record.events = {{ev_collision, 1, {400, {CodeAction("x")}}}};
        damage(record);
        EXPECT_EQ(ReadObject(record), nullptr);
    }
}

TEST(ActionRecord, AllFieldsAndArgumentKinds) {
    LoadScripts({});
    // Almost every field gets a value other than zero or false, so that a field read in the wrong
    // order or skipped shows up below.
    pack::ActionRecord variable;
    variable.library_id = 1;
    variable.action_id = 611;
    variable.kind = 6;
    variable.use_relative = true;
    variable.question = true;
    variable.use_applies_to = true;
    // Execution 0 reads back as kExecuteNothing, so there is no function name to look up.
    variable.execution = 0;
    variable.code = "ignored until compiled";
    variable.argument_count = 3;
    variable.argument_kinds = {1, 2, 15};
    variable.applies_to = -2;
    variable.relative = true;
    // The quotes are part of the second text and have to survive loading; argument texts are
    // stored as written, not evaluated.
    variable.argument_texts = {"x", "\"abc\"", "free text"};
    variable.is_not = true;
    pack::ObjectRecord record;
    // The plain code action behind it shows that the first action was read to its exact end, since
    // a byte too many or too few would garble the second.
    record.events = {{ev_step, 0, {400, {variable, CodeAction("y = 1;")}}}};
    const CObject* object = ReadObject(record);
    ASSERT_NE(object, nullptr);
    const std::vector<CAction>& actions = object->GetEvent(ev_step, 0)->actions;
    ASSERT_EQ(actions.size(), 2u);
    const CAction& a = actions[0];
    EXPECT_EQ(a.library_id, 1);
    EXPECT_EQ(a.action_id, 611);
    EXPECT_EQ(a.kind, kActionVariable);
    EXPECT_TRUE(a.use_relative);
    EXPECT_TRUE(a.question);
    EXPECT_TRUE(a.use_applies_to);
    EXPECT_EQ(a.execution, kExecuteNothing);
    EXPECT_EQ(a.code, "ignored until compiled");
    EXPECT_EQ(a.argument_count, 3);
    EXPECT_EQ(a.argument_kinds[0], 1);
    EXPECT_EQ(a.argument_kinds[1], 2);
    EXPECT_EQ(a.argument_kinds[2], 15);
    // Only three arguments are given; the places after them read as zero.
    EXPECT_EQ(a.argument_kinds[3], 0);
    EXPECT_EQ(a.applies_to, -2);
    EXPECT_TRUE(a.relative);
    EXPECT_EQ(a.argument_texts[1], "\"abc\"");
    EXPECT_EQ(a.argument_texts[2], "free text");
    EXPECT_TRUE(a.is_not);
    EXPECT_EQ(actions[1].kind, kActionCode);
    EXPECT_EQ(actions[1].execution, kExecuteCode);
    EXPECT_EQ(actions[1].argument_texts[0], "y = 1;");
}

TEST(ActionRecord, ArgumentsBeyondEightAreDropped) {
    LoadScripts({});
    pack::ActionRecord action;
    // The count says 12 while ten kinds and ten texts are supplied, so the count and the lists
    // both go past the eight places an action has.
    action.argument_count = 12;
    // Kind i and a text of i + 1 letters make each place recognisable: the last one kept, index 7,
    // has kind 7 and eight letters.
    for (int i = 0; i < 10; ++i) {
        action.argument_kinds.push_back(i);
        action.argument_texts.push_back(std::string(size_t(i + 1), 't'));
    }
    pack::ObjectRecord record;
    record.events = {{ev_create, 0, {400, {action}}}};
    const CObject* object = ReadObject(record);
    // The surplus arguments have to be read and thrown away, not left in the stream. ReadObject
    // checks that the position reached the end.
    ASSERT_NE(object, nullptr);  // and the record was read to its end
    const CAction& a = object->GetEvent(ev_create, 0)->actions[0];
    EXPECT_EQ(a.argument_count, 8);
    EXPECT_EQ(a.argument_kinds[7], 7);
    EXPECT_EQ(a.argument_texts[7], "tttttttt");
}

TEST(ActionBinding, ScriptsThenExtensionsThenBuiltins) {
    // Has to come before the object is loaded: the first call registers test_shared_name as a
    // built-in, and without that the script of the same name would have no rival.
    const int32_t builtin = BuiltinIndex("test_builtin_action");
    ASSERT_GE(builtin, 0);
    // The slots give indices 100000, 100001 and 100002. The shared name appears twice to show that
    // the first match, 100001, is taken.
    LoadScripts({"scr_other", "test_shared_name", "test_shared_name"});
    LoadExtensionFunction("ext_call", 42);
    pack::ObjectRecord record;
    record.events = {{ev_step, 0,
                      {400,
                       {CallAction("test_builtin_action"), CallAction("test_shared_name"),
                        CallAction("ext_call"), CallAction("scr_other")}}}};
    // Created before the load, because binding and its messages happen while the object section is
    // read.
    LoadMessages messages;
    const CObject* object = ReadObject(record);
    ASSERT_NE(object, nullptr);
    const std::vector<CAction>& actions = object->GetEvent(ev_step, 0)->actions;
    EXPECT_EQ(actions[0].function_index, builtin);
    EXPECT_EQ(actions[1].function_index, 100001);  // the first script of the name wins over the built-in
    // 500000 plus the function's id 42, not its position in the package, which is 0.
    EXPECT_EQ(actions[2].function_index, 500042);
    EXPECT_EQ(actions[3].function_index, 100000);
    // A message is raised only for a call that finds no function, so four bound calls leave the
    // list empty.
    EXPECT_TRUE(messages.messages().empty());
}

TEST(ActionBinding, BoundExtensionActionCallsTheFunctionOfThatName) {
    LoadScripts({});
    // Package ids in neither registration nor name order.
    pack::ExtensionPackageRecord package;
    pack::ExtensionFileRecord file;
    file.kind = 3;
    // The function with id 42 comes first and the one with id 3 second. An index made from the
    // position would give 500000 and 500001 in place of 500042 and 500003, so a mix-up of id and
    // position cannot go unnoticed.
    pack::ExtensionFunctionRecord late, early;
    late.name = "ext_late";
    late.id = 42;
    early.name = "ext_early";
    early.id = 3;
    file.functions = {late, early};
    package.files = {file};
    CStream s = StreamOf(pack::WriteExtensionSection(700, {package}));
    ASSERT_TRUE(LoadExtensionSection(s));
    // The functions join the registry in package order, as preparing the packages does;
    // each answers its own name.
    ClearExtensionFunctions();
    // Loading the section fills the list of packages, but the callable functions live in a
    // separate registry, which is filled here by hand from the loaded data.
    for (const CExtensionFunction& f : ExtensionPackages()[0]->files[0].functions) {
        ASSERT_TRUE(AddExtensionFunction(f.id, f.name, f.argument_count,
                                         [name = f.name](CInstance*, CInstance*, int, RValue*, RValue& result) {
                                             // The lambda holds its own copy of the name, so the
                                             // handler does not depend on the loop's reference f.
                                             // Returning the name tells the test which handler
                                             // really ran.
                                             result = RValue(name);
                                             return true;
                                         }));
    }
    pack::ObjectRecord record;
    record.events = {{ev_step, 0, {400, {CallAction("ext_early"), CallAction("ext_late")}}}};
    const CObject* object = ReadObject(record);
    ASSERT_NE(object, nullptr);
    const std::vector<CAction>& actions = object->GetEvent(ev_step, 0)->actions;
    ASSERT_EQ(actions.size(), 2u);
    // Listed in the order of the actions, early before late, which is the reverse of the order in
    // the package.
    const std::pair<std::string, int32_t> expected[] = {{"ext_early", 500003}, {"ext_late", 500042}};
    for (size_t i = 0; i < actions.size(); ++i) {
        const auto& [name, index] = expected[i];
        EXPECT_EQ(actions[i].function_index, index);
        // Taking the base off gives back the id, 500003 - 500000 = 3, and the registry is searched
        // by that id.
        const RExtensionFunction* function = ExtensionFunctionAt(actions[i].function_index - kExtensionIdBase);
        ASSERT_NE(function, nullptr) << name;
        EXPECT_EQ(function->name, name);
        RValue result;
        // Null instances and no arguments are fine here because the handler uses nothing but the
        // result.
        EXPECT_TRUE(function->handler(nullptr, nullptr, 0, nullptr, result));
        EXPECT_EQ(result.textCopy(), name);
        // Code that calls the name reaches the same function.
        int id = 0;
        // FindFunction writes the index into id, in the same numbering that actions use, so both
        // routes can be compared directly.
        EXPECT_TRUE(FindFunction(name, id));
        EXPECT_EQ(id, index);
    }
    // The registry is global, so it is emptied again to keep these handlers out of later tests.
    ClearExtensionFunctions();
}

TEST(ActionBinding, UnboundFunctionCallsAreReportedOnceEach) {
    LoadScripts({});
    LoadExtensionFunction("unused", 0);
    pack::ActionRecord code = CodeAction("x = 1;");
    // The action runs code (execution 2), so its function name is not looked up: the index stays
    // -1 and no message appears.
    code.function_name = "nothing_here";  // not a call: no message
    pack::ObjectRecord record;
    record.events = {{ev_create, 0, {400, {CallAction("action_missing"), code}}},
                     {ev_destroy, 0, {400, {CallAction("")}}}};
    LoadMessages messages;
    const CObject* object = ReadObject(record);
    ASSERT_NE(object, nullptr);  // loading goes on
    EXPECT_EQ(object->GetEvent(ev_create, 0)->actions[0].function_index, -1);
    EXPECT_EQ(object->GetEvent(ev_create, 0)->actions[1].function_index, -1);
    // One message for each failed call, in the order of the events. An empty name counts as a
    // failed call too, which is why the second text ends in a space.
    EXPECT_EQ(messages.messages(),
              (std::vector<std::string>{"Failed to locate action function action_missing",
                                        "Failed to locate action function "}));
}

TEST(TimeLineRecord, MomentsAndLookups) {
    LoadScripts({});
    pack::TimeLineRecord record;
    // The steps 5, 10 and 20 rise, which the lookups below build on. The last moment has no
    // actions and still counts as a moment.
    record.moments = {{5, {400, {CodeAction("a")}}}, {10, {400, {CodeAction("b"), CodeAction("c")}}},
                      {20, {400, {}}}};
    pack::WrappedSection<pack::TimeLineRecord> section;
    // An empty slot keeps its index, so the time line lands at 1 and slot 0 does not exist.
    section.slots.push_back(std::nullopt);
    section.slots.push_back(pack::Named<pack::TimeLineRecord>{"tl_intro", record});
    CStream s = StreamOf(pack::WriteTimeLineSection(section));
    ASSERT_TRUE(LoadTimeLineSection(s));
    EXPECT_EQ(s.Position(), s.Size());
    EXPECT_FALSE(TimeLines().Exists(0));
    const CTimeLine* line = TimeLines().Get(1);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->moments.size(), 3u);
    EXPECT_EQ(line->moments[1].step, 10);
    EXPECT_EQ(line->moments[1].event.actions[1].argument_texts[0], "c");

    struct Case {
        const char* what;
        int32_t got, expected;
    };
    // FindMoment wants the exact step. FirstMomentFrom gives the first moment at or after a step:
    // 11 leads to index 2, which is step 20, and 25 to 3, one past the end. LastMomentUpTo gives
    // the last one at or before it: 10.5 leads to index 1, and 4 to -1 because step 5 is later.
    const Case cases[] = {
        {"FindMoment(10)", line->FindMoment(10), 1},      {"FindMoment(11)", line->FindMoment(11), -1},
        {"FirstMomentFrom(11)", line->FirstMomentFrom(11), 2}, {"FirstMomentFrom(5)", line->FirstMomentFrom(5), 0},
        {"FirstMomentFrom(25)", line->FirstMomentFrom(25), 3}, {"LastMomentUpTo(4)", line->LastMomentUpTo(4), -1},
        {"LastMomentUpTo(10.5)", line->LastMomentUpTo(10.5), 1}, {"LastMomentUpTo(99)", line->LastMomentUpTo(99), 2},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;

    // With no moments at all, FirstMomentFrom returns -1, not the one-past-the-end value it gives
    // on a line that has some. A caller has to handle both.
    const CTimeLine none;
    EXPECT_EQ(none.FirstMomentFrom(0), -1);
    EXPECT_EQ(none.LastMomentUpTo(0), -1);

    record.version = 501;
    // Replaces the record in slot 1 and keeps its name; only the record's version differs from the
    // section that loaded above.
    section.slots[1]->record = record;
    CStream t = StreamOf(pack::WriteTimeLineSection(section));
    EXPECT_FALSE(LoadTimeLineSection(t));
}

TEST(ScriptRecord, SourcesAndLibraryInitCode) {
    pack::WrappedSection<pack::ScriptRecord> section;
    section.slots.push_back(pack::Named<pack::ScriptRecord>{"scr_a", {800, "return argument0 * 2;"}});
    CStream s = StreamOf(pack::WriteScriptSection(section));
    ASSERT_TRUE(LoadScriptSection(s));
    EXPECT_EQ(Scripts().Get(0)->source, "return argument0 * 2;");

    // This is the version of the script record inside the slot; the version of the section stays
    // as it was.
    section.slots[0]->record.version = 700;
    CStream t = StreamOf(pack::WriteScriptSection(section));
    EXPECT_FALSE(LoadScriptSection(t));

    // The empty entry in the middle must keep its place, or the code after it would move up to
    // another index.
    CStream init = StreamOf(pack::WriteLibraryInitCode(500, {"global.a = 1;", "", "global.b = 2;"}));
    ASSERT_TRUE(LoadLibraryInitCode(init));
    EXPECT_EQ(LibraryInitCode(), (std::vector<std::string>{"global.a = 1;", "", "global.b = 2;"}));
}

TEST(ObjectList, ParentChains) {
    LoadScripts({});
    // Entry i is the parent index of object i, and -1 means no parent. All objects share the name
    // "o", which does no harm because the chain is followed by index.
    pack::WrappedSection<pack::ObjectRecord> section;
    // 0 <- 1 <- 2, and 3 <-> 4 form a loop only a damaged game could hold.
    const int32_t parents[] = {-1, 0, 1, 4, 3};
    for (int32_t parent : parents) {
        pack::ObjectRecord record;
        record.parent = parent;
        section.slots.push_back(pack::Named<pack::ObjectRecord>{"o", record});
    }
    CStream s = StreamOf(pack::WriteObjectSection(section));
    ASSERT_TRUE(LoadObjectSection(s));
    // Reached in two steps, 2 to 1 to 0; the next check covers a direct parent.
    EXPECT_TRUE(IsDescendantOf(2, 0));
    EXPECT_TRUE(IsDescendantOf(2, 1));
    EXPECT_FALSE(IsDescendantOf(0, 2));
    EXPECT_FALSE(IsDescendantOf(1, 1));  // an object is not its own ancestor
    // Inside the loop the parent is still found, since it is met before the walk comes round
    // again.
    EXPECT_TRUE(IsDescendantOf(3, 4));
    // From 3 the chain runs 4, 3, 4 and so on without meeting 0, so the walk needs a limit of its
    // own to return false at all.
    EXPECT_FALSE(IsDescendantOf(3, 0));  // the loop ends
    // There is no object 9, and an index outside the list simply has no ancestors.
    EXPECT_FALSE(IsDescendantOf(9, 0));
}

TEST(EventNames, EveryFamily) {
    pack::WrappedSection<pack::ObjectRecord> section;
    // Collision names look up the object by event number, so obj_wall has to sit at index 0 for
    // the cases below.
    section.slots.push_back(pack::Named<pack::ObjectRecord>{"obj_wall", {}});
    CStream s = StreamOf(pack::WriteObjectSection(section));
    ASSERT_TRUE(LoadObjectSection(s));
    // Trigger names work the same way, with hp_low at index 0.
    CStream t = StreamOf(pack::WriteTriggerSection(800, {pack::TriggerRecord{800, "hp_low", "", 0, ""}}));
    ASSERT_TRUE(LoadTriggerSection(t));

    struct Case {
        int32_t type, number;
        const char* name;
    };
    // Several families count up from a base: user event 15 is 10 + 15, outside view 7 is 40 + 7,
    // and button 8 of joystick 1 is 20 + 8, with joystick 2 a further 15 higher at 43. Gaps such
    // as mouse 12 and 20 give <unknown>. A collision or trigger number with nothing loaded behind
    // it gives <undefined> or <Deleted>. The plain step event keeps its leading space.
    const Case cases[] = {
        {0, 0, "Create Event"},
        {1, 0, "Destroy Event"},
        {2, 11, "Alarm Event for alarm 11"},
        {3, 0, " Step Event"},
        {3, 1, "Begin Step Event"},
        {3, 2, "End Step Event"},
        {3, 7, "<unknown> Step Event"},
        {4, 0, "Collision Event with object obj_wall"},
        {4, 3, "Collision Event with object <undefined>"},
        {5, 37, "Keyboard Event for <Left> Key"},
        {5, 65, "Keyboard Event for A-key Key"},
        {5, 48, "Keyboard Event for 0-key Key"},
        {9, 99, "Key Press Event for Keypad 3 Key"},
        {9, 109, "Key Press Event for Keypad - Key"},
        {10, 123, "Key Release Event for F12 Key"},
        {10, 200, "Key Release Event for <unknown> Key"},
        {6, 0, "Mouse Event for Left Button"},
        {6, 11, "Mouse Event for Mouse Leave"},
        {6, 19, "Mouse Event for Joystick 1 Down"},
        {6, 21, "Mouse Event for Joystick 1 Button 1"},
        {6, 28, "Mouse Event for Joystick 1 Button 8"},
        {6, 31, "Mouse Event for Joystick 2 Left"},
        {6, 43, "Mouse Event for Joystick 2 Button 8"},
        {6, 20, "Mouse Event for <unknown>"},
        {6, 58, "Mouse Event for Glob Middle Released"},
        {6, 61, "Mouse Event for Mouse Wheel Down"},
        {6, 12, "Mouse Event for <unknown>"},
        {7, 9, "Other Event: No More Health"},
        {7, 25, "Other Event: User Defined 15"},
        {7, 30, "Other Event: Close Button"},
        {7, 47, "Other Event: Outside View 7"},
        {7, 50, "Other Event: Boundary View 0"},
        {7, 26, "Other Event: <unknown>"},
        {8, 0, "Draw Event"},
        {11, 0, "Trigger Event: hp_low"},
        {11, 1, "Trigger Event: <Deleted>"},
        {12, 0, "<Unknown Event>"},
    };
    // The type and number are printed on a failure, because the expected text alone may not tell
    // which entry it was.
    for (const Case& c : cases) EXPECT_EQ(EventName(c.type, c.number), c.name) << c.type << "/" << c.number;
}

}  // namespace
}  // namespace quillon
