/*
 * Keeps the names and ids of variables and carries out reads and writes for a given scope.
 * Built-in variables are numbered from 0 by order of registration and work through getters and
 * setters, while other names get ids from kFirstUserVariable upwards on first use and live in
 * value lists. ReadInScope and WriteInScope first settle the scope, then hand instance access to
 * ReadInstanceVariable and WriteInstanceVariable, which choose between the two sorts by id.
 * Instances are reached only through a table of functions, which has to be installed before
 * lookups can find any.
 */
#include "code/Code_Variable.h"

#include <ostream>
#include <stdexcept>
#include <unordered_map>

#include "code/Code_Exec.h"
#include "code/Code_Main.h"
#include "code/Variable_Class.h"

namespace quillon {

namespace {
// The position in this vector is the variable's id, so entries must not be reordered or removed
// once code has been compiled.
std::vector<RBuiltinVariable>& Builtins() {
    static std::vector<RBuiltinVariable> variables;
    return variables;
}

// Two views of the same data: names[n] belongs to id kFirstUserVariable + n, and ids maps the name
// back. Both must change together.
struct UserNames {
    std::vector<std::string> names;
    std::unordered_map<std::string, int32_t> ids;
};

UserNames& Users() {
    static UserNames users;
    return users;
}

std::vector<CInstance*>& NoInstances() {
    static std::vector<CInstance*> none;
    // Callers receive a reference they could modify, so the list is emptied again on each call.
    none.clear();
    return none;
}

RInstanceAccess access_{
    [](int32_t, bool) -> CInstance* { return nullptr; },
    NoInstances,
    [](const CInstance&, int32_t) { return false; },
    []() -> CInstance* { return nullptr; },
    [](CInstance*) {},
};
}  // namespace

void SetInstanceAccess(const RInstanceAccess& access) { access_ = access; }

const RInstanceAccess& Instances() { return access_; }

void AddBuiltinVariable(std::string_view name, VariableGetter getter, VariableSetter setter,
                        bool settable) {
    std::string cut(name.substr(0, 64));
    if (Builtins().size() >= kMaxBuiltinVariables) {
        throw std::logic_error("INTERNAL ERROR: Adding too many variables");
    }
    // Compared after the cut, so two names that share their first 64 characters count as
    // duplicates.
    if (FindBuiltinVariable(cut) >= 0) throw std::logic_error("duplicate built-in variable " + cut);
    Builtins().push_back(RBuiltinVariable{std::move(cut), getter, setter, settable});
}

void AddBuiltinVariables(std::span<const VariableDef> table) {
    // An entry without a setter becomes read-only, and WriteInstanceVariable then never calls the
    // null pointer.
    for (const VariableDef& def : table) AddBuiltinVariable(def.name, def.getter, def.setter, def.setter != nullptr);
}

int FindBuiltinVariable(std::string_view name) {
    const std::vector<RBuiltinVariable>& variables = Builtins();
    for (size_t i = 0; i < variables.size(); ++i) {
        if (variables[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

const RBuiltinVariable* BuiltinVariableAt(int32_t id) {
    // Testing for a negative id first matters, because the cast would turn it into a huge index.
    // The pointer returned leads into the vector, so a later registration may invalidate it.
    if (id < 0 || static_cast<size_t>(id) >= Builtins().size()) return nullptr;
    return &Builtins()[static_cast<size_t>(id)];
}

const std::vector<RBuiltinVariable>& BuiltinVariables() { return Builtins(); }

int32_t VariableId(std::string_view name) {
    // Built-in names win, so a user variable can never hide one that is already registered.
    if (const int builtin = FindBuiltinVariable(name); builtin >= 0) return builtin;
    UserNames& users = Users();
    std::string key(name);
    if (auto it = users.ids.find(key); it != users.ids.end()) return it->second;
    // Taken before the name is appended: the first new name gets kFirstUserVariable itself, the
    // second one more.
    const int32_t id = kFirstUserVariable + static_cast<int32_t>(users.names.size());
    users.names.push_back(key);
    users.ids.emplace(std::move(key), id);
    return id;
}

std::string VariableName(int32_t id) {
    if (id < kFirstUserVariable) {
        const RBuiltinVariable* builtin = BuiltinVariableAt(id);
        return builtin ? builtin->name : "<unknown built-in variable>";
    }
    const size_t slot = static_cast<size_t>(id - kFirstUserVariable);
    return slot < Users().names.size() ? Users().names[slot] : "<unknown variable>";
}

// Numbering starts again from kFirstUserVariable, so trees compiled earlier hold ids that may now
// belong to other names. Such code has to be compiled again.
void ResetUserVariables() { Users() = UserNames{}; }

bool ReadInstanceVariable(CInstance* instance, int32_t id, int64_t index, RValue& out) {
    if (id >= kFirstUserVariable) return Core(instance).locals.GetValue(id, index, out);
    const RBuiltinVariable* builtin = BuiltinVariableAt(id);
    return builtin && builtin->getter(instance, index, out);
}

bool WriteInstanceVariable(CInstance* instance, int32_t id, int64_t index, const RValue& value) {
    if (id >= kFirstUserVariable) {
        Core(instance).locals.SetValue(id, index, value);
        return true;
    }
    const RBuiltinVariable* builtin = BuiltinVariableAt(id);
    // The order of the tests matters: settable is checked before the setter is called. False means
    // an unknown id, a read-only variable or a setter that refused.
    return builtin && builtin->settable && builtin->setter(instance, index, value);
}

namespace {
// The local variable of this id: a numbered slot (null while unassigned), else the
// list of locals the code never named.
RVariable* LocalVariable(RContext& context, int32_t id, bool create) {
    const std::vector<int32_t>& ids = context.code->localIds;
    // The index in localIds is also the index in context.slots, as numbered by the tree pass.
    for (size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] != id) continue;
        RVariable& slot = context.slots[i];
        // An id of 0 marks a slot not yet assigned. Writing claims it, while reading reports the
        // variable as missing.
        if (slot.id == 0 && create) slot.id = id;
        return slot.id == 0 ? nullptr : &slot;
    }
    // Reached when the tree pass gave the id no slot, for example when a scope computed at run
    // time turns out to be local. The list is created on the first write, so most runs need not
    // pay for it.
    if (!context.otherLocals) {
        if (!create) return nullptr;
        context.otherLocals = std::make_unique<CVariableList>();
    }
    int32_t hint = 0;
    return create ? &context.otherLocals->FindOrAdd(id, hint) : context.otherLocals->Find(id, hint);
}

CInstance* InstanceWithId(int64_t scope, bool forRead) {
    // Larger values are refused before the cast, which would otherwise cut them down to another
    // number: 4294967297 would become 1.
    return scope > INT32_MAX ? nullptr : Instances().find(static_cast<int32_t>(scope), forRead);
}
}  // namespace

bool ReadInScope(RContext& context, int64_t scope, int32_t id, int64_t index, RValue& out) {
    // A bare name means the instance running the code, unless the id was marked as global.
    if (scope == kScopeUnspecified) scope = IsMarkedGlobal(id) ? kScopeGlobal : kScopeSelf;
    switch (scope) {
        case kScopeSelf: return ReadInstanceVariable(context.self, id, index, out);
        case kScopeOther: return ReadInstanceVariable(context.other, id, index, out);
        case kScopeGlobal: return GetGlobal(id, index, out);
        case kScopeLocal: {
            // Passes false so that reading an unassigned local does not create it. Both a missing
            // variable and a missing element make the read fail, with out left as it was.
            const RVariable* local = LocalVariable(context, id, false);
            const RValue* element = local ? local->Element(index) : nullptr;
            if (element) out = *element;
            return element != nullptr;
        }
        default: break;
    }
    // Numbers from kFirstInstanceId up name one instance; smaller ones that are not negative are
    // matched by family in the loop below.
    if (scope >= kFirstInstanceId) {
        CInstance* instance = InstanceWithId(scope, true);
        return instance && ReadInstanceVariable(instance, id, index, out);
    }
    // The scopes handled above have returned already, so any other negative number is invalid.
    if (scope != kScopeAll && scope < 0) return false;
    for (CInstance* instance : Instances().list()) {
        // Destroyed instances can still be in the list and must not supply a value.
        if (Core(instance).destroyed) continue;
        if (scope == kScopeAll || Instances().inFamily(*instance, static_cast<int32_t>(scope))) {
            // A read takes the first match in list order and stops, even if that instance lacks
            // the variable. A write goes on to every match.
            return ReadInstanceVariable(instance, id, index, out);
        }
    }
    return false;
}

bool WriteInScope(RContext& context, int64_t scope, int32_t id, int64_t index, const RValue& value) {
    if (scope == kScopeUnspecified) scope = IsMarkedGlobal(id) ? kScopeGlobal : kScopeSelf;
    switch (scope) {
        case kScopeSelf: return WriteInstanceVariable(context.self, id, index, value);
        case kScopeOther: return WriteInstanceVariable(context.other, id, index, value);
        case kScopeGlobal: SetGlobal(id, index, value); return true;
        // Passes true, so the first assignment creates the local.
        case kScopeLocal: LocalVariable(context, id, true)->ElementForWrite(index) = value; return true;
        default: break;
    }
    if (scope >= kFirstInstanceId) {
        CInstance* instance = InstanceWithId(scope, false);
        // Writing to an instance that is missing or destroyed counts as success and does nothing,
        // whereas a read from a missing one fails.
        return !instance || Core(instance).destroyed || WriteInstanceVariable(instance, id, index, value);
    }
    if (scope != kScopeAll && scope < 0) return false;
    // Starts as true, so a write that matches no instance is not an error.
    bool result = true;
    for (CInstance* instance : Instances().list()) {
        if (Core(instance).destroyed) continue;
        if (scope == kScopeAll || Instances().inFamily(*instance, static_cast<int32_t>(scope))) {
            result = WriteInstanceVariable(instance, id, index, value);
        }
    }
    return result;
}

void ListVariables(std::ostream& out) {
    for (const RBuiltinVariable& v : Builtins()) out << v.name << '\n';
}

}  // namespace quillon
