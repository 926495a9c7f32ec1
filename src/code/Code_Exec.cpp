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
// and restores. Here the store is a stack of 16-value levels: a call evaluates its
// arguments straight into the next free level, a built-in gets that level as its
// argument array, and a script runs with it as the store, so the caller's values stay
// where they are and nothing is copied. A level is all real 0 while it is free.
struct ArgumentLevel {
    std::array<RValue, kMaxArguments> values;
    // Entries from here on are real 0. Whoever takes the store by ArgumentStore() may
    // write any entry, so that makes the whole level count as used.
    int used = 0;
    ArgumentLevel* below = nullptr;
    ArgumentLevel* above = nullptr;  // made the first time a call goes that deep
};

// The levels are linked, so taking and freeing one is a pointer move.
struct ArgumentFrames {
    ArgumentLevel base;              // the store outside scripts
    ArgumentLevel* top = &base;      // the highest level taken
    ArgumentLevel* current = &base;  // the store the running code sees
    std::vector<std::unique_ptr<ArgumentLevel>> owned;  // every level above the base

    [[gnu::cold]] ArgumentLevel* Grow() {
        ArgumentLevel* level = owned.emplace_back(std::make_unique<ArgumentLevel>()).get();
        level->below = top;
        top->above = level;
        return level;
    }
};

// At namespace scope, so that the hot reads of the arguments need no guard.
ArgumentFrames frames_;
ArgumentFrames& Frames() { return frames_; }

// Takes the next free level for the arguments of one call and frees it again.
class ArgumentSlice {
public:
    explicit ArgumentSlice(int argc) {
        ArgumentFrames& frames = Frames();
        level_ = frames.top->above ? frames.top->above : frames.Grow();
        frames.top = level_;
        level_->used = argc;
    }
    ArgumentSlice(const ArgumentSlice&) = delete;
    ArgumentSlice& operator=(const ArgumentSlice&) = delete;
    ~ArgumentSlice() {
        // Releases the level's strings now and leaves it blank for the next call.
        for (int i = 0; i < level_->used; ++i) level_->values[static_cast<size_t>(i)] = 0.0;
        Frames().top = level_->below;
    }
    ArgumentLevel& level() { return *level_; }
    RValue* data() { return level_->values.data(); }

private:
    ArgumentLevel* level_;
};

