#include "code/Code_Exec.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <utility>

#include "code/Code_Main.h"
#include "code/Code_Operator.h"
#include "code/Code_Variable.h"
#include "debug/Code_Error.h"
#include "platform/Platform_Process.h"
#include "runner/Option_Main.h"
#include "runtime/Instance_Class.h"

namespace quillon {

namespace {
constexpr int kInlineSlots = 8;

// Recursion may go as deep as the native stack allows: a nested execution (a script
// call, code run from a built-in) that finds less than a safe margin of the stack left
// stops with an error instead of overflowing it.
int nesting = 0;                       // executions in progress
uintptr_t stackBase = 0;               // where the outermost execution started
size_t stackBudget = 0;                // bytes executions may use below it

// Cold: computed once, at the first execution.
[[gnu::cold]] size_t StackBudget() {
    constexpr size_t kDefault = 8u << 20;
    constexpr size_t kMargin = 1u << 20;  // for the built-ins and the error report
    const size_t size = platform::StackSize(kDefault);
    return size > 2 * kMargin ? size - kMargin : size / 2;
}

// The argument store is one global set of 16 values that a script call saves, fills
// and restores. Here each call level has its own set and the store is the current
// level's, which gives the caller its values back without copying them twice.
struct ArgumentLevel {
    std::array<RValue, kMaxArguments> values;
    // Entries from here on are real 0. Whoever takes the store by ArgumentStore() may
    // write any entry, so that makes the whole level count as used.
    int used = 0;
};

struct ArgumentFrames {
    std::vector<std::unique_ptr<ArgumentLevel>> levels;  // [0] is the store outside scripts
    size_t depth = 0;
    ArgumentLevel* current;

    ArgumentFrames() : current(levels.emplace_back(std::make_unique<ArgumentLevel>()).get()) {}
};

// At namespace scope, so that the hot reads of the arguments need no guard.
ArgumentFrames frames_;
ArgumentFrames& Frames() { return frames_; }

int Fail(RContext& ctx, int32_t pos, std::string_view message) {
    RecordError(*ctx.code, pos, message);
    return kFailed;
}

// The local slots of one execution: inline for the usual few, on the heap beyond.
class LocalSlots {
public:
    explicit LocalSlots(size_t count) : count_(count) {
        if (count > kInlineSlots) heap_ = std::make_unique<RVariable[]>(count);
        else for (size_t i = 0; i < count; ++i) new (Inline() + i) RVariable();
    }
    LocalSlots(const LocalSlots&) = delete;
    LocalSlots& operator=(const LocalSlots&) = delete;
    ~LocalSlots() {
        if (!heap_) for (size_t i = 0; i < count_; ++i) Inline()[i].~RVariable();
    }
    RVariable* data() { return heap_ ? heap_.get() : Inline(); }

private:
    RVariable* Inline() { return std::launder(reinterpret_cast<RVariable*>(buffer_)); }

