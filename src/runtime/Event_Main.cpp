/*
 * Finds which object supplies an event, climbing the parent chain, and runs that event's action
 * list. BuildEventTables works out in advance which objects respond to each event type and number
 * and which object pairs can collide; table dispatch and the lookups read that result, so it has
 * to be built again when objects or triggers change. A performed event passes through OwnerOf to
 * RunEventActions, which puts the event into the game state, runs the list and puts the previous
 * event back. A pending room change ends a running list and keeps further events from starting.
 */
#include "runtime/Event_Main.h"

#include <algorithm>
#include <array>
#include <limits>

#include "code/Code_Exec.h"
#include "code/Code_Main.h"
#include "code/Code_Variable.h"
#include "code/Event_Action.h"
#include "code/Variable_BuiltIn.h"
#include "resources/Object_Main.h"
#include "resources/Trigger_Main.h"
#include "runtime/Instance_Class.h"
#include "runtime/Run_Main.h"

namespace quillon {

namespace {
// Table sizes per event type; the trigger table has one entry per trigger.
constexpr std::array<int32_t, kEventTypeCount> kTableSizes = {1, 1, 13, 17, 0, 129, 129, 129, 1, 129, 129, 0};

// Indexed by event type, then event number. Each inner list is ascending because objects are added
// in index order, and the binary search in ObjectHasEvent depends on that.
std::array<std::vector<std::vector<int32_t>>, kEventTypeCount>& Tables() {
    static std::array<std::vector<std::vector<int32_t>>, kEventTypeCount> tables;
    return tables;
}

std::vector<std::pair<int32_t, int32_t>>& Pairs() {
    static std::vector<std::pair<int32_t, int32_t>> pairs;
    return pairs;
}

// Lets EventTable return a reference even for a number outside the tables.
const std::vector<int32_t>& NoObjects() {
    static const std::vector<int32_t> none;
    return none;
}

// The objects of a table; empty for a number outside the table.
const std::vector<int32_t>& EventTable(int32_t type, int32_t number) {
    if (type < 0 || type >= kEventTypeCount) return NoObjects();
    const auto& table = Tables()[static_cast<size_t>(type)];
    return number >= 0 && static_cast<size_t>(number) < table.size() ? table[static_cast<size_t>(number)] : NoObjects();
}

// Walks an object and its parents while they exist; a looping chain stops after as
// many steps as there are objects.
template <class Visit>
int32_t WalkChain(int32_t object, Visit visit) {
    // A chain without a loop meets no object twice, so it ends by itself, at a parent that does
    // not exist, before this limit matters.
    for (int32_t steps = 0; Objects().Exists(object) && steps <= Objects().Count(); ++steps) {
        if (visit(object)) return object;
        object = Objects().Get(object)->parent_index;
    }
    return -1;
}

bool HasEvent(int32_t object, int32_t type, int32_t number) {
    return Objects().Get(object)->GetEvent(type, number) != nullptr;
}

// Saves the event context and restores it when the run ends.
class EventContext {
public:
    // saved_ is filled before the body overwrites the state. event_action is saved too, although
    // it is not set here, because the runner changes it with each action it executes.
    EventContext(int32_t object, int32_t type, int32_t number) : saved_(Save()) {
        RGameState& state = GameState();
        state.event_object = object;
        state.event_type = type;
        state.event_number = number;
    }
    // A copy would restore the same saved values a second time, possibly over a newer event.
    EventContext(const EventContext&) = delete;
    EventContext& operator=(const EventContext&) = delete;
    // Events nest: an action may perform another event. Restoring here means the rest of the outer
    // list, including a later event_inherited, sees its own event again.
    ~EventContext() {
        RGameState& state = GameState();
        state.event_object = saved_[0];
        state.event_type = saved_[1];
        state.event_number = saved_[2];
        state.event_action = saved_[3];
    }

private:
    // The order of these four values must match the indices the destructor uses.
    static std::array<int32_t, 4> Save() {
        const RGameState& state = GameState();
        return {state.event_object, state.event_type, state.event_number, state.event_action};
    }
    std::array<int32_t, 4> saved_;
};

// ---------------------------------------------------------------------------------
// Action lists

constexpr size_t kStop = static_cast<size_t>(-1);

// Interprets the flat action list by recursion: every step takes an index and returns where the
// list goes on, so a block, a repeat or a question with its body counts as one statement. Take
// question, begin, A, end, else, B at indices 0 to 5. A yes runs 1 to 3, comes back with 4, finds
// the else and skips B to reach 6; a no skips to 4 and runs B.
class ActionListRunner {
public:
    ActionListRunner(const CEvent& event, CInstance* self, CInstance* other)
        : actions_(event.actions), self_(self), other_(other) {}

