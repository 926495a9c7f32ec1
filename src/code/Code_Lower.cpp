#include "code/Code_Lower.h"

#include "code/Code_Function.h"
#include "code/Code_Phase1.h"

namespace quillon {

namespace {
OpCode VariableCode(const RToken& node) {
    switch (node.access) {
        case kAccessLocal: return kOpLocal;
        case kAccessSelf: return kOpSelf;
        case kAccessArgument: return kOpArgument;
        case kAccessBuiltin: return kOpBuiltin;
        default: return kOpVariable;
    }
}

OpCode CodeOf(const RToken& node) {
    switch (node.kind) {
        case kNodeConstant: return kOpConstant;
        case kNodeVariable:
        case kNodeFixedVariable: return VariableCode(node);
        case kNodeUnary: return kOpUnary;
        case kNodeBinary: return kOpBinary;
        case kNodeCall:
            if (node.op >= kExtensionIdBase) return kOpCallExtension;
            return node.op >= kScriptIdBase ? kOpCallScript : kOpCallBuiltin;
        case kNodeBlock: return kOpBlock;
        case kNodeAssign:
            switch (VariableCode(node.children[0])) {
                case kOpLocal: return kOpAssignLocal;
                case kOpSelf: return kOpAssignSelf;
                default: return kOpAssign;
            }
        case kNodeIf: return kOpIf;
        case kNodeWhile: return kOpWhile;
        case kNodeDo: return kOpDo;
        case kNodeFor: return kOpFor;
        case kNodeRepeat: return kOpRepeat;
        case kNodeExit: return kOpExit;
        case kNodeReturn: return kOpReturn;
        case kNodeBreak: return kOpBreak;
        case kNodeContinue: return kOpContinue;
        case kNodeWith: return kOpWith;
        case kNodeSwitch: return kOpSwitch;
        case kNodeCase: return kOpCase;
        case kNodeDefault: return kOpDefault;
        case kNodeVar: return kOpVar;
        case kNodeGlobalVar: return kOpGlobalVar;
        case kNodeEmptyProgram: return kOpEmptyProgram;
        default: return kOpInvalid;
    }
}

// The shape of two operands (an assignment's target and value, or a binary operation's).
void Shape(const RToken& left, const RToken& right, ROp& op) {
    if (left.access != kAccessLocal) return;
    if (right.access == kAccessConstant) {
        op.shape = kShapeLocalConstant;
    } else if (right.access == kAccessLocal) {
        op.shape = kShapeLocalLocal;
        op.right = right.slot;
    } else {
        return;
    }
    op.left = left.slot;
}

// Fills ops[at] from the node and places its children after everything laid out so far.
void Place(const RToken& node, size_t at, std::vector<ROp>& ops) {
    const size_t first = ops.size();
    ops.resize(first + node.children.size());
    ROp& op = ops[at];
    op.code = CodeOf(node);
    op.kind = node.kind;
    op.op = node.op;
    op.scope = node.scope;
    op.slot = node.slot;
    op.first = static_cast<int32_t>(first);
    op.count = node.count();
    op.pos = node.pos;
    op.value = node.value;
    const bool counter = node.kind == kNodeAssign && (node.op == kTokAddAssign || node.op == kTokSubAssign);
    if (node.kind == kNodeBinary || counter) {
        Shape(node.children[0], node.children[1], op);
    }
    for (size_t k = 0; k < node.children.size(); ++k) Place(node.children[k], first + k, ops);
}
}  // namespace

void Lower(const RToken& root, std::vector<ROp>& ops) {
    ops.assign(1, ROp());
    Place(root, 0, ops);
}

}  // namespace quillon
