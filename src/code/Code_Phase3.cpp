/*
 * Builds the syntax tree from resolved tokens by recursive descent. Each grammar routine takes the
 * index of its first token and a node to fill, and returns the index after the last token it used.
 * Errors travel through the global error flag instead of the return value, so callers test
 * Failed() before they trust the returned index. Binary operators are handled by one routine that
 * climbs the precedence levels, and a shared depth counter limits nesting and long operator
 * chains. The two entry points clear the flag and then run a fresh parser over the whole token
 * list.
 */
#include "code/Code_Phase3.h"

#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "code/Code_Phase2.h"
#include "code/Code_Variable.h"
#include "code/Variable_Class.h"
#include "debug/Code_Error.h"

namespace quillon {

namespace {

// Binary precedence, lowest first; 0 is not a binary operator.
int LevelOf(int32_t kind) {
    switch (kind) {
        // The three logical operators share one level, so they group strictly left to right: a or
        // b and c is read as (a or b) and c.
        case kTokAnd: case kTokOr: case kTokXor: return 1;
        case kTokLess: case kTokLessEqual: case kTokEqual: case kTokNotEqual:
        // Inside an expression kTokAssign is a comparison; only Assignment treats it as storing a
        // value.
        case kTokGreaterEqual: case kTokGreater: case kTokAssign: return 2;
        case kTokBitOr: case kTokBitAnd: case kTokBitXor: return 3;
        case kTokShiftLeft: case kTokShiftRight: return 4;
        case kTokPlus: case kTokMinus: return 5;
        case kTokTimes: case kTokDivide: case kTokDiv: case kTokMod: return 6;
        default: return 0;
    }
}

constexpr int kHighestLevel = 6;

// Every later phase walks the tree recursively; deeper code is refused with an error
// rather than overflowing the native stack.
constexpr int kMaxDepth = 1000;

bool IsAssignOperator(int32_t kind) {
    // Two ranges are needed because kinds 106 to 113, between them, are punctuation such as
    // brackets and commas.
    return (kind >= kTokAssign && kind <= kTokDivAssign) ||
           (kind >= kTokOrAssign && kind <= kTokXorAssign);
}

// Sets the access kind as well, so a literal is marked for direct reading without help from the
// tree pass.
RToken Constant(const RValue& value, int32_t pos) {
    RToken node;
    node.kind = kNodeConstant;
    node.access = kAccessConstant;
    node.value = value;
    node.pos = pos;
    return node;
}

class Parser {
public:
    Parser(const CCode& code, const std::vector<RToken2>& tokens) : code_(code), t_(tokens) {}

    // program := ( block | statement* ) end
    bool Program(RToken& root) {
        if (Kind(0) == kTokEnd) {
            root.kind = kNodeEmptyProgram;
            return true;
        }
        // Code that does not open with a brace is a bare statement list, gathered under a block
        // node made for it.
        if (Kind(0) != kTokBlockOpen) {
            root.kind = kNodeBlock;
            root.pos = Pos(0);
            size_t i = 0;
            while (!Failed() && Kind(i) != kTokEnd) i = Statement(i, Add(root));
            return !Failed();
        }
        // Code that opens with a brace must be that one block, plus any semicolons after it. So "{
        // } x = 1" is refused, while "x = 1 { }" takes the path above and parses.
        const size_t i = Statement(0, root);
        if (!Failed() && Kind(i) != kTokEnd) Error(i, "Program ends before end of the code.");
        return !Failed();
    }

    // expression-code := [ expression ]
    bool ExpressionCode(RToken& root) {
        if (Kind(0) == kTokEnd) {
            // An empty expression counts as the constant 0, not as an error.
            root = Constant(RValue(0.0), Pos(0));
            return true;
        }
        Expression(0, root);
        return !Failed();
    }

private:
    bool Failed() const { return ErrorFlag(); }
    // Any index past the end reads the last token, which is the end token, so look-ahead such as
    // Kind(i + 1) needs no bounds check. The list must hold at least one token, or size() - 1
    // would wrap around.
    const RToken2& At(size_t i) const { return t_[i < t_.size() ? i : t_.size() - 1]; }
    int32_t Kind(size_t i) const { return At(i).kind; }
    int32_t Pos(size_t i) const { return At(i).pos; }
    void Error(size_t i, const char* message) { RecordError(code_, Pos(i), message); }
    // The reference points into the parent's vector and is valid only until the next Add on the
    // same parent. Routines therefore finish one child before they add its sibling.
    static RToken& Add(RToken& parent) { return parent.children.emplace_back(); }