    size_t count_;
    std::unique_ptr<RVariable[]> heap_;
    alignas(RVariable) unsigned char buffer_[kInlineSlots * sizeof(RVariable)];
};

struct Reference {
    int64_t scope;
    int32_t id;
    int64_t index;
};

int IndexValue(RContext& ctx, const RToken& node, int64_t& index) {
    RValue value;
    if (EvaluateExpression(ctx, node, value) != kCompleted) return kFailed;
    if (value.isString()) return Fail(ctx, node.pos, "Wrong type of array index");
    index = RoundToInt(value.real());
    if (index < 0) return Fail(ctx, node.pos, "Negative array index");
    if (index >= kArrayDimension) return Fail(ctx, node.pos, "Array index >= 32000");
    return kCompleted;
}

// Resolves the array indices of a variable node into its flat index.
int FlatIndex(RContext& ctx, const RToken& node, int64_t& index) {
    index = 0;
    if (node.count() < 2) return kCompleted;
    if (IndexValue(ctx, node.children[1], index) != kCompleted) return kFailed;
    if (node.count() < 3) return kCompleted;
    int64_t column = 0;
    if (IndexValue(ctx, node.children[2], column) != kCompleted) return kFailed;
    index = index * kArrayDimension + column;
    return kCompleted;
}

int ResolveReference(RContext& ctx, const RToken& node, Reference& ref) {
    ref.id = node.op;
    ref.index = 0;
    if (node.kind == kNodeFixedVariable) {
        ref.scope = node.scope;
        return kCompleted;
    }
    const RToken& scope = node.children[0];
    if (scope.kind == kNodeConstant && scope.value.isReal()) {
        ref.scope = RoundToInt(scope.value.real());
    } else {
        RValue value;
        if (EvaluateExpression(ctx, scope, value) != kCompleted) return kFailed;
        if (value.isString()) return Fail(ctx, scope.pos, "Wrong type of variable index");
        ref.scope = RoundToInt(value.real());
    }
    return FlatIndex(ctx, node, ref.index);
}

// The storage of a variable that needs no search beyond its hint: a numbered local,
// or a user variable of self. `applies` is false for every other variable.
struct Direct {
    bool applies;
    RVariable* variable;  // null when the variable does not exist (and not created)
};

[[gnu::always_inline]] inline Direct DirectVariable(RContext& ctx, const RToken& node, bool create) {
    if (node.slot >= 0 && node.access != kAccessArgument) {
        RVariable& slot = ctx.slots[node.slot];
        if (slot.id == 0) {
            if (!create) return {true, nullptr};
            slot.id = ctx.code->localIds[static_cast<size_t>(node.slot)];
        }
        return {true, &slot};
    }
    if (node.kind == kNodeFixedVariable && node.op >= kFirstUserVariable &&
        (node.scope == kScopeSelf || (node.scope == kScopeUnspecified && !IsMarkedGlobal(node.op)))) {
        CVariableList& list = ctx.self->locals;
        return {true, create ? &list.FindOrAdd(node.op, node.hint) : list.Find(node.op, node.hint)};
    }
    return {false, nullptr};
}

// The plain value of a constant, a fixed local or a user variable of self, read in
// place; null when the node needs the general path (or does not exist yet).
[[gnu::always_inline]] inline const RValue* PeekPlain(RContext& ctx, const RToken& node) {
    switch (node.access) {
        case kAccessConstant:
            return &node.value;
        case kAccessLocal: {
            const RVariable& slot = ctx.slots[node.slot];
            return slot.id != 0 ? &slot.value : nullptr;
        }
        case kAccessSelf: {
            if (node.scope == kScopeUnspecified && IsMarkedGlobal(node.op)) return nullptr;
            const RVariable* variable = ctx.self->locals.Find(node.op, node.hint);
            return variable ? &variable->value : nullptr;
        }
        case kAccessArgument:
            return &Frames().current->values[static_cast<size_t>(node.slot)];
        default:
            return nullptr;
    }
}

int UnknownVariable(RContext& ctx, int32_t pos, int32_t id, int64_t index) {
    std::string message = "Unknown variable " + VariableName(id);
    if (index != 0) message += " or array index out of bounds";
    return Fail(ctx, pos, message);
}

// Reads the variable of a node in full (scope, indices, then the store).
int ReadVariable(RContext& ctx, const RToken& node, RValue& out) {
    Reference ref;
    if (ResolveReference(ctx, node, ref) != kCompleted) return kFailed;
    const Direct direct = DirectVariable(ctx, node, false);
    if (direct.applies) {
        if (direct.variable) {
            if (const RValue* element = direct.variable->Element(ref.index)) {
                out = *element;
                return kCompleted;
            }
        }
    } else if (ReadInScope(ctx, ref.scope, ref.id, ref.index, out)) {
        return kCompleted;
    }
    if (Settings().uninitialised_zero) {
        out = 0.0;
        return kCompleted;
    }
    return UnknownVariable(ctx, node.pos, ref.id, ref.index);
}

int CompoundOperator(int32_t assignOp) {
    switch (assignOp) {
        case kTokAddAssign: return kTokPlus;
        case kTokSubAssign: return kTokMinus;
        case kTokMulAssign: return kTokTimes;
        case kTokDivAssign: return kTokDivide;
        case kTokOrAssign: return kTokBitOr;
        case kTokAndAssign: return kTokBitAnd;
        default: return kTokBitXor;  // kTokXorAssign
    }
}

// Applies a compound assignment's operator to the variable's element in place; on
// failure the element keeps its value.
[[gnu::always_inline]] inline int CombineInPlace(RContext& ctx, const RToken& node, RValue& current,
                                                 const RValue& value) {
    if (current.isReal() && value.isReal()) {
        // The usual counters and sums, without the general operator dispatch.
        if (node.op == kTokAddAssign) {
            current = current.real() + value.real();
            return kCompleted;
        }
        if (node.op == kTokSubAssign) {
            current = current.real() - value.real();
            return kCompleted;
        }
    }
    // Appending to an unshared string grows it in place: `s += t` in a loop stays linear.
    if (node.op == kTokAddAssign && current.isString() && value.isString()) {
        current.Append(value.text());
        return kCompleted;
    }
    if (const char* error = ApplyBinary(CompoundOperator(node.op), current, value, current)) {
        return Fail(ctx, node.children[1].pos, error);
    }
    return kCompleted;
}

// Reads the current value (compound operators), combines and writes through the scope.
int AssignInScope(RContext& ctx, const RToken& node, const Reference& ref, RValue value) {
    if (node.op != kTokAssign) {
        RValue current;
        if (!ReadInScope(ctx, ref.scope, ref.id, ref.index, current)) {
            if (!Settings().uninitialised_zero) return UnknownVariable(ctx, node.pos, ref.id, ref.index);
            current = 0.0;
        }
        if (CombineInPlace(ctx, node, current, value) != kCompleted) return kFailed;
        value = std::move(current);
    }
    if (!WriteInScope(ctx, ref.scope, ref.id, ref.index, value)) {
        return Fail(ctx, node.pos, "Cannot assign to the variable");
    }
    return kCompleted;
}

// Assignment to a fixed local or to a user variable of self: there is no index and the
// write always succeeds, so the value goes straight into the variable.
[[gnu::always_inline]] inline int AssignDirect(RContext& ctx, const RToken& node, const RToken& target) {
    const RToken& source = node.children[1];
    RValue temp;
    const RValue* value = node.op == kTokAssign ? nullptr : PeekPlain(ctx, source);
    if (!value) {
        if (EvaluateExpression(ctx, source, temp) != kCompleted) return kFailed;
        value = &temp;
    }
    if (target.access == kAccessSelf && target.scope == kScopeUnspecified && IsMarkedGlobal(target.op)) {
        // The name is a global one (perhaps since a script called by the value said so).
        return AssignInScope(ctx, node, Reference{kScopeUnspecified, target.op, 0}, *value);
    }
    if (node.op == kTokAssign) {
        DirectVariable(ctx, target, true).variable->value = std::move(temp);
        return kCompleted;
    }
    RVariable* variable = DirectVariable(ctx, target, false).variable;
    if (!variable) {
        if (!Settings().uninitialised_zero) return UnknownVariable(ctx, node.pos, target.op, 0);
        if (value != &temp) {  // creating the variable may move the list the value is in
            temp = *value;
            value = &temp;
        }
        variable = DirectVariable(ctx, target, true).variable;
    }
    return CombineInPlace(ctx, node, variable->value, *value);
}

int Assign(RContext& ctx, const RToken& node) {
    const RToken& target = node.children[0];
    if (target.access == kAccessLocal || target.access == kAccessSelf) return AssignDirect(ctx, node, target);
    Reference ref;
    if (ResolveReference(ctx, target, ref) != kCompleted) return kFailed;
    RValue value;
    if (EvaluateExpression(ctx, node.children[1], value) != kCompleted) return kFailed;
    const Direct direct = DirectVariable(ctx, target, node.op == kTokAssign);
    if (!direct.applies) return AssignInScope(ctx, node, ref, std::move(value));
    // An indexed local.
    if (node.op == kTokAssign) {
        direct.variable->ElementForWrite(ref.index) = std::move(value);
        return kCompleted;
    }
    RValue* current = direct.variable ? direct.variable->Element(ref.index) : nullptr;
    if (!current) {
        if (!Settings().uninitialised_zero) return UnknownVariable(ctx, node.pos, ref.id, ref.index);
        current = &DirectVariable(ctx, target, true).variable->ElementForWrite(ref.index);
    }
    return CombineInPlace(ctx, node, *current, value);
}

// Argument values of one call. Built-in handlers get all 16 (the unused ones real 0);
// scripts and extension functions only need the given ones, so only those are made.
class ArgumentValues {
public:
    explicit ArgumentValues(int count) : count_(count) {
        for (int i = 0; i < count; ++i) new (data() + i) RValue();
    }
    ArgumentValues(const ArgumentValues&) = delete;
    ArgumentValues& operator=(const ArgumentValues&) = delete;
    ~ArgumentValues() {
        for (int i = 0; i < count_; ++i) data()[i].~RValue();
    }
    RValue* data() { return std::launder(reinterpret_cast<RValue*>(buffer_)); }

private:
    int count_;
    alignas(RValue) unsigned char buffer_[kMaxArguments * sizeof(RValue)];
};

int Call(RContext& ctx, const RToken& node, RValue& out) {
    const int argc = node.count();
    const int id = node.op;
    ArgumentValues values(id < kScriptIdBase ? kMaxArguments : argc);
    RValue* args = values.data();
    for (int i = 0; i < argc; ++i) {
        if (EvaluateExpression(ctx, node.children[static_cast<size_t>(i)], args[i]) != kCompleted) return kFailed;
    }
    if (id >= kExtensionIdBase) {
        const RExtensionFunction* extension = ExtensionFunctionAt(id - kExtensionIdBase);
        return extension && extension->handler(ctx.self, ctx.other, argc, args, out) ? kCompleted : kFailed;
    }
    if (id >= kScriptIdBase) {
        return CallScript(id - kScriptIdBase, ctx.self, ctx.other, out, args, argc) ? kCompleted : kFailed;
    }
    RValue result;
    BuiltinFunctions()[static_cast<size_t>(id)].handler(ctx.self, ctx.other, argc, args, result);
    out = std::move(result);
    return kCompleted;
}

// Evaluates a loop or branch condition; a string is an error with `message`.
int Condition(RContext& ctx, const RToken& node, const char* message, bool& truth) {
    // A comparison of two reals read in place needs no value in between.
    if (node.kind == kNodeBinary && IsComparison(node.op) && node.children[1].access != kAccessGeneral) {
        const RValue* a = PeekPlain(ctx, node.children[0]);
        const RValue* b = PeekPlain(ctx, node.children[1]);
        if (a && b && a->isReal() && b->isReal()) {
            truth = Compare(node.op, a->real() - b->real());
            return kCompleted;
        }
    }
    RValue value;
    if (EvaluateExpression(ctx, node, value) != kCompleted) return kFailed;
    if (value.isString()) return Fail(ctx, node.pos, message);
    truth = value.real() >= 0.5;
    return kCompleted;
}

// Loop bodies: break ends the loop normally, continue and normal completion go on,
// anything else leaves the loop with that code.
bool LeavesLoop(int code, int& completion) {
    if (code == kCompleted || code == kContinueLoop) return false;
    completion = code == kBreakLoop ? kCompleted : code;
    return true;
}

int While(RContext& ctx, const RToken& node, RValue& result) {
    for (;;) {
        bool truth = false;
        if (Condition(ctx, node.children[0], "Boolean expression expected", truth) != kCompleted) return kFailed;
        if (!truth) return kCompleted;
        int completion = kCompleted;
        if (LeavesLoop(ExecuteStatement(ctx, node.children[1], result), completion)) return completion;
    }
}

int DoUntil(RContext& ctx, const RToken& node, RValue& result) {
    for (;;) {
        int completion = kCompleted;
        if (LeavesLoop(ExecuteStatement(ctx, node.children[0], result), completion)) return completion;
        bool truth = false;
        if (Condition(ctx, node.children[1], "Boolean expression expected", truth) != kCompleted) return kFailed;
        if (truth) return kCompleted;
    }
}

int For(RContext& ctx, const RToken& node, RValue& result) {
    RValue scratch;
    if (const int code = ExecuteStatement(ctx, node.children[0], scratch); code != kCompleted) return code;
    for (;;) {
        bool truth = false;
        if (Condition(ctx, node.children[1], "Expression expected", truth) != kCompleted) return kFailed;
        if (!truth) return kCompleted;
        int completion = kCompleted;
        if (LeavesLoop(ExecuteStatement(ctx, node.children[3], result), completion)) return completion;
        if (const int code = ExecuteStatement(ctx, node.children[2], scratch); code != kCompleted) return code;
    }
}

int Repeat(RContext& ctx, const RToken& node, RValue& result) {
    RValue count;
    if (EvaluateExpression(ctx, node.children[0], count) != kCompleted) return kFailed;
    if (count.isString()) return Fail(ctx, node.children[0].pos, "Repeat count must be a number");
    const int64_t times = RoundToInt(count.real());
    for (int64_t i = 0; i < times; ++i) {
        int completion = kCompleted;
        if (LeavesLoop(ExecuteStatement(ctx, node.children[1], result), completion)) return completion;
    }
    return kCompleted;
}

int With(RContext& ctx, const RToken& node, RValue& result) {
    RValue target;
    const RToken& designator = node.children[0];
    if (EvaluateExpression(ctx, designator, target) != kCompleted) return kFailed;
    if (target.isString()) return Fail(ctx, designator.pos, "Object id expected");
    const int64_t v = RoundToInt(target.real());
    CInstance* const self = ctx.self;
    CInstance* const other = ctx.other;
    // Runs the body for one instance; false when the loop over instances must stop.
    int completion = kCompleted;
    auto runFor = [&](CInstance* instance) {
        ctx.self = instance;
        ctx.other = self;
        const int code = ExecuteStatement(ctx, node.children[1], result);
        ctx.self = self;
        ctx.other = other;
        return !LeavesLoop(code, completion);
    };
    if (v == kScopeSelf || v == kScopeUnspecified) {
        runFor(self);
    } else if (v == kScopeOther) {
        runFor(other);
    } else if (v == kScopeGlobal) {
        return Fail(ctx, designator.pos, "Cannot use global in with statement.");
    } else if (v == kScopeLocal) {
        return Fail(ctx, designator.pos, "Cannot use local in with statement.");
    } else if (v >= kFirstInstanceId) {
        if (CInstance* instance = FindInstanceById(static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX)), true)) {
            runFor(instance);
        }
    } else if (v == kScopeAll || v >= 0) {
        // Instances created by the body are not visited.
        const std::vector<CInstance*>& list = RoomInstances();
        const size_t count = list.size();
        for (size_t i = 0; i < count && i < list.size(); ++i) {
            CInstance* instance = list[i];
            if (instance->destroyed) continue;
            if (v != kScopeAll && !InstanceInFamily(*instance, static_cast<int32_t>(v))) continue;
            if (!runFor(instance)) break;
        }
    }
    return completion;
}