[[gnu::cold]] int Fail(RContext& ctx, int32_t pos, std::string_view message) {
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

const RValue* PeekElement(RContext& ctx, const ROp& op);

// The plain value of a constant, a fixed local, an argument, a user variable of self
// or an element of a local at plain indices, read in place; null when the operation
// needs the general path (or the variable does not exist yet, or an index is wrong:
// the general path reports that, evaluating the plain indices again).
[[gnu::always_inline]] inline const RValue* PeekPlain(RContext& ctx, const ROp& op) {
    // Locals and constants, the usual operands, ahead of the switch.
    if (op.code == kOpLocal) {
        const RVariable& slot = ctx.slots[op.slot];
        if (slot.id == 0) [[unlikely]] return nullptr;
        return &slot.value;
    }
    if (op.code == kOpConstant) return &op.value;
    switch (op.code) {
        case kOpVariable:
            return op.localElement ? PeekElement(ctx, op) : nullptr;
        case kOpSelf: {
            if (op.scope == kScopeUnspecified && IsMarkedGlobal(op.op)) return nullptr;
            const RVariable* variable = Core(ctx.self).locals.Find(op.op, op.hint);
            return variable ? &variable->value : nullptr;
        }
        case kOpArgument:
            return &Frames().current->values[static_cast<size_t>(op.slot)];
        default:
            return nullptr;
    }
}

// An array index read in place: a plain real within the bounds. Whole numbers in range,
// the usual indices, need no rounding.
[[gnu::always_inline]] inline bool IndexInBounds(double value, int64_t& index) {
    if (value >= 0.0 && value < kArrayDimension) {
        index = static_cast<int64_t>(value);
        if (static_cast<double>(index) == value) return true;
    }
    index = RoundToInt(value);
    return index >= 0 && index < kArrayDimension;
}

[[gnu::always_inline]] inline bool PeekIndex(RContext& ctx, const ROp& op, int64_t& index) {
    const RValue* value = PeekPlain(ctx, op);
    return value && value->isReal() && IndexInBounds(value->real(), index);
}

[[gnu::always_inline]] inline bool OperandReal(RContext& ctx, OperandKind kind, int32_t slot, const ROp& operand,
                                               double& x);

// The row and column of an element of a local at plain indices (row 0 with one index),
// read in place; false when an index needs the general path.
[[gnu::always_inline]] inline bool PeekRowColumn(RContext& ctx, const ROp& op, int64_t& row, int64_t& column) {
    if (double r = 0, c = 0; op.leftKind != kOperandGeneral) {  // two indices of kinds known when lowering
        return OperandReal(ctx, op.leftKind, op.left, op.children[1], r) &&
               OperandReal(ctx, op.rightKind, op.right, op.children[2], c) && IndexInBounds(r, row) &&
               IndexInBounds(c, column);
    }
    row = 0;
    if (!PeekIndex(ctx, op.children[1], column)) return false;
    if (op.count < 3) return true;
    row = column;
    return PeekIndex(ctx, op.children[2], column);
}

const RValue* PeekElement(RContext& ctx, const ROp& op) {
    const RVariable& local = ctx.slots[op.slot];
    int64_t row = 0;
    int64_t column = 0;
    if (local.id == 0 || !PeekRowColumn(ctx, op, row, column)) return nullptr;
    return local.Element(static_cast<size_t>(row), static_cast<size_t>(column));
}

// One operand read in place by its kind (Code_Lower); false when it is not a real or
// a local not assigned yet, for the general path to handle.
[[gnu::always_inline]] inline bool OperandReal(RContext& ctx, OperandKind kind, int32_t slot, const ROp& operand,
                                               double& x) {
    const RValue* value = &operand.value;
    if (kind == kOperandLocal) [[likely]] {
        const RVariable& local = ctx.slots[slot];
        if (local.id == 0) [[unlikely]] return false;
        value = &local.value;
    } else if (kind == kOperandArgument) {
        value = &Frames().current->values[static_cast<size_t>(slot)];
    }
    if (!value->isReal()) [[unlikely]] return false;
    x = value->real();
    return true;
}

// Both operands of an operation whose operand kinds are known, read in place.
[[gnu::always_inline]] inline bool OperandReals(RContext& ctx, const ROp& op, double& a, double& b) {
    return op.leftKind != kOperandGeneral && OperandReal(ctx, op.leftKind, op.left, op.children[0], a) &&
           OperandReal(ctx, op.rightKind, op.right, op.children[1], b);
}

// A binary operation whose operands read in place are both reals, done without the
// expression dispatch: true with its completion in `status`, false when it needs the
// general path.
[[gnu::always_inline]] inline bool BinaryOfReals(RContext& ctx, const ROp& op, RValue& out, int& status) {
    double x = 0;
    double y = 0;
    if (op.code != kOpBinary || !OperandReals(ctx, op, x, y)) return false;
    const char* error = ApplyReals(op.op, x, y, out);
    status = error ? Fail(ctx, op.children[1].pos, error) : kCompleted;
    return true;
}

// A pure binary operation (Code_Lower) whose every operand reads in place as a real and
// whose every operator succeeds on them, as a real; false otherwise, and then the general
// path does the whole again, with its messages: nothing in it has a side effect.
bool PureReal(RContext& ctx, const ROp& op, double& x);

[[gnu::always_inline]] inline bool PureOperand(RContext& ctx, const ROp& operand, double& x) {
    if (operand.code == kOpBinary) return PureReal(ctx, operand, x);
    const RValue* value = PeekPlain(ctx, operand);
    if (!value || !value->isReal()) return false;
    x = value->real();
    return true;
}

bool PureReal(RContext& ctx, const ROp& op, double& x) {
    double a = 0;
    double b = 0;
    if (!OperandReals(ctx, op, a, b) &&
        !(PureOperand(ctx, op.children[0], a) && PureOperand(ctx, op.children[1], b))) {
        return false;
    }
    return !ApplyReals(op.op, a, b, x);
}

struct Reference {
    int64_t scope;
    int32_t id;
    int64_t index;
};

int IndexValue(RContext& ctx, const ROp& op, int64_t& index) {
    RValue value;
    const RValue* plain = PeekPlain(ctx, op);
    if (!plain) {
        if (EvaluateExpression(ctx, op, value) != kCompleted) return kFailed;
        plain = &value;
    }
    if (plain->isString()) return Fail(ctx, op.pos, "Wrong type of array index");
    index = RoundToInt(plain->real());
    if (index < 0) return Fail(ctx, op.pos, "Negative array index");
    if (index >= kArrayDimension) return Fail(ctx, op.pos, "Array index >= 32000");
    return kCompleted;
}

// Resolves the array indices of a variable operation into its flat index.
int FlatIndex(RContext& ctx, const ROp& op, int64_t& index) {
    index = 0;
    if (op.count < 2) return kCompleted;
    if (IndexValue(ctx, op.children[1], index) != kCompleted) return kFailed;
    if (op.count < 3) return kCompleted;
    int64_t column = 0;
    if (IndexValue(ctx, op.children[2], column) != kCompleted) return kFailed;
    index = index * kArrayDimension + column;
    return kCompleted;
}

int ResolveReference(RContext& ctx, const ROp& op, Reference& ref) {
    ref.id = op.op;
    ref.index = 0;
    if (op.kind == kNodeFixedVariable) {
        ref.scope = op.scope;
        return kCompleted;
    }
    const ROp& scope = op.children[0];
    if (scope.code == kOpConstant && scope.value.isReal()) {
        ref.scope = RoundToInt(scope.value.real());
    } else {
        RValue value;
        if (EvaluateExpression(ctx, scope, value) != kCompleted) return kFailed;
        if (value.isString()) return Fail(ctx, scope.pos, "Wrong type of variable index");
        ref.scope = RoundToInt(value.real());
    }
    // An element of a local at plain indices (the target of `a[i, j] = ...`) needs no
    // checked evaluation of its indices unless one is wrong.
    int64_t row = 0;
    int64_t column = 0;
    if (op.localElement && PeekRowColumn(ctx, op, row, column)) {
        ref.index = row * kArrayDimension + column;
        return kCompleted;
    }
    return FlatIndex(ctx, op, ref.index);
}

// The storage of a variable that needs no search beyond its hint: a numbered local,
// or a user variable of self. `applies` is false for every other variable.
struct Direct {
    bool applies;
    RVariable* variable;  // null when the variable does not exist (and not created)
};

[[gnu::always_inline]] inline Direct DirectVariable(RContext& ctx, const ROp& op, bool create) {
    if (op.slot >= 0 && op.code != kOpArgument) {
        RVariable& slot = ctx.slots[op.slot];
        if (slot.id == 0) {
            if (!create) return {true, nullptr};
            slot.id = ctx.code->localIds[static_cast<size_t>(op.slot)];
        }
        return {true, &slot};
    }
    if (op.kind == kNodeFixedVariable && op.op >= kFirstUserVariable &&
        (op.scope == kScopeSelf || (op.scope == kScopeUnspecified && !IsMarkedGlobal(op.op)))) {
        CVariableList& list = Core(ctx.self).locals;
        return {true, create ? &list.FindOrAdd(op.op, op.hint) : list.Find(op.op, op.hint)};
    }
    return {false, nullptr};
}

[[gnu::cold]] int UnknownVariable(RContext& ctx, int32_t pos, int32_t id, int64_t index) {
    std::string message = "Unknown variable " + VariableName(id);
    if (index != 0) message += " or array index out of bounds";
    return Fail(ctx, pos, message);
}

// Reads the variable of an operation in full (scope, indices, then the store).
int ReadVariable(RContext& ctx, const ROp& op, RValue& out) {
    Reference ref;
    if (ResolveReference(ctx, op, ref) != kCompleted) return kFailed;
    const Direct direct = DirectVariable(ctx, op, false);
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
    return UnknownVariable(ctx, op.pos, ref.id, ref.index);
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
[[gnu::always_inline]] inline int CombineInPlace(RContext& ctx, const ROp& op, RValue& current,
                                                 const RValue& value) {
    if (current.isReal() && value.isReal()) {
        // The usual counters and sums, without the general operator dispatch.
        if (op.op == kTokAddAssign) {
            current = current.real() + value.real();
            return kCompleted;
        }
        if (op.op == kTokSubAssign) {
            current = current.real() - value.real();
            return kCompleted;
        }
    }
    // Appending to an unshared string grows it in place: `s += t` in a loop stays linear.
    if (op.op == kTokAddAssign && current.isString() && value.isString()) {
        if (!FitsString(current.text().size(), value.text().size())) {
            return Fail(ctx, op.children[1].pos, kStringTooLong);
        }
        current.Append(value.text());
        return kCompleted;
    }
    if (const char* error = ApplyBinary(CompoundOperator(op.op), current, value, current)) {
        return Fail(ctx, op.children[1].pos, error);
    }
    return kCompleted;
}

// Reads the current value (compound operators), combines and writes through the scope.
int AssignInScope(RContext& ctx, const ROp& op, const Reference& ref, RValue value) {
    if (op.op != kTokAssign) {
        RValue current;
        if (!ReadInScope(ctx, ref.scope, ref.id, ref.index, current)) {
            if (!Settings().uninitialised_zero) return UnknownVariable(ctx, op.pos, ref.id, ref.index);
            current = 0.0;
        }
        if (CombineInPlace(ctx, op, current, value) != kCompleted) return kFailed;
        value = std::move(current);
    }
    if (!WriteInScope(ctx, ref.scope, ref.id, ref.index, value)) {
        return Fail(ctx, op.pos, "Cannot assign to the variable");
    }
    return kCompleted;
}

int Call(RContext& ctx, const ROp& op, RValue& out);

// An expression's value; a call, or a pure operation whose operands are all reals, is
// done without the expression dispatch in between (scripts calling scripts, a script
// returning a formula of its arguments, built-ins whose value is assigned).
[[gnu::always_inline]] inline int Evaluate(RContext& ctx, const ROp& op, RValue& out) {
    if (IsCall(op.code)) return Call(ctx, op, out);
    if (double x = 0; op.pureBinary && PureReal(ctx, op, x)) {
        out = x;
        return kCompleted;
    }
    return EvaluateExpression(ctx, op, out);
}

// Assignment to a fixed local or to a user variable of self: there is no index and the
// write always succeeds, so the value goes straight into the variable.
int AssignDirect(RContext& ctx, const ROp& op) {
    const ROp& target = op.children[0];
    const ROp& source = op.children[1];
    RValue temp;
    const RValue* value = op.op == kTokAssign || IsCall(source.code) ? nullptr : PeekPlain(ctx, source);
    if (!value) {
        if (Evaluate(ctx, source, temp) != kCompleted) return kFailed;
        value = &temp;
    }
    if (target.code == kOpSelf && target.scope == kScopeUnspecified && IsMarkedGlobal(target.op)) {
        // The name is a global one (perhaps since a script called by the value said so).
        return AssignInScope(ctx, op, Reference{kScopeUnspecified, target.op, 0}, *value);
    }
    if (op.op == kTokAssign) {
        DirectVariable(ctx, target, true).variable->value = std::move(temp);
        return kCompleted;
    }
    RVariable* variable = DirectVariable(ctx, target, false).variable;
    if (!variable) {
        if (!Settings().uninitialised_zero) return UnknownVariable(ctx, op.pos, target.op, 0);
        if (value != &temp) {  // creating the variable may move the list the value is in
            temp = *value;
            value = &temp;
        }
        variable = DirectVariable(ctx, target, true).variable;
    }
    return CombineInPlace(ctx, op, variable->value, *value);
}

int Assign(RContext& ctx, const ROp& op) {
    const ROp& target = op.children[0];
    // `a[i, j] = value` on a local at plain indices: its scope is the constant local one
    // and its indices read in place, so the element is reached by row and column.
    if (int64_t row = 0, column = 0;
        op.op == kTokAssign && target.localElement && PeekRowColumn(ctx, target, row, column)) {
        const ROp& source = op.children[1];
        RValue value;
        if (double x = 0; source.pureBinary && PureReal(ctx, source, x)) {
            value = x;
        } else if (EvaluateExpression(ctx, source, value) != kCompleted) {
            return kFailed;
        }
        DirectVariable(ctx, target, true).variable->ElementForWrite(row, column) = std::move(value);
        return kCompleted;
    }
    Reference ref;
    if (ResolveReference(ctx, target, ref) != kCompleted) return kFailed;
    RValue value;
    if (EvaluateExpression(ctx, op.children[1], value) != kCompleted) return kFailed;
    const Direct direct = DirectVariable(ctx, target, op.op == kTokAssign);
    if (!direct.applies) return AssignInScope(ctx, op, ref, std::move(value));
    // An indexed local.
    if (op.op == kTokAssign) {
        direct.variable->ElementForWrite(ref.index) = std::move(value);
        return kCompleted;
    }
    RValue* current = direct.variable ? direct.variable->Element(ref.index) : nullptr;
    if (!current) {
        if (!Settings().uninitialised_zero) return UnknownVariable(ctx, op.pos, ref.id, ref.index);
        current = &DirectVariable(ctx, target, true).variable->ElementForWrite(ref.index);
    }
    return CombineInPlace(ctx, op, *current, value);
}

bool RunScript(const RScript& script, CInstance* self, CInstance* other, RValue& result, ArgumentLevel& level);

// Arguments are evaluated into the next free argument level, which the function then
// gets as its argument array: built-ins see all 16 (the unused ones real 0), and a
// script runs with the level as its argument store.
int Call(RContext& ctx, const ROp& op, RValue& out) {
    const int argc = op.count;
    ArgumentSlice slice(argc);
    RValue* args = slice.data();
    for (int i = 0; i < argc; ++i) {
        const ROp& argument = op.children[i];
        int status = kCompleted;
        if (const RValue* value = PeekPlain(ctx, argument)) {
            args[i] = *value;
        } else if (BinaryOfReals(ctx, argument, args[i], status)) {
            if (status != kCompleted) return kFailed;
        } else if (EvaluateExpression(ctx, argument, args[i]) != kCompleted) {
            return kFailed;
        }
    }
    switch (op.code) {
        case kOpCallExtension: {
            const RExtensionFunction* extension = ExtensionFunctionAt(op.op - kExtensionIdBase);
            return extension && extension->handler(ctx.self, ctx.other, argc, args, out) ? kCompleted : kFailed;
        }
        case kOpCallScript: {
            const RScript* script = ScriptAt(op.op - kScriptIdBase);
            if (!script || !script->code) [[unlikely]] return kFailed;
            return RunScript(*script, ctx.self, ctx.other, out, slice.level()) ? kCompleted : kFailed;
        }
        default:
            // Straight into the caller's value, as scripts and extensions return: no code
            // can see it while the handler runs (it is a temporary, a slot of an argument
            // level being filled or an execution's result).
            out = 0.0;
            op.handler(ctx.self, ctx.other, argc, args, out);
            return kCompleted;
    }
}

// Evaluates a loop or branch condition; a string is an error with `message`.
[[gnu::always_inline]] inline int Condition(RContext& ctx, const ROp& op, const char* message, bool& truth) {
    // A comparison of two reals read in place needs no value in between.
    if (op.code == kOpBinary && IsComparison(op.op)) {
        double a = 0;
        double b = 0;
        if (OperandReals(ctx, op, a, b)) {
            truth = Compare(op.op, a - b);
            return kCompleted;
        }
        const ROp& right = op.children[1];
        if (IsPlainValue(right.code)) {
            const RValue* a = PeekPlain(ctx, op.children[0]);
            const RValue* b = PeekPlain(ctx, right);
            if (a && b && a->isReal() && b->isReal()) {
                truth = Compare(op.op, a->real() - b->real());
                return kCompleted;
            }
        }
    }
    RValue value;
    if (EvaluateExpression(ctx, op, value) != kCompleted) return kFailed;
    if (value.isString()) return Fail(ctx, op.pos, message);
    truth = value.real() >= 0.5;
    return kCompleted;
}

[[gnu::always_inline]] inline int Return(RContext& ctx, const ROp& op, RValue& result) {
    if (const RValue* value = PeekPlain(ctx, op.children[0])) {
        result = *value;
        return kExitCode;
    }
    return Evaluate(ctx, op.children[0], result) == kCompleted ? kExitCode : kFailed;
}

// Runs a statement; the counters and sums of loops (`+=` and `-=` of a real constant
// or local on a real local) are done here, and any other assignment goes to it without
// the statement dispatch.
[[gnu::always_inline]] inline int Step(RContext& ctx, const ROp& op, RValue& result) {
    double a = 0;
    double b = 0;
    if (op.code == kOpAssignLocal) {
        if (!OperandReals(ctx, op, a, b)) return AssignDirect(ctx, op);
        ctx.slots[op.left].value = op.op == kTokAddAssign ? a + b : a - b;
        return kCompleted;
    }
    if (op.code == kOpAssign) return Assign(ctx, op);
    if (op.code == kOpReturn) return Return(ctx, op, result);
    if (op.code == kOpCallBuiltin) return Call(ctx, op, result);
    if (op.code == kOpBreak) return kBreakLoop;
    return ExecuteStatement(ctx, op, result);
}

[[gnu::always_inline]] inline int If(RContext& ctx, const ROp& op, RValue& result) {
    bool truth = false;
    if (Condition(ctx, op.children[0], "Expression expected", truth) != kCompleted) return kFailed;
    if (truth) return Step(ctx, op.children[1], result);
    return op.count > 2 ? Step(ctx, op.children[2], result) : kCompleted;
}

// An `if` among a block's statements is done here, without the statement dispatch: the
// test at the top of a script that calls itself.
[[gnu::always_inline]] inline int Block(RContext& ctx, const ROp& op, RValue& result) {
    for (int k = 0; k < op.count; ++k) {
        const ROp& statement = op.children[k];
        const int code = statement.code == kOpIf ? If(ctx, statement, result) : Step(ctx, statement, result);
        if (code != kCompleted) return code;
    }
    return kCompleted;
}

// Loop bodies: break ends the loop normally, continue and normal completion go on,
// anything else leaves the loop with that code.
bool LeavesLoop(int code, int& completion) {
    if (code == kCompleted || code == kContinueLoop) return false;
    completion = code == kBreakLoop ? kCompleted : code;
    return true;
}

int While(RContext& ctx, const ROp& op, RValue& result) {
    const ROp& condition = op.children[0];
    const ROp& body = op.children[1];
    for (;;) {
        bool truth = false;
        if (Condition(ctx, condition, "Boolean expression expected", truth) != kCompleted) return kFailed;
        if (!truth) return kCompleted;
        int completion = kCompleted;
        if (LeavesLoop(Step(ctx, body, result), completion)) return completion;
    }
}

int DoUntil(RContext& ctx, const ROp& op, RValue& result) {
    const ROp& body = op.children[0];
    const ROp& condition = op.children[1];
    for (;;) {
        int completion = kCompleted;
        if (LeavesLoop(Step(ctx, body, result), completion)) return completion;
        bool truth = false;
        if (Condition(ctx, condition, "Boolean expression expected", truth) != kCompleted) return kFailed;
        if (truth) return kCompleted;
    }
}

// A counted `for` (Code_Lower) tests and steps its counter here while the counter and
// the limit are reals; otherwise the test and the step go the general way, with its
// messages.
int CountedFor(RContext& ctx, const ROp& op, RValue& result) {
    const ROp& condition = op.children[1];
    const ROp& step = op.children[2];
    const ROp& body = op.children[3];
    RVariable& counter = ctx.slots[condition.left];
    const RVariable* limitLocal = condition.rightKind == kOperandLocal ? &ctx.slots[condition.right] : nullptr;
    const double limitConstant = condition.children[1].value.real();
    // x - a is x + (-a) exactly, so one addition serves both directions.
    const double amount = step.children[1].value.real();
    const double increment = step.op == kTokAddAssign ? amount : -amount;
    const int32_t comparison = condition.op;
    RValue scratch;
    for (;;) {
        bool truth = false;
        if (counter.id != 0 && counter.value.isReal() &&
            (!limitLocal || (limitLocal->id != 0 && limitLocal->value.isReal()))) [[likely]] {
            truth = Compare(comparison, counter.value.real() - (limitLocal ? limitLocal->value.real() : limitConstant));
        } else if (Condition(ctx, condition, "Expression expected", truth) != kCompleted) {
            return kFailed;
        }
        if (!truth) return kCompleted;
        int completion = kCompleted;
        if (LeavesLoop(Step(ctx, body, result), completion)) return completion;
        if (counter.id != 0 && counter.value.isReal()) [[likely]] {
            counter.value = counter.value.real() + increment;
        } else if (const int code = Step(ctx, step, scratch); code != kCompleted) {
            return code;
        }
    }
}

int For(RContext& ctx, const ROp& op, RValue& result) {
    const ROp& condition = op.children[1];
    const ROp& step = op.children[2];
    const ROp& body = op.children[3];
    RValue scratch;
    if (const int code = ExecuteStatement(ctx, op.children[0], scratch); code != kCompleted) return code;
    if (op.counted) return CountedFor(ctx, op, result);
    for (;;) {
        bool truth = false;
        if (Condition(ctx, condition, "Expression expected", truth) != kCompleted) return kFailed;
        if (!truth) return kCompleted;
        int completion = kCompleted;
        if (LeavesLoop(Step(ctx, body, result), completion)) return completion;
        if (const int code = Step(ctx, step, scratch); code != kCompleted) return code;
    }
}

int Repeat(RContext& ctx, const ROp& op, RValue& result) {
    const ROp& counter = op.children[0];
    const ROp& body = op.children[1];
    RValue count;
    if (EvaluateExpression(ctx, counter, count) != kCompleted) return kFailed;
    if (count.isString()) return Fail(ctx, counter.pos, "Repeat count must be a number");
    const int64_t times = RoundToInt(count.real());
    for (int64_t i = 0; i < times; ++i) {
        int completion = kCompleted;
        if (LeavesLoop(Step(ctx, body, result), completion)) return completion;
    }
    return kCompleted;
}

// Runs a `with` body for one instance, self becoming other; false when the loop over
// instances must stop. Inline: the body of a loop over all instances.
[[gnu::always_inline]] inline bool RunWithBody(RContext& ctx, const ROp& body, RValue& result, CInstance* instance,
                                               CInstance* other, int& completion) {
    CInstance* const self = ctx.self;
    ctx.self = instance;
    ctx.other = self;
    const int code = Step(ctx, body, result);
    ctx.self = self;
    ctx.other = other;
    return !LeavesLoop(code, completion);
}

int With(RContext& ctx, const ROp& op, RValue& result) {
    RValue target;
    const ROp& designator = op.children[0];
    const ROp& body = op.children[1];
    if (EvaluateExpression(ctx, designator, target) != kCompleted) return kFailed;
    if (target.isString()) return Fail(ctx, designator.pos, "Object id expected");
    const int64_t v = RoundToInt(target.real());
    CInstance* const self = ctx.self;
    CInstance* const other = ctx.other;
    int completion = kCompleted;
    if (v == kScopeSelf || v == kScopeUnspecified) {
        RunWithBody(ctx, body, result, self, other, completion);
    } else if (v == kScopeOther) {
        RunWithBody(ctx, body, result, other, other, completion);
    } else if (v == kScopeGlobal) {
        return Fail(ctx, designator.pos, "Cannot use global in with statement.");
    } else if (v == kScopeLocal) {
        return Fail(ctx, designator.pos, "Cannot use local in with statement.");
    } else if (v >= kFirstInstanceId) {
        if (CInstance* instance = Instances().find(static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX)), true)) {
            RunWithBody(ctx, body, result, instance, other, completion);
        }
    } else if (v == kScopeAll || v >= 0) {
        // Instances created by the body are not visited.
        const std::vector<CInstance*>& list = Instances().list();
        const size_t count = list.size();
        for (size_t i = 0; i < count && i < list.size(); ++i) {
            CInstance* instance = list[i];
            if (Core(instance).destroyed) continue;
            if (v != kScopeAll && !Instances().inFamily(*instance, static_cast<int32_t>(v))) continue;
            if (!RunWithBody(ctx, body, result, instance, other, completion)) break;
        }
    }
    return completion;
}