    // Counts one level of tree depth for as long as it lives.
    class Level {
    public:
        // Going too deep only records an error, so the code that creates a Level must test
        // Failed() right after. The destructor takes the count back in either case, which keeps it
        // balanced on early returns.
        Level(Parser& parser, size_t i) : parser_(parser) {
            if (++parser_.depth_ > kMaxDepth) parser_.Error(i, "Code nested too deeply.");
        }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;
        ~Level() { --parser_.depth_; }

    private:
        Parser& parser_;
    };

    // statement := one of the forms below, then any number of ';'
    size_t Statement(size_t i, RToken& node) {
        const Level level(*this, i);
        if (Failed()) return i;
        // The semicolons after a statement are consumed here and not by each form. That is why "if
        // a b = 1; else c = 2" still finds its else.
        i = StatementBody(i, node);
        while (!Failed() && Kind(i) == kTokSemicolon) ++i;
        return i;
    }

    size_t StatementBody(size_t i, RToken& node) {
        const int32_t kind = Kind(i);
        switch (kind) {
            case kTokEnd:
                Error(i, "Unexpected end of code reached.");
                return i;
            case kTokFunction:
                // A call used as a statement ends at its closing parenthesis; its result cannot be
                // continued with a dot or an operator.
                return Call(i, node);
            case kTokBlockOpen:
                return Block(i, node);
            case kTokIf:
                return If(i, node);
            case kTokWhile:
            case kTokWith:
                return WhileOrWith(i, node);
            case kTokDo:
                return DoUntil(i, node);
            case kTokFor:
                return For(i, node);
            case kTokRepeat:
            case kTokReturn:
                return KeywordExpression(i, node, kind == kTokRepeat);
            case kTokExit:
            case kTokBreak:
            case kTokContinue:
                // The kind can be copied as it is because these node kinds have the same numbers
                // as their keyword tokens.
                node.kind = kind;
                node.pos = Pos(i);
                return i + 1;
            case kTokSwitch:
                return Switch(i, node);
            case kTokCase:
                return Case(i, node);
            case kTokDefault:
                node.kind = kNodeDefault;
                node.pos = Pos(i);
                if (Kind(i + 1) != kTokColon) {
                    Error(i + 1, "Symbol : expected.");
                    return i + 1;
                }
                return i + 2;
            case kTokVar:
            case kTokGlobalVar:
                return Declaration(i, node);
            case kTokSemicolon:
                // Reached only when a statement begins with a semicolon, as in an empty loop body;
                // semicolons after a statement are skipped by Statement.
                node.kind = kNodeEmpty;
                node.pos = Pos(i);
                return i + 1;
            default:
                return Assignment(i, node);
        }
    }

    // block := '{' statement* '}'
    size_t Block(size_t i, RToken& node) {
        node.kind = kNodeBlock;
        node.pos = Pos(i);
        ++i;
        while (!Failed() && Kind(i) != kTokBlockClose) {
            // Tested before Statement is called, so the message names the missing brace; Statement
            // would report a general unexpected end.
            if (Kind(i) == kTokEnd) {
                Error(i, "Symbol } expected.");
                return i;
            }
            i = Statement(i, Add(node));
        }
        return i + 1;
    }

    // if := 'if' expression ['then'] statement ['else' statement]
    size_t If(size_t i, RToken& node) {
        node.kind = kNodeIf;
        // The position is that of the condition's first token, not of the keyword. The other
        // keyword forms that take an operand do the same.
        node.pos = Pos(i + 1);
        i = Expression(i + 1, Add(node));
        if (Failed()) return i;
        if (Kind(i) == kTokThen) ++i;
        i = Statement(i, Add(node));
        // An else goes to the nearest open if, since the inner call sees it first. The node has
        // two children without an else and three with one.
        if (Failed() || Kind(i) != kTokElse) return i;
        return Statement(i + 1, Add(node));
    }