bool CaseMatches(const RValue& value, const RValue& label) {
    if (value.isReal()) return label.isReal() && value.real() == label.real();
    return value.text() == label.text();
}

int Switch(RContext& ctx, const RToken& node, RValue& result) {
    RValue value;
    if (EvaluateExpression(ctx, node.children[0], value) != kCompleted) return kFailed;
    const int32_t count = node.count();
    int32_t start = count;
    for (int32_t i = 1; i < count; ++i) {
        const RToken& child = node.children[static_cast<size_t>(i)];
        if (child.kind == kNodeDefault) {
            start = i;
            break;
        }
        if (child.kind != kNodeCase) continue;
        RValue label;
        if (EvaluateExpression(ctx, child.children[0], label) != kCompleted) return kFailed;
        if (CaseMatches(value, label)) {
            start = i;
            break;
        }
    }
    for (int32_t i = start + 1; i < count; ++i) {
        const RToken& child = node.children[static_cast<size_t>(i)];
        if (child.kind == kNodeCase || child.kind == kNodeDefault) continue;
        const int code = ExecuteStatement(ctx, child, result);
        if (code == kBreakLoop) return kCompleted;
        if (code != kCompleted) return code;
    }
    return kCompleted;
}

// The argument store is one global set of 16 values that a script call saves, fills
// and restores. Here each call level has its own set and the store is the current
// level's, which gives the caller its values back without copying them twice.
}  // namespace