    void Run() {
        for (size_t i = 0; i != kStop;) i = Statement(i);
    }

private:
    // Runs the statement at i; the index of the next statement, or kStop.
    size_t Statement(size_t i) {
        // Checked before every statement, so the action that asks for a room change is the last
        // one of the list to run.
        if (ChangePending() || i >= actions_.size()) return kStop;
        const CAction& action = actions_[i];
        switch (action.kind) {
            // kStop is handed up through all enclosing blocks, repeats and questions, so an exit
            // deep inside them ends the whole list.
            case kActionExit: return kStop;
            case kActionBeginBlock: {
                size_t next = i + 1;
                while (next != kStop && next < actions_.size() && actions_[next].kind != kActionEndBlock) {
                    next = Statement(next);
                }
                // The +1 steps over the end of the block. A block that is never closed runs to the
                // end of the list and stops there.
                return next == kStop || next >= actions_.size() ? kStop : next + 1;
            }
            case kActionRepeat: return Repeat(i);
            default: break;
        }
        if (action.question) return Question(i);
        // Other kinds met here, such as an else that no question has claimed, are stepped over
        // without running.
        if (action.kind == kActionNormal) Execute(i, nullptr);
        return i + 1;
    }

    size_t Repeat(size_t i) {
        const CAction& action = actions_[i];
        GameState().event_action = static_cast<int32_t>(i);
        // The count is worked out once, before the first pass, so a body that changes the
        // variables behind it does not alter the number of passes.
        RValue count = action.argument_values[0];
        if (action.argument_kinds[0] == 0 && action.argument_code[0]) {
            ExecuteCodeReport(self_, other_, *action.argument_code[0], count);
        }
        const int64_t times = count.isString() ? 0 : RoundToInt(count.real());
        // Zero or negative counts, and strings, skip the body and carry on with the list after it.
        if (times < 1) return Skip(i + 1);
        size_t next = kStop;
        for (int64_t n = 0; n < times; ++n) {
            // Every pass starts at the same index. A body that is last in the list returns the
            // list size, not kStop, so the remaining passes still run: with the repeat at 3 and
            // one action at 4, each pass returns 5.
            next = Statement(i + 1);
            if (next == kStop) return kStop;
        }
        return next;
    }

    size_t Question(size_t i) {
        bool answer = true;
        Execute(i, &answer);
        size_t next = answer ? Statement(i + 1) : Skip(i + 1);
        // kStop is tested before the index is used; only an else directly after the body belongs
        // to this question.
        if (next == kStop || next >= actions_.size() || actions_[next].kind != kActionElse) return next;
        return answer ? Skip(next + 1) : Statement(next + 1);
    }

    // The index after the statement at i, without running it.
    size_t Skip(size_t i) const {
        // Gives the list size, not kStop: skipping past the end is no stop request, and the next
        // Statement call ends the list.
        if (i >= actions_.size()) return actions_.size();
        const CAction& action = actions_[i];
        if (action.kind == kActionBeginBlock) {
            // Counts nested blocks so that the matching end is found: for begin, begin, A, end,
            // end from index 0 the depth goes 1, 2, 2, 1, 0 and the result is 5.
            int depth = 0;
            for (size_t j = i; j < actions_.size(); ++j) {
                if (actions_[j].kind == kActionBeginBlock) ++depth;
                if (actions_[j].kind == kActionEndBlock && --depth == 0) return j + 1;
            }
            return actions_.size();
        }
        // The statement after a question or a repeat is its body, so both are skipped together.
        if (action.question || action.kind == kActionRepeat) return Skip(i + 1);
        return i + 1;
    }

    // Runs the action under its applies-to setting; for a question, `answer` becomes
    // false when any instance answers false.
    void Execute(size_t i, bool* answer) {
        const CAction& action = actions_[i];
        GameState().event_action = static_cast<int32_t>(i);
        auto run = [&](CInstance* self, CInstance* other) {
            if (answer) {
                // One no does not end the loop; the remaining instances are still asked, and their
                // actions still take effect.
                if (!AskAction(self, other, action)) *answer = false;
            } else {
                RValue result;
                RunAction(self, other, action, result);
            }
        };
        const int32_t target = action.use_applies_to ? action.applies_to : kScopeSelf;
        if (target == kScopeSelf) {
            run(self_, other_);
        } else if (target == kScopeOther) {
            // The roles swap: the other instance acts as self, and the original self becomes its
            // other.
            run(other_, self_);
        } else {
            // The list is a copy, so instances created by these actions are not visited. When it
            // is empty a question keeps its starting answer, true.
            for (CInstance* instance : DesignatedInstances(self_, other_, target)) {
                if (ChangePending()) break;
                // An earlier run of this loop may have destroyed an instance that was alive when
                // the list was made.
                if (!instance->core.destroyed) run(instance, other_);
            }
        }
    }