bool CaseMatches(const RValue& value, const RValue& label) {
    if (value.isReal()) return label.isReal() && value.real() == label.real();
    return value.text() == label.text();
}

int Switch(RContext& ctx, const ROp& op, RValue& result) {
    RValue value;
    if (EvaluateExpression(ctx, op.children[0], value) != kCompleted) return kFailed;
    const int32_t count = op.count;
    int32_t start = count;
    // Constant labels: the search was done when lowering. (A string value may still
    // match a real label by its text, so it goes the general way.)
    const bool searched = op.cases && value.isReal();
    if (searched) start = op.cases->Start(value.real());
    for (int32_t i = 1; i < count && !searched; ++i) {
        const ROp& child = op.children[i];
        if (child.code == kOpDefault) {
            start = i;
            break;
        }
        if (child.code != kOpCase) continue;
        const ROp& expression = child.children[0];
        RValue label;
        const RValue* plain = PeekPlain(ctx, expression);
        if (!plain) {
            if (EvaluateExpression(ctx, expression, label) != kCompleted) return kFailed;
            plain = &label;
        }
        if (CaseMatches(value, *plain)) {
            start = i;
            break;
        }
    }
    for (int32_t i = start + 1; i < count; ++i) {
        const ROp& child = op.children[i];
        if (child.code == kOpCase || child.code == kOpDefault) continue;
        const int code = Step(ctx, child, result);
        if (code == kBreakLoop) return kCompleted;
        if (code != kCompleted) return code;
    }
    return kCompleted;
}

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