    // while := 'while' expression ['do'] statement
    // with  := 'with' expression ['do'] statement
    size_t WhileOrWith(size_t i, RToken& node) {
        node.kind = Kind(i);
        node.pos = Pos(i + 1);
        i = Expression(i + 1, Add(node));
        if (Failed()) return i;
        // A do here is taken as the optional keyword of the loop. A do-until loop as the body
        // therefore needs braces or a second do.
        if (Kind(i) == kTokDo) ++i;
        return Statement(i, Add(node));
    }

    // do := 'do' statement 'until' expression
    size_t DoUntil(size_t i, RToken& node) {
        node.kind = kNodeDo;
        node.pos = Pos(i + 1);
        // The body is a single statement, so several need braces; semicolons before until are
        // already consumed.
        i = Statement(i + 1, Add(node));
        if (Failed()) return i;
        if (Kind(i) != kTokUntil) {
            Error(i, "Keyword until expected.");
            return i;
        }
        return Expression(i + 1, Add(node));
    }

    // for := 'for' '(' statement [';'] expression [';'] statement ')' statement
    size_t For(size_t i, RToken& node) {
        node.kind = kNodeFor;
        node.pos = Pos(i + 1);
        if (Kind(i + 1) != kTokOpen) {
            Error(i + 1, "Symbol ( expected.");
            return i + 1;
        }
        // The children are, in order, the start statement, condition, step and body. None of the
        // parts in parentheses can be left out entirely: in "for (;;)" the first statement takes
        // both semicolons and the condition then fails on the closing parenthesis.
        i = Statement(i + 2, Add(node));
        if (Failed()) return i;
        if (Kind(i) == kTokSemicolon) ++i;
        i = Expression(i, Add(node));
        if (Failed()) return i;
        // Expression leaves the semicolon after the condition in place, so it has to be skipped
        // here; otherwise the step would be parsed as an empty statement.
        if (Kind(i) == kTokSemicolon) ++i;
        i = Statement(i, Add(node));
        if (Failed()) return i;
        if (Kind(i) != kTokClose) {
            Error(i, "Symbol ) expected.");
            return i;
        }
        return Statement(i + 1, Add(node));
    }

    // repeat := 'repeat' expression statement
    // return := 'return' expression
    size_t KeywordExpression(size_t i, RToken& node, bool withBody) {
        node.kind = Kind(i);
        node.pos = Pos(i + 1);
        // The expression is required for return too: "return;" fails on the semicolon as an
        // unexpected symbol.
        i = Expression(i + 1, Add(node));
        if (Failed() || !withBody) return i;
        return Statement(i, Add(node));
    }

    // switch := 'switch' expression '{' statement* '}'
    size_t Switch(size_t i, RToken& node) {
        node.kind = kNodeSwitch;
        node.pos = Pos(i + 1);
        // Child 0 is the value to compare. The labels and the statements between them follow as
        // flat siblings in source order, so a label does not own the statements after it.
        i = Expression(i + 1, Add(node));
        if (Failed()) return i;
        if (Kind(i) != kTokBlockOpen) {
            Error(i, "Symbol { expected.");
            return i;
        }
        ++i;
        while (!Failed() && Kind(i) != kTokBlockClose) {
            if (Kind(i) == kTokEnd) {
                Error(i, "Symbol } expected.");
                return i;
            }
            i = Statement(i, Add(node));
        }
        return i + 1;
    }

    // case := 'case' expression ':'
    size_t Case(size_t i, RToken& node) {
        node.kind = kNodeCase;
        node.pos = Pos(i + 1);
        i = Expression(i + 1, Add(node));
        if (Failed()) return i;
        // The colon has no binary level, so the label's expression stops in front of it by itself.
        if (Kind(i) != kTokColon) {
            Error(i, "Symbol : expected.");
            return i;
        }
        return i + 1;
    }

    // declaration := ('var' | 'globalvar') { variable [','] }
    size_t Declaration(size_t i, RToken& node) {
        node.kind = Kind(i);
        node.pos = Pos(i + 1);
        ++i;
        // Commas are optional, so "var a b, c" declares three names. A declaration takes no
        // initial value, and without a semicolon it swallows a name on the next line: "var a"
        // followed by "b = 1" declares b and then fails on the equals sign.
        while (Kind(i) == kTokVariable) {
            if (At(i).index < kFirstUserVariable) {
                Error(i, "Cannot redeclare a builtin variable.");
                return i;
            }
            RToken& entry = Add(node);
            // Each entry is a dummy constant that carries the variable id in op, where the tree
            // pass looks for it.
            entry = Constant(RValue(0.0), Pos(i));
            entry.op = At(i).index;
            ++i;
            if (Kind(i) == kTokComma) ++i;
        }
        return i;
    }