    const std::vector<CAction>& actions_;
    CInstance* self_;
    CInstance* other_;
};

// The object whose event (type, number) an instance of `object` runs. For a collision
// that only an ancestor D of the other object has an event for, `number` becomes D,
// the number under which the owner stores the event.
int32_t OwnerOf(int32_t object, int32_t type, int32_t& number) {
    // An event for the exact number wins, even one inherited from a distant parent, before any
    // ancestor of the other object is considered.
    const int32_t owner = WalkChain(object, [&](int32_t o) { return HasEvent(o, type, number); });
    if (owner >= 0 || type != ev_collision || !Objects().Exists(number)) return owner;
    int32_t found = -1;
    // Ancestors of the other object are tried nearest first, each against the whole chain of
    // `object`. Say 5 has parent 2, 9 has parent 7, and only 2 has a collision event with 7:
    // asking for 5 against 9 fails at first, then ancestor 7 finds owner 2 and `number` changes
    // from 9 to 7.
    WalkChain(Objects().Get(number)->parent_index, [&](int32_t ancestor) {
        found = WalkChain(object, [&](int32_t o) { return HasEvent(o, type, ancestor); });
        if (found >= 0) number = ancestor;
        return found >= 0;
    });
    return found;
}

// ---------------------------------------------------------------------------------
// Event functions

void event_perform(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    PerformEvent(self, other, RoundInt(args[0].real()), RoundInt(args[1].real()));
}

void event_perform_object(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    PerformEventObject(self, other, RoundInt(args[0].real()), RoundInt(args[1].real()), RoundInt(args[2].real()));
}

constexpr int32_t kUserEventBase = 10;  // other event number of user event 0

void event_user(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    // Checked before the offset is added: a number whose event number would not fit an
    // int32 names no event of any object, so nothing runs.
    const int64_t number = RoundToInt(args[0].real());
    if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max() - kUserEventBase) {
        return;
    }
    // User event 3 is therefore other event 13.
    PerformEvent(self, other, ev_other, kUserEventBase + static_cast<int32_t>(number));
}

void event_inherited(CInstance* self, CInstance* other, int, RValue*, RValue&) {
    const RGameState& state = GameState();
    // In a time line moment event_object is a time line, not an object.
    if (state.event_type == kTimeLineEventType) return;
    // event_object is the object that owns the running event, not necessarily self's own object.
    // Climbing from there lets each inherited call go one level further up; starting from self's
    // object could run the same event again.
    const CObject* object = Objects().Get(state.event_object);
    if (!object || !Objects().Exists(object->parent_index)) return;
    PerformEventObject(self, other, object->parent_index, state.event_type, state.event_number);
}

const FunctionDef kEventFunctions[] = {
    {"event_perform", event_perform, 2},
    {"event_perform_object", event_perform_object, 3},
    {"event_user", event_user, 1},
    {"event_inherited", event_inherited, 0},
};
}  // namespace

bool ObjectHasEvent(int32_t object, int32_t type, int32_t number) {
    // The table already includes inherited events, so no parent has to be walked here.
    const std::vector<int32_t>& table = EventTable(type, number);
    return std::binary_search(table.begin(), table.end(), object);
}

void BuildEventTables() {
    auto& tables = Tables();
    for (int32_t type = 0; type < kEventTypeCount; ++type) {
        // The number of triggers is known only at run time, so that entry of the fixed sizes is
        // not used.
        const int32_t size = type == ev_trigger ? Triggers().Count() : kTableSizes[static_cast<size_t>(type)];
        auto& table = tables[static_cast<size_t>(type)];
        // Replaces all earlier content, which makes a second build as good as a first.
        table.assign(static_cast<size_t>(size), {});
        for (int32_t number = 0; number < size; ++number) {
            for (int32_t object = 0; object < Objects().Count(); ++object) {
                if (!Objects().Exists(object)) continue;
                // A collision entry lists only objects whose chain names exactly this number;
                // matches through the other object's ancestors are covered by the pair list below.
                const bool has = WalkChain(object, [&](int32_t o) { return HasEvent(o, type, number); }) >= 0;
                if (has) table[static_cast<size_t>(number)].push_back(object);
            }
        }
    }
    auto collides = [](int32_t object, int32_t with) {
        // A copy, because OwnerOf may change the number it is given.
        int32_t number = with;
        return OwnerOf(object, ev_collision, number) >= 0;
    };
    Pairs().clear();
    for (int32_t i = 0; i < Objects().Count(); ++i) {
        if (!Objects().Exists(i)) continue;
        // Starting at i records each pair once and includes an object paired with itself.
        for (int32_t c = i; c < Objects().Count(); ++c) {
            if (Objects().Exists(c) && (collides(i, c) || collides(c, i))) Pairs().emplace_back(i, c);
        }
    }
}

