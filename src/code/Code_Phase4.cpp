/*
 * Prepares a parsed tree for the interpreter in one walk that changes the nodes in place. Children
 * are handled before their parent and in source order, so a folded operand is ready when its
 * operator is reached and a declaration affects only what follows it. Variable nodes with a
 * constant scope are bound to a local slot or given a faster access kind where one applies, and
 * operators on constants are replaced by their result. The first error sets the global flag, which
 * ends the walk and becomes the return value of TreePass.
 */
#include "code/Code_Phase4.h"

#include <algorithm>

#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "code/Code_Operator.h"
#include "code/Code_Variable.h"
#include "code/Variable_Class.h"
#include "debug/Code_Error.h"

namespace quillon {

namespace {
class TreeWalker {
public:
    TreeWalker(const CCode& code, std::vector<int32_t>& localIds)
        : code_(code), slots_(localIds), argument0_(FindBuiltinVariable("argument0")) {}

    void Walk(RToken& node) {
        // Going bottom-up lets folding cascade: in "2 + 3 * 4" the product becomes 12 first, and
        // the sum then sees two constants and becomes 14.
        for (RToken& child : node.children) {
            Walk(child);
            if (ErrorFlag()) return;
        }
        switch (node.kind) {
            case kNodeVar:
                // Names stay declared for the rest of the walk, not just for their block: after "{
                // var a; }" a later a is still local.
                for (const RToken& entry : node.children) declared_.push_back(entry.op);
                break;
            case kNodeVariable:
                Variable(node);
                break;
            case kNodeUnary: {
                const bool constant = node.children[0].kind == kNodeConstant;
                // Operators are applied only to constant operands; a null error therefore means
                // either success or not tried, and Fold needs the flag to tell them apart.
                const char* error = constant ? ApplyUnary(node.op, node.children[0].value, node.value)
                                             : nullptr;
                Fold(node, error, node.children[0].pos, constant);
                break;
            }
            case kNodeBinary: {
                const bool constant = node.children[0].kind == kNodeConstant &&
                                      node.children[1].kind == kNodeConstant;
                const char* error = constant ? ApplyBinary(node.op, node.children[0].value,
                                                           node.children[1].value, node.value)
                                             : nullptr;
                // Errors are placed at the right operand, which for a division by zero is the
                // divisor.
                Fold(node, error, node.children[1].pos, constant);
                break;
            }
            default:
                break;
        }
    }

private:
    void Variable(RToken& node) {
        RToken& scope = node.children[0];
        // A scope that is still not constant is known only at run time, so the node keeps its
        // general form. Scopes such as (1 + 1) have already been folded here.
        if (scope.kind != kNodeConstant) return;
        if (scope.value.isReal() && scope.value.real() == kScopeUnspecified &&
            std::find(declared_.begin(), declared_.end(), node.op) != declared_.end()) {
            scope.value = static_cast<double>(kScopeLocal);
        }
        // Runs before the test for indices, so array elements of locals get their slot too.
        if (scope.value.isReal() && scope.value.real() == kScopeLocal) node.slot = Slot(node.op);
        // An indexed variable keeps its kind and children, because its index has to be evaluated
        // at run time.
        if (node.count() != 1) return;
        if (scope.value.isString()) {
            RecordError(code_, scope.pos, "Left hand side must be a real value.");
            return;
        }
        node.kind = kNodeFixedVariable;
        node.scope = static_cast<int32_t>(RoundToInt(scope.value.real()));
        if (node.slot >= 0) {
            node.access = kAccessLocal;
        } else if (node.scope == kScopeSelf || node.scope == kScopeUnspecified) {
            node.access = node.op >= kFirstUserVariable ? kAccessSelf : kAccessBuiltin;
            // The arguments are game-wide: any instance scope reads the same store.
            if (argument0_ >= 0 && node.op >= argument0_ && node.op < argument0_ + kMaxArguments) {
                // This replaces the built-in access chosen just above. The slot is the distance
                // from argument0, so argument3 gets 3, which relies on the arguments being
                // registered one after another.
                node.access = kAccessArgument;
                node.slot = node.op - argument0_;
            }
        }
    }

    // Returns the same slot for each use of an id and appends new ids, so the first local gets 0
    // and the next 1. The position in the list is the slot number.
    int32_t Slot(int32_t id) {
        auto found = std::find(slots_.begin(), slots_.end(), id);
        if (found != slots_.end()) return static_cast<int32_t>(found - slots_.begin());
        slots_.push_back(id);
        return static_cast<int32_t>(slots_.size()) - 1;
    }

    // The operator already wrote its result into node.value when `constant` holds.
    void Fold(RToken& node, const char* error, int32_t errorPos, bool constant) {
        if (!constant) return;
        if (error) {
            RecordError(code_, errorPos, error);
            return;
        }
        node.kind = kNodeConstant;
        node.access = kAccessConstant;
        // The operands are dropped only after the result is in node.value; the node keeps its own
        // position for later errors.
        node.children.clear();
    }

    const CCode& code_;
    std::vector<int32_t>& slots_;
    // Ids declared by var so far in the walk; a name used before its declaration is not found here
    // and keeps its unspecified scope.
    std::vector<int32_t> declared_;
    const int argument0_;  // the id of argument0; argument1 ... argument15 follow it
};
}  // namespace

bool TreePass(const CCode& code, RToken& root, std::vector<int32_t>& localIds) {
    // Walk stops as soon as the flag is set, so an old error would cut this pass short.
    ClearErrorFlag();
    localIds.clear();
    TreeWalker(code, localIds).Walk(root);
    return !ErrorFlag();
}

}  // namespace quillon