    // assignment := postfix assign-operator expression
    size_t Assignment(size_t i, RToken& node) {
        node.kind = kNodeAssign;
        node.pos = Pos(i);
        RToken& target = Add(node);
        // The target is parsed with Postfix because Expression would take the equals sign as a
        // comparison and leave no assignment operator to find.
        i = Postfix(i, target);
        if (Failed()) return i;
        // Checked on the finished node, so targets such as a call, a literal or a sum are refused,
        // while a.b[2] passes because its outermost node is a variable.
        if (target.kind != kNodeVariable) {
            Error(i, "Variable name expected.");
            return i;
        }
        if (!IsAssignOperator(Kind(i))) {
            Error(i, "Assignment operator expected.");
            return i;
        }
        node.op = Kind(i);
        // The right side is a full expression, where the equals sign compares: "a = b = c" stores
        // the result of comparing b with c in a.
        return Expression(i + 1, Add(node));
    }

    // expression := binary(1); binary(n) := binary(n+1) { op(n) binary(n+1) }
    size_t Expression(size_t i, RToken& node) { return Binary(1, i, node); }

    size_t Binary(int level, size_t i, RToken& node) {
        // Operands come from the next higher level, so tighter operators are grouped first. In "1
        // + 2 * 3" level 5 reads 1, sees the plus and asks level 6 for its right side, which
        // returns 2 * 3 as one node.
        i = level == kHighestLevel ? Postfix(i, node) : Binary(level + 1, i, node);
        // A left-deep chain of operators is as deep as it is long.
        int chain = 0;
        while (!Failed() && LevelOf(Kind(i)) == level) {
            ++chain;
            // Each operator puts another node on top of the left operand, but the Level of that
            // operand has already ended. The depth is therefore raised by hand and given back
            // after the loop.
            if (++depth_ > kMaxDepth) {
                Error(i, "Code nested too deeply.");
                return i;
            }
            // The tree so far becomes the left child, which makes operators of one level group to
            // the left: "8 - 3 - 2" is (8 - 3) - 2. The node is reset because a move leaves its
            // plain fields, such as op, with their old values.
            RToken left = std::move(node);
            node = RToken();
            node.kind = kNodeBinary;
            node.op = Kind(i);
            node.pos = left.pos;
            node.children.push_back(std::move(left));
            RToken& right = Add(node);
            i = level == kHighestLevel ? Postfix(i + 1, right) : Binary(level + 1, i + 1, right);
        }
        depth_ -= chain;
        return i;
    }

    // postfix := primary { '.' variable }
    size_t Postfix(size_t i, RToken& node) {
        i = Primary(i, node);
        while (!Failed() && Kind(i) == kTokDot) {
            // Only a token resolved as a variable may follow the dot. A field whose name is also a
            // resource or constant has become a constant by now and is refused.
            if (Kind(i + 1) != kTokVariable) {
                Error(i + 1, "Variable name expected.");
                return i + 1;
            }
            // What was read so far becomes the scope of the next name, so in a.b.c the scope of c
            // is the node for b, whose scope is a.
            RToken scope = std::move(node);
            node = RToken();
            i = Variable(i + 1, node, std::move(scope));
        }
        return i;
    }

