#include "code/Code_Lower.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "code/Code_Operator.h"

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

OperandKind KindOf(const RToken& operand) {
    switch (operand.access) {
        case kAccessLocal: return kOperandLocal;
        case kAccessConstant: return kOperandConstant;
        case kAccessArgument: return kOperandArgument;
        default: return kOperandGeneral;
    }
}

// The operand kinds of an assignment's target and value, or of a binary operation's.
void Operands(const RToken& left, const RToken& right, ROp& op) {
    const OperandKind leftKind = KindOf(left);
    const OperandKind rightKind = KindOf(right);
    if (leftKind == kOperandGeneral || rightKind == kOperandGeneral) return;
    op.leftKind = leftKind;
    op.rightKind = rightKind;
    op.left = left.slot;
    op.right = right.slot;
}

bool IsRealConstant(const RToken& node) { return node.access == kAccessConstant && node.value.isReal(); }

// for (...; v < limit; v += constant): v a `var` local, the limit a real constant or a local.
bool IsCounted(const RToken& node) {
    const RToken& condition = node.children[1];
    const RToken& step = node.children[2];
    if (condition.kind != kNodeBinary || !IsComparison(condition.op)) return false;
    const RToken& counter = condition.children[0];
    const RToken& limit = condition.children[1];
    if (counter.access != kAccessLocal || !(IsRealConstant(limit) || limit.access == kAccessLocal)) return false;
    return step.kind == kNodeAssign && (step.op == kTokAddAssign || step.op == kTokSubAssign) &&
           step.children[0].access == kAccessLocal && step.children[0].slot == counter.slot &&
           IsRealConstant(step.children[1]);
}

// The case table of a switch node, or null when a label before the default is not a
// whole-number real constant or the labels lie too far apart for a table.
std::unique_ptr<const RCaseTable> CaseTable(const RToken& node) {
    constexpr double kLargest = 1e9;
    constexpr int64_t kMostEntries = 1024;
    auto table = std::make_unique<RCaseTable>();
    table->otherwise = node.count();
    std::vector<std::pair<int64_t, int32_t>> labels;  // label, child
    for (int32_t i = 1; i < node.count(); ++i) {
        const RToken& child = node.children[static_cast<size_t>(i)];
        if (child.kind == kNodeDefault) {
            table->otherwise = i;
            break;
        }
        if (child.kind != kNodeCase) continue;
        const RToken& label = child.children[0];
        if (!IsRealConstant(label)) return nullptr;
        const double value = label.value.real();
        if (value != std::trunc(value) || std::fabs(value) > kLargest) return nullptr;
        labels.emplace_back(static_cast<int64_t>(value), i);
    }
    if (labels.empty()) return nullptr;
    const auto [lowest, highest] = std::minmax_element(labels.begin(), labels.end());
    if (highest->first - lowest->first >= kMostEntries) return nullptr;
    table->lowest = lowest->first;
    table->starts.assign(static_cast<size_t>(highest->first - lowest->first + 1), table->otherwise);
    // The earliest case of a label wins, as in the search.
    for (auto it = labels.rbegin(); it != labels.rend(); ++it) {
        table->starts[static_cast<size_t>(it->first - table->lowest)] = it->second;
    }
    return table;
}

bool IsPure(const RToken& node);

// A variable read without side effects: a plain one or an element of a local at plain
// indices.
bool IsPureVariable(const RToken& node) {
    return node.access != kAccessGeneral ||
           (node.kind == kNodeVariable && node.slot >= 0 && node.count() > 1 &&
            std::all_of(node.children.begin() + 1, node.children.end(),
                        [](const RToken& index) { return index.access != kAccessGeneral; }));
}

bool IsPureBinary(const RToken& node) {
    return node.kind == kNodeBinary && IsPure(node.children[0]) && IsPure(node.children[1]);
}

bool IsPure(const RToken& node) { return IsPureBinary(node) || IsPureVariable(node); }

// A nested block of one statement runs as that statement, one dispatch fewer: the body
// of most loops. A lone case or default label stays in its block, where it is an error
// rather than a label of an enclosing switch.
const RToken& Unwrapped(const RToken& node) {
    const RToken* statement = &node;
    while (statement->kind == kNodeBlock && statement->count() == 1 &&
           statement->children[0].kind != kNodeCase && statement->children[0].kind != kNodeDefault) {
        statement = &statement->children[0];
    }
    return *statement;
}

// Fills ops[at] from the node and places its children after everything laid out so
// far; `firsts` receives the index of each operation's first child.
void Place(const RToken& node, size_t at, std::vector<ROp>& ops, std::vector<size_t>& firsts) {
    const size_t first = ops.size();
    ops.resize(first + node.children.size());
    firsts.resize(ops.size());
    firsts[at] = first;
    ROp& op = ops[at];
    op.code = CodeOf(node);
    op.kind = node.kind;
    op.op = node.op;
    op.scope = node.scope;
    op.slot = node.slot;
    op.count = node.count();
    op.pos = node.pos;
    op.value = node.value;
    op.counted = node.kind == kNodeFor && IsCounted(node);
    if (op.code == kOpCallBuiltin) op.handler = BuiltinFunctions()[static_cast<size_t>(node.op)].handler;
    op.localElement = node.access == kAccessGeneral && IsPureVariable(node);
    op.pureBinary = IsPureBinary(node);
    if (node.kind == kNodeSwitch) op.cases = CaseTable(node);
    const bool counter = node.kind == kNodeAssign && (node.op == kTokAddAssign || node.op == kTokSubAssign);
    if (node.kind == kNodeBinary || counter) {
        Operands(node.children[0], node.children[1], op);
    } else if (op.localElement && node.count() == 3) {
        // The operand kinds of an element at two indices are those of its indices.
        Operands(node.children[1], node.children[2], op);
    }
    for (size_t k = 0; k < node.children.size(); ++k) Place(Unwrapped(node.children[k]), first + k, ops, firsts);
}
}  // namespace

void Lower(const RToken& root, std::vector<ROp>& ops) {
    ops.clear();
    ops.emplace_back();
    std::vector<size_t> firsts(1);
    Place(root, 0, ops, firsts);
    for (size_t i = 0; i < ops.size(); ++i) ops[i].children = ops.data() + firsts[i];
}

}  // namespace quillon