const std::vector<std::pair<int32_t, int32_t>>& CollisionPairs() { return Pairs(); }

void ResetEventTables() {
    Tables() = {};
    Pairs().clear();
}

void PerformEvent(CInstance* self, CInstance* other, int32_t type, int32_t number) {
    if (!self) return;
    PerformEventObject(self, other, self->object_index, type, number);
}

void PerformEventObject(CInstance* self, CInstance* other, int32_t object, int32_t type, int32_t number) {
    if (ChangePending() || !self) return;
    // Two numbers are kept apart: `stored` finds the event on its owner, while the event context
    // gets the number that was asked for.
    int32_t stored = number;
    const int32_t owner = OwnerOf(object, type, stored);
    if (owner < 0) return;
    RunEventActions(*Objects().Get(owner)->GetEvent(type, stored), self, other, owner, type, number);
}

void PerformEventAll(int32_t type, int32_t number) {
    ForEachInstance([&](CInstance* instance) {
        if (!ChangePending()) PerformEvent(instance, instance, type, number);
    });
}

void DispatchTableEvent(int32_t type, int32_t number) {
    // No check for a room change is needed here, since PerformEventObject makes it for each
    // instance.
    ForEachInTable(type, number, [&](CInstance* instance) { PerformEvent(instance, instance, type, number); });
}

void ForEachInstance(const std::function<void(CInstance*)>& each) {
    // The count is fixed before the first call so that instances added by `each` wait for the next
    // loop. The list is fetched again on every turn because `each` may change it, even making it
    // shorter, which the bound check below catches.
    const size_t count = RoomInstances().size();
    for (size_t i = 0; i < count; ++i) {
        const std::vector<CInstance*>& list = RoomInstances();
        if (i >= list.size()) break;
        if (!list[i]->core.destroyed) each(list[i]);
    }
}

void ForEachInTable(int32_t type, int32_t number, const std::function<void(CInstance*)>& each) {
    CRoomInstances* lists = CurrentInstances();
    if (!lists) return;
    // Matching by exact object is enough: descendants that inherit the event have entries of their
    // own in the table.
    for (int32_t object : EventTable(type, number)) {
        const size_t count = lists->Exact(object).size();
        for (size_t i = 0; i < count; ++i) {
            const std::vector<CInstance*>& exact = lists->Exact(object);
            if (i >= exact.size()) break;
            if (!exact[i]->core.destroyed) each(exact[i]);
        }
    }
}


void RunEventActions(const CEvent& event, CInstance* self, CInstance* other, int32_t object, int32_t type,
                     int32_t number) {
    // Lives until the function returns, so the context covers the whole run.
    EventContext context(object, type, number);
    ActionListRunner(event, self, other).Run();
}

std::vector<CInstance*> DesignatedInstances(CInstance* self, CInstance* other, int64_t designator) {
    std::vector<CInstance*> found;
    auto add = [&found](CInstance* instance) {
        if (instance && !instance->core.destroyed) found.push_back(instance);
    };
    if (designator == kScopeSelf) {
        add(self);
    } else if (designator == kScopeOther) {
        add(other);
    } else if (designator >= kFirstInstanceId) {
        // Clamped before narrowing, so a designator too large for an int32 does not wrap round to
        // another id.
        add(FindInstanceById(static_cast<int32_t>(std::min<int64_t>(designator, INT32_MAX)), true));
    } else if (designator == kScopeAll) {
        for (CInstance* instance : RoomInstances()) add(instance);
    } else if (designator >= 0) {
        if (CRoomInstances* lists = CurrentInstances()) {
            // Family also brings in the instances of descendant objects. A negative designator
            // with no meaning of its own leaves the result empty.
            for (CInstance* instance : lists->Family(static_cast<int32_t>(designator))) add(instance);
        }
    }
    return found;
}

std::span<const FunctionDef> EventFunctions() { return kEventFunctions; }

}  // namespace quillon