int EvaluateExpression(RContext& ctx, const ROp& op, RValue& out) {
    switch (op.code) {
        case kOpConstant:
            out = op.value;
            return kCompleted;
        case kOpLocal:
        case kOpSelf:
        case kOpArgument:
            if (const RValue* value = PeekPlain(ctx, op)) {
                out = *value;
                return kCompleted;
            }
            return ReadVariable(ctx, op, out);
        case kOpBuiltin:
            if (BuiltinVariableAt(op.op)->getter(ctx.self, 0, out)) return kCompleted;
            return ReadVariable(ctx, op, out);
        case kOpVariable:
            if (const RValue* value = PeekPlain(ctx, op)) {
                out = *value;
                return kCompleted;
            }
            return ReadVariable(ctx, op, out);
        case kOpBinary: {
            if (int status = kCompleted; BinaryOfReals(ctx, op, out, status)) return status;
            if (double x = 0; op.pureBinary && PureReal(ctx, op, x)) {
                out = x;
                return kCompleted;
            }
            const ROp& left = op.children[0];
            const ROp& right = op.children[1];
            RValue leftValue;
            RValue rightValue;
            // The left value is read in place only when evaluating the right one has no
            // side effect that could change it.
            const RValue* a = IsPlainValue(right.code) ? PeekPlain(ctx, left) : nullptr;
            if (!a) {
                if (Evaluate(ctx, left, leftValue) != kCompleted) return kFailed;
                a = &leftValue;
            }
            const RValue* b = PeekPlain(ctx, right);
            if (!b) {
                if (Evaluate(ctx, right, rightValue) != kCompleted) return kFailed;
                b = &rightValue;
            }
            if (const char* error = ApplyBinary(op.op, *a, *b, out)) return Fail(ctx, right.pos, error);
            return kCompleted;
        }
        case kOpUnary: {
            const ROp& operand = op.children[0];
            RValue a;
            if (EvaluateExpression(ctx, operand, a) != kCompleted) return kFailed;
            if (const char* error = ApplyUnary(op.op, a, out)) return Fail(ctx, operand.pos, error);
            return kCompleted;
        }
        case kOpCallBuiltin:
        case kOpCallScript:
        case kOpCallExtension:
            return Call(ctx, op, out);
        default:
            return Fail(ctx, op.pos, "(Sub-)expression expected.");
    }
}

