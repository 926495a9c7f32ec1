// Lowering: the last compile step. The checked tree stays the front end; the
// interpreter runs a flat copy of it, laid out once here. Every node becomes one ROp (a
// nested block of one statement becomes that statement), the children of a node lie
// next to each other (child k of `op` is op.children[k]), and each operation carries a
// code already specialised by what the tree pass learnt (a numbered local, a constant,
// a variable of self, a script call...), so that the interpreter picks what to do with
// one switch per node.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "code/Code_Function.h"
#include "code/Code_Phase3.h"
#include "code/RValue.h"

namespace quillon {

enum OpCode : uint16_t {
    // Expressions; the first five are plain values, read in place without side effects.
    kOpConstant,        // value
    kOpLocal,           // a `var` local without index: the execution's slot `slot`
    kOpSelf,            // a user variable of self (unless the name is marked global)
    kOpArgument,        // argument0 ... argument15: entry `slot` of the argument store
    kOpBuiltin,         // a built-in variable of self: its getter
    kOpVariable,        // any other variable: scope child, then up to two index children
    kOpUnary,
    kOpBinary,
    kOpCallBuiltin,     // a call, by the range of its function id
    kOpCallScript,
    kOpCallExtension,
    // Statements (a call is a statement too).
    kOpBlock,
    kOpAssign,          // general target: scope and indices resolved at run time
    kOpAssignLocal,     // target kOpLocal
    kOpAssignSelf,      // target kOpSelf
    kOpIf,
    kOpWhile,
    kOpDo,
    kOpFor,
    kOpRepeat,
    kOpExit,
    kOpReturn,
    kOpBreak,
    kOpContinue,
    kOpWith,
    kOpSwitch,
    kOpCase,
    kOpDefault,
    kOpVar,
    kOpGlobalVar,
    kOpEmptyProgram,
    kOpInvalid,         // neither a statement nor an expression
};

inline bool IsPlainValue(uint16_t code) { return code <= kOpBuiltin; }
inline bool IsCall(uint16_t code) { return code >= kOpCallBuiltin && code <= kOpCallExtension; }

// How the interpreter reads an operand of a binary operation, or the target and value
// of a `+=` or `-=` assignment, without running the operand's operation: the loop
// counters, sums and tests on `var` locals, constants and arguments.
enum OperandKind : uint8_t {
    kOperandGeneral,   // run the operand's operation
    kOperandLocal,     // local slot
    kOperandConstant,  // the operand's value
    kOperandArgument,  // entry of the argument store
};

// The search of a switch whose labels before any default are all whole-number real
// constants close together, done once when lowering: for a real value, the child where
// the search ends.
struct RCaseTable {
    int64_t lowest = 0;           // the label of starts[0]
    std::vector<int32_t> starts;  // for each whole value from `lowest` on: its first case
    int32_t otherwise = 0;        // for any other real: the default, or the child count

    int32_t Start(double value) const {
        if (!(value >= static_cast<double>(lowest)) || value != std::trunc(value)) return otherwise;
        const double offset = value - static_cast<double>(lowest);  // exact: both whole, in range
        if (offset >= static_cast<double>(starts.size())) return otherwise;
        return starts[static_cast<size_t>(offset)];
    }
};

struct ROp {
    OpCode code = kOpInvalid;
    // Both set, or both general (Code_Exec reads the two operands in place then).
    OperandKind leftKind = kOperandGeneral;
    OperandKind rightKind = kOperandGeneral;
    bool localElement = false;  // a variable: an element of local slot `slot` at plain indices
    // A `for` counting a local: the condition compares the local (left operand) with a
    // constant or a local, and the step adds or subtracts a real constant to it.
    bool counted = false;
    // A binary operation on plain values, elements of locals at plain indices or such
    // operations: nothing in it has a side effect, so reading it as reals may give up
    // half-way and leave the whole to the general path.
    bool pureBinary = false;
    int32_t kind = kNodeEmpty;  // the tree node's kind
    int32_t op = 0;             // operator kind, function id or variable id
    int32_t scope = 0;          // a fixed variable's scope
    int32_t slot = -1;          // local slot or argument number, as in the tree
    const ROp* children = nullptr;  // the first child, in the same array
    int32_t count = 0;          // number of children
    int32_t pos = 0;
    int32_t left = -1;          // operand slots (local or argument)
    int32_t right = -1;
    // Where the variable was last found in an instance's list (a lookup hint only).
    mutable int32_t hint = 0;
    RValue value;               // kOpConstant
    BuiltinHandler handler = nullptr;  // kOpCallBuiltin: the function's handler
    std::unique_ptr<const RCaseTable> cases;  // kOpSwitch with constant labels
};

// Lays the tree out into `ops`; the root is ops[0]. The operations point into the
// array, which must not change afterwards.
void Lower(const RToken& root, std::vector<ROp>& ops);

}  // namespace quillon