    // primary := '(' expression ')' | unary-op postfix | constant | call | variable
    size_t Primary(size_t i, RToken& node) {
        // Parentheses, unary operators, arguments and array indices all come back through here, so
        // this one Level counts their nesting.
        const Level level(*this, i);
        if (Failed()) return i;
        switch (Kind(i)) {
            case kTokOpen:
                // Parentheses add no node of their own; the inner expression fills the caller's
                // node directly.
                i = Expression(i + 1, node);
                if (Failed()) return i;
                if (Kind(i) != kTokClose) {
                    Error(i, "Symbol ) expected.");
                    return i;
                }
                return i + 1;
            case kTokNot:
            case kTokMinus:
            case kTokPlus:
            case kTokBitNot:
                node.kind = kNodeUnary;
                node.op = Kind(i);
                node.pos = Pos(i);
                // The operand is a postfix, so a unary operator binds tighter than any binary one
                // but looser than the dot: "-a.b * c" is (-(a.b)) * c.
                return Postfix(i + 1, Add(node));
            case kTokConstant:
                node = Constant(At(i).value, Pos(i));
                return i + 1;
            case kTokFunction:
                return Call(i, node);
            case kTokVariable:
                // A name without a dot still gets a scope child, marked unspecified, so child 0 of
                // a variable node is the scope in both cases.
                return Variable(i, node, Constant(RValue(kScopeUnspecified), Pos(i)));
            default:
                Error(i, "Unexpected symbol in expression.");
                return i;
        }
    }

    // call := function '(' [ expression { ',' expression } [','] ] ')'
    size_t Call(size_t i, RToken& node) {
        node.kind = kNodeCall;
        node.op = At(i).index;
        node.pos = Pos(i);
        if (Kind(i + 1) != kTokOpen) {
            Error(i + 1, "Symbol ( expected.");
            return i + 1;
        }
        i += 2;
        for (;;) {
            // Tested at the start of each round, which allows both an empty list and a comma
            // before the closing parenthesis: "f(1,)" has one argument.
            if (Kind(i) == kTokClose) break;
            if (Kind(i) == kTokEnd) {
                Error(i, "Symbol ) expected.");
                return i;
            }
            i = Expression(i, Add(node));
            if (Failed()) return i;
            if (Kind(i) == kTokComma) {
                ++i;
            } else if (Kind(i) != kTokClose) {
                Error(i, Kind(i) == kTokEnd ? "Symbol ) expected." : "Symbol , or ) expected.");
                return i;
            }
        }
        // A negative declared count means the function takes a varying number of arguments; then
        // only the limit kMaxArguments applies.
        const int declared = FunctionArgCount(node.op);
        if (node.count() > kMaxArguments || (declared >= 0 && declared != node.count())) {
            Error(i, "Wrong number of arguments to function or script.");
            return i;
        }
        return i + 1;
    }

    // variable := name [ '[' [ expression { ',' expression } [','] ] ']' ]
    size_t Variable(size_t i, RToken& node, RToken scope) {
        node.kind = kNodeVariable;
        node.op = At(i).index;
        node.pos = Pos(i);
        node.children.push_back(std::move(scope));
        ++i;
        if (Kind(i) != kTokBracketOpen) return i;
        ++i;
        for (;;) {
            // Empty brackets are accepted and add no child, so "a[]" gives the same node as "a".
            if (Kind(i) == kTokBracketClose) return i + 1;
            if (Kind(i) == kTokEnd) {
                Error(i, "Symbol ] expected.");
                return i;
            }
            // Child 0 is the scope, so a count of 3 means that two indices are already present and
            // another would follow.
            if (node.count() == 3) {
                Error(i, "Only 1- and 2-dimensional arrays are supported.");
                return i;
            }
            i = Expression(i, Add(node));
            if (Failed()) return i;
            if (Kind(i) == kTokComma) {
                ++i;
            } else if (Kind(i) != kTokBracketClose) {
                Error(i, Kind(i) == kTokEnd ? "Symbol ] expected." : "Symbol , or ] expected.");
                return i;
            }
        }
    }

    const CCode& code_;
    // Held by reference: the caller's token list must outlive the parser and stay unchanged while
    // it runs.
    const std::vector<RToken2>& t_;
    // Current tree depth, raised by Level objects and by operator chains in Binary.
    int depth_ = 0;
};

}  // namespace

bool ParseProgram(const CCode& code, const std::vector<RToken2>& tokens, RToken& root) {
    // The flag has to be cleared first: an error left from earlier code would make the first
    // Statement return at once.
    ClearErrorFlag();
    return Parser(code, tokens).Program(root);
}

bool ParseExpression(const CCode& code, const std::vector<RToken2>& tokens, RToken& root) {
    ClearErrorFlag();
    return Parser(code, tokens).ExpressionCode(root);
}

}  // namespace quillon