int ExecuteStatement(RContext& ctx, const ROp& op, RValue& result) {
    switch (op.code) {
        case kOpBlock:
            return Block(ctx, op, result);
        case kOpAssign:
            return Assign(ctx, op);
        case kOpAssignLocal:
        case kOpAssignSelf:
            return AssignDirect(ctx, op);
        case kOpCallBuiltin:
        case kOpCallScript:
        case kOpCallExtension:
            return Call(ctx, op, result);
        case kOpIf:
            return If(ctx, op, result);
        case kOpWhile:
            return While(ctx, op, result);
        case kOpDo:
            return DoUntil(ctx, op, result);
        case kOpFor:
            return For(ctx, op, result);
        case kOpRepeat:
            return Repeat(ctx, op, result);
        case kOpExit:
            return kExitCode;
        case kOpReturn:
            return Return(ctx, op, result);
        case kOpBreak:
            return kBreakLoop;
        case kOpContinue:
            return kContinueLoop;
        case kOpWith:
            return With(ctx, op, result);
        case kOpSwitch:
            return Switch(ctx, op, result);
        case kOpCase:
            return Fail(ctx, op.pos, "Case statement only allowed inside switch statement.");
        case kOpDefault:
            return Fail(ctx, op.pos, "Default statement only allowed inside switch statement.");
        case kOpVar:
            return kCompleted;
        case kOpGlobalVar:
            for (int k = 0; k < op.count; ++k) MarkGlobal(op.children[k].op);
            return kCompleted;
        default:
            return Fail(ctx, op.pos, "Statement expected.");
    }
}

