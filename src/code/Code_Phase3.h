// Parser: the third compile phase. A recursive-descent parser, one routine per grammar
// rule, building the tree of RToken nodes that the tree pass simplifies and the
// interpreter runs. Programs are statement lists; expressions are single expressions.
#pragma once

#include <cstdint>
#include <vector>

#include "code/RValue.h"

namespace quillon {

class CCode;
struct RToken2;

// Node kinds (the statement kinds reuse the keyword token numbers).
enum NodeKind : int32_t {
    kNodeEmptyProgram = -2,
    kNodeEmpty = -1,
    kNodeConstant = 5,
    kNodeCall = 6,
    kNodeVariable = 7,
    kNodeFixedVariable = 8,  // constant scope, no index (made by the tree pass)
    kNodeIf = 13,
    kNodeWhile = 16,
    kNodeDo = 17,
    kNodeFor = 18,
    kNodeRepeat = 20,
    kNodeExit = 21,
    kNodeBreak = 22,
    kNodeContinue = 23,
    kNodeWith = 24,
    kNodeReturn = 25,
    kNodeSwitch = 26,
    kNodeCase = 27,
    kNodeDefault = 28,
    kNodeVar = 29,
    kNodeGlobalVar = 30,
    kNodeAssign = 101,
    kNodeBlock = 1000,
    kNodeUnary = 1010,
    kNodeBinary = 1011,
};

struct RToken {
    int32_t kind = kNodeEmpty;
    int32_t op = 0;     // operator kind, function id or variable id
    int32_t scope = 0;  // kNodeFixedVariable: the fixed scope
    RValue value;       // kNodeConstant
    std::vector<RToken> children;
    int32_t pos = 0;
    // Set by the tree pass: the local slot of a local variable, the argument number of
    // argument0 ... argument15, or -1.
    int32_t slot = -1;
    // Set by the tree pass: how the interpreter reaches the value without a search.
    uint8_t access = 0;  // an AccessKind

    int32_t count() const { return static_cast<int32_t>(children.size()); }
};

// How the interpreter reaches a constant or fixed-scope variable (set by the tree pass).
enum AccessKind : uint8_t {
    kAccessGeneral = 0,  // evaluate the node in full
    kAccessConstant,     // node.value
    kAccessLocal,        // fixed local: the execution's slot node.slot
    kAccessSelf,         // fixed self or unspecified user variable: self's list (unless globalvar)
    kAccessBuiltin,      // fixed self or unspecified built-in variable: its getter on self
    kAccessArgument,     // argument0 ... argument15: the argument store's entry node.slot
};

// Both clear the error flag first and record the first error (Code_Error).
bool ParseProgram(const CCode& code, const std::vector<RToken2>& tokens, RToken& root);
bool ParseExpression(const CCode& code, const std::vector<RToken2>& tokens, RToken& root);

}  // namespace quillon