std::array<RValue, kMaxArguments>& ArgumentStore() {
    ArgumentLevel& level = *Frames().current;
    level.used = kMaxArguments;
    return level.values;
}

bool& ArgumentRelative() {
    static bool relative = false;
    return relative;
}

int EvaluateExpression(RContext& ctx, const RToken& node, RValue& out) {
    switch (node.access) {
        case kAccessConstant:
        case kAccessLocal:
        case kAccessSelf:
        case kAccessArgument:
            if (const RValue* value = PeekPlain(ctx, node)) {
                out = *value;
                return kCompleted;
            }
            return ReadVariable(ctx, node, out);
        case kAccessBuiltin:
            if (BuiltinVariableAt(node.op)->getter(ctx.self, 0, out)) return kCompleted;
            return ReadVariable(ctx, node, out);
        default:
            break;
    }
    switch (node.kind) {
        case kNodeVariable:
        case kNodeFixedVariable:
            return ReadVariable(ctx, node, out);
        case kNodeBinary: {
            const RToken& left = node.children[0];
            const RToken& right = node.children[1];
            RValue leftValue;
            RValue rightValue;
            // The left value is read in place only when evaluating the right one has no
            // side effect that could change it.
            const RValue* a = right.access != kAccessGeneral ? PeekPlain(ctx, left) : nullptr;
            if (!a) {
                if (EvaluateExpression(ctx, left, leftValue) != kCompleted) return kFailed;
                a = &leftValue;
            }
            const RValue* b = PeekPlain(ctx, right);
            if (!b) {
                if (EvaluateExpression(ctx, right, rightValue) != kCompleted) return kFailed;
                b = &rightValue;
            }
            if (const char* error = ApplyBinary(node.op, *a, *b, out)) return Fail(ctx, right.pos, error);
            return kCompleted;
        }
        case kNodeUnary: {
            RValue a;
            if (EvaluateExpression(ctx, node.children[0], a) != kCompleted) return kFailed;
            if (const char* error = ApplyUnary(node.op, a, out)) return Fail(ctx, node.children[0].pos, error);
            return kCompleted;
        }
        case kNodeCall:
            return Call(ctx, node, out);
        default:
            return Fail(ctx, node.pos, "(Sub-)expression expected.");
    }
}