namespace {
// ExecuteCode's body, inlined into script calls, which are the most frequent executions.
[[gnu::always_inline]] inline bool Run(CInstance* self, CInstance* other, const CCode& code, RValue& result) {
    ClearErrorFlag();
    if (!code.compiled) [[unlikely]] {
        RecordError(code, 1, "Internal Error: Executing non-compiled code.");
        return false;
    }
    if (code.kind == CCode::kConstant) {
        result = code.constant;
        return true;
    }
    if (!self || !other) [[unlikely]] {
        RecordError(code, 1, "Internal Error: Executing code for nil instance.");
        return false;
    }
    const char marker = 0;
    const auto here = reinterpret_cast<uintptr_t>(&marker);
    if (nesting == 0) {
        stackBase = here;
        if (stackBudget == 0) stackBudget = StackBudget();
    } else if (stackBase > here && stackBase - here > stackBudget) [[unlikely]] {
        RecordError(code, 1, "Recursion too deep.");
        return false;
    }
    LocalSlots slots(code.localIds.size());
    RContext ctx{self, other, &code, slots.data(), nullptr};
    const ROp& root = code.ops[0];
    ++nesting;
    int completion = kCompleted;
    if (code.kind == CCode::kExpression) {
        completion = EvaluateExpression(ctx, root, result);
    } else if (root.code == kOpBlock) {
        completion = Block(ctx, root, result);
    } else if (root.code != kOpEmptyProgram) {
        completion = Fail(ctx, root.pos, "This is not a program.");
    }
    --nesting;
    return completion != kFailed;
}

// Runs a script with `level` as its argument store; the caller's store comes back after.
bool RunScript(const RScript& script, CInstance* self, CInstance* other, RValue& result, ArgumentLevel& level) {
    ArgumentFrames& frames = Frames();
    ArgumentLevel* const caller = frames.current;
    frames.current = &level;
    result = 0.0;
    const bool ok = Run(self, other, *script.code, result);
    if (!ok) [[unlikely]] {
        result = RValue("ERROR");
        Errors().text = "In script " + script.name + ":\r" + Errors().text;
    }
    frames.current = caller;
    return ok;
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
    ArgumentSlice slice(argc);
    for (int i = 0; i < argc; ++i) slice.data()[i] = args[i];
    return RunScript(*script, self, other, result, slice.level());
}

}  // namespace quillon
