// Variable names: the registry of built-in variables and the ids of user variables.
//
// Every variable name in any compiled code gets an id: a built-in variable's index
// (below 500), or 100000 + the position of the name among the user variable names,
// assigned on first sight and never forgotten during a run (only a reset of every store,
// which also drops the variables and instances that used them, forgets the names).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "code/RValue.h"
#include "code/Variable_Class.h"

namespace quillon {

class CInstance;
struct RContext;

// Getters and setters take the instance the variable is read through (ignored by
// game-wide variables) and the flat array index.
using VariableGetter = bool (*)(CInstance* instance, int64_t index, RValue& out);
using VariableSetter = bool (*)(CInstance* instance, int64_t index, const RValue& value);

// A registration entry of a built-in variable; each owner of such variables gives a
// table of them.
struct VariableDef {
    std::string_view name;
    VariableGetter getter;
    VariableSetter setter;  // null: read-only
};

struct RBuiltinVariable {
    std::string name;  // at most 64 bytes
    VariableGetter getter;
    VariableSetter setter;  // null for read-only variables
    bool settable;
};

constexpr int kMaxBuiltinVariables = 500;

// Scopes and instance designators; 0..99999 is an object, 100000 and up an instance id.
constexpr int32_t kScopeSelf = -1;
constexpr int32_t kScopeOther = -2;
constexpr int32_t kScopeAll = -3;
constexpr int32_t kScopeNoone = -4;
constexpr int32_t kScopeGlobal = -5;
constexpr int32_t kScopeUnspecified = -6;  // a name written without a dot
constexpr int32_t kScopeLocal = -7;
constexpr int32_t kFirstInstanceId = 100000;

// Appends a record. Throws std::logic_error on a duplicate name or beyond 500 records,
// which are programming errors found at start-up.
void AddBuiltinVariable(std::string_view name, VariableGetter getter, VariableSetter setter,
                        bool settable);
// Appends every entry of a table, in order; read-only when the setter is null.
void AddBuiltinVariables(std::span<const VariableDef> table);
int FindBuiltinVariable(std::string_view name);  // id or -1
const RBuiltinVariable* BuiltinVariableAt(int32_t id);
const std::vector<RBuiltinVariable>& BuiltinVariables();

// The id of a name: built-in if there is one, else the user id (new on first sight).
int32_t VariableId(std::string_view name);
std::string VariableName(int32_t id);
// Forgets every user variable name; the next new name gets the first user id again.
void ResetUserVariables();

// What the language keeps in every instance: its own variables, and whether it is
// destroyed (it stays in the room's list until the purge, and scopes pass over it).
// The runtime's CInstance holds this as its first member, `core`, and is a
// standard-layout class, so a pointer to an instance is also a pointer to its core;
// the language reads it without knowing the rest of the instance, at no cost.
struct RInstanceCore {
    CVariableList locals;
    bool destroyed = false;
};

inline RInstanceCore& Core(CInstance* instance) { return *reinterpret_cast<RInstanceCore*>(instance); }

// What the language asks of the running game: the instances that `with`, `obj.x` and
// `(id).x` reach, and a blank instance to evaluate the game's constants with. The
// runtime installs it at start-up; until then there are no instances.
struct RInstanceAccess {
    // The instance with this id, or null; reads also pass over a destroyed one.
    CInstance* (*find)(int32_t id, bool forRead);
    // The current room's active instances in creation order.
    std::vector<CInstance*>& (*list)();
    // True when the instance's object is `objectIndex` or has it as an ancestor.
    bool (*inFamily)(const CInstance& instance, int32_t objectIndex);
    // A new blank instance, and its release; null when there is no runtime.
    CInstance* (*create)();
    void (*release)(CInstance* instance);
};
void SetInstanceAccess(const RInstanceAccess& access);
const RInstanceAccess& Instances();

// Variable access in a scope (-1 self, -2 other, -3 all, -4 noone, -5 global, -6
// unspecified, -7 local, an object index or an instance id). A failed read is an
// unknown variable for the caller to word; a failed write is "Cannot assign".
bool ReadInScope(RContext& context, int64_t scope, int32_t id, int64_t index, RValue& out);
bool WriteInScope(RContext& context, int64_t scope, int32_t id, int64_t index, const RValue& value);
// Built-in ids go to the getter or setter, user ids to the instance's own list.
bool ReadInstanceVariable(CInstance* instance, int32_t id, int64_t index, RValue& out);
bool WriteInstanceVariable(CInstance* instance, int32_t id, int64_t index, const RValue& value);

// One line per built-in variable, "name", for the command line.
void ListVariables(std::ostream& out);

}  // namespace quillon