int ExecuteStatement(RContext& ctx, const RToken& node, RValue& result) {
    switch (node.kind) {
        case kNodeBlock:
            for (const RToken& child : node.children) {
                if (const int code = ExecuteStatement(ctx, child, result); code != kCompleted) return code;
            }
            return kCompleted;
        case kNodeAssign:
            return Assign(ctx, node);
        case kNodeCall:
            return Call(ctx, node, result);
        case kNodeIf: {
            bool truth = false;
            if (Condition(ctx, node.children[0], "Expression expected", truth) != kCompleted) return kFailed;
            if (truth) return ExecuteStatement(ctx, node.children[1], result);
            return node.count() > 2 ? ExecuteStatement(ctx, node.children[2], result) : kCompleted;
        }
        case kNodeWhile:
            return While(ctx, node, result);
        case kNodeDo:
            return DoUntil(ctx, node, result);
        case kNodeFor:
            return For(ctx, node, result);
        case kNodeRepeat:
            return Repeat(ctx, node, result);
        case kNodeExit:
            return kExitCode;
        case kNodeReturn:
            return EvaluateExpression(ctx, node.children[0], result) == kCompleted ? kExitCode : kFailed;
        case kNodeBreak:
            return kBreakLoop;
        case kNodeContinue:
            return kContinueLoop;
        case kNodeWith:
            return With(ctx, node, result);
        case kNodeSwitch:
            return Switch(ctx, node, result);
        case kNodeCase:
            return Fail(ctx, node.pos, "Case statement only allowed inside switch statement.");
        case kNodeDefault:
            return Fail(ctx, node.pos, "Default statement only allowed inside switch statement.");
        case kNodeVar:
            return kCompleted;
        case kNodeGlobalVar:
            for (const RToken& entry : node.children) MarkGlobal(entry.op);
            return kCompleted;
        default:
            return Fail(ctx, node.pos, "Statement expected.");
    }
}

namespace {
// ExecuteCode's body, inlined into script calls, which are the most frequent executions.
[[gnu::always_inline]] inline bool Run(CInstance* self, CInstance* other, const CCode& code, RValue& result) {
    ClearErrorFlag();
    if (!code.compiled) {
        RecordError(code, 1, "Internal Error: Executing non-compiled code.");
        return false;
    }
    if (code.kind == CCode::kConstant) {
        result = code.constant;
        return true;
    }
    if (!self || !other) {
        RecordError(code, 1, "Internal Error: Executing code for nil instance.");
        return false;
    }
    const char marker = 0;
    const auto here = reinterpret_cast<uintptr_t>(&marker);
    if (nesting == 0) {
        stackBase = here;
        if (stackBudget == 0) stackBudget = StackBudget();
    } else if (stackBase > here && stackBase - here > stackBudget) {
        RecordError(code, 1, "Recursion too deep.");
        return false;
    }
    LocalSlots slots(code.localIds.size());
    RContext ctx{self, other, &code, slots.data(), nullptr};
    const RToken& root = *code.root;
    ++nesting;
    int completion = kCompleted;
    if (code.kind == CCode::kExpression) {
        completion = EvaluateExpression(ctx, root, result);
    } else if (root.kind == kNodeBlock) {
        completion = ExecuteStatement(ctx, root, result);
    } else if (root.kind != kNodeEmptyProgram) {
        completion = Fail(ctx, root.pos, "This is not a program.");
    }
    --nesting;
    return completion != kFailed;
}
}  // namespace

bool ExecuteCode(CInstance* self, CInstance* other, const CCode& code, RValue& result) {
    return Run(self, other, code, result);
}

bool ExecuteCodeReport(CInstance* self, CInstance* other, const CCode& code, RValue& result) {
    if (ExecuteCode(self, other, code, result)) return true;
    const std::string text = Errors().text;
    ClearErrorFlag();
    ReportRuntimeError(text, false);
    return false;
}

bool ExecuteCodeValue(CInstance* self, CInstance* other, const CCode& code, RValue& result) {
    if (ExecuteCode(self, other, code, result)) return true;
    result = RValue("ERROR");
    return false;
}

bool CallScript(int index, CInstance* self, CInstance* other, RValue& result,
                const RValue* args, int argc) {
    const RScript* script = ScriptAt(index);
    if (!script || !script->code) return false;
    ArgumentFrames& frames = Frames();
    if (frames.depth + 1 == frames.levels.size()) frames.levels.push_back(std::make_unique<ArgumentLevel>());
    ArgumentLevel& level = *frames.levels[frames.depth + 1];
    for (int i = 0; i < argc; ++i) level.values[static_cast<size_t>(i)] = args[i];
    level.used = argc;
    ++frames.depth;
    frames.current = &level;
    result = 0.0;
    const bool ok = Run(self, other, *script->code, result);
    if (!ok) {
        result = RValue("ERROR");
        Errors().text = "In script " + script->name + ":\r" + Errors().text;
    }
    --frames.depth;
    frames.current = frames.levels[frames.depth].get();
    // Leave the level blank for the next call, releasing its strings now.
    for (int i = 0; i < level.used; ++i) level.values[static_cast<size_t>(i)] = 0.0;
    return ok;
}

}  // namespace quillon
