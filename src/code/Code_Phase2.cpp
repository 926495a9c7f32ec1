/*
 * Turns the raw token list into one of the same length, each token keeping its position, so the
 * parser can work with ids and values instead of text. Resolve takes the tokens in order and stops
 * at the first unknown function. A name is tried as a call, then a resource, then a table
 * constant, and failing those it becomes a variable. The resource lookup goes through a
 * replaceable function pointer, which must be installed before code using other resources is
 * resolved.
 */
#include "code/Code_Phase2.h"

#include "code/Code_Constant.h"
#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "code/Code_Variable.h"
#include "debug/Code_Error.h"

namespace quillon {

namespace {
bool FindScriptName(std::string_view name, double& index) {
    const int script = FindScript(name);
    index = script;
    return script >= 0;
}

// A function-local static is set up on first use, so the finder can be replaced from another
// file's start-up code whatever the initialization order.
ResourceNameFinder& Finder() {
    static ResourceNameFinder finder = FindScriptName;
    return finder;
}
}  // namespace

// A null finder restores the script lookup, so Resolve can call the pointer without a check.
void SetResourceNameFinder(ResourceNameFinder finder) { Finder() = finder ? finder : FindScriptName; }

// Builds the value digit by digit: "$1F" gives 1, then 1 * 16 + 15 = 31; "2.75" gives 2, then adds
// 7 * 0.1 and 5 * 0.01. Decimal characters are not checked, so the text must come from a number
// token.
double NumberValue(std::string_view text) {
    double value = 0.0;
    double scale = 1.0;
    bool hex = false;
    bool fraction = false;
    for (char c : text) {
        if (c == '$') {
            hex = true;
        } else if (hex) {
            int digit = 0;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            value = value * 16 + digit;
        } else if (c == '.') {
            fraction = true;
        } else if (fraction) {
            scale /= 10;
            value += (c - '0') * scale;
        } else {
            value = value * 10 + (c - '0');
        }
    }
    return value;
}

bool Resolve(const CCode& code, const RTokenList1& raw, RTokenList2& resolved) {
    resolved.clear();
    resolved.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        const RToken1& token = raw[i];
        RToken2 out;
        out.pos = token.pos;
        out.kind = token.kind;
        switch (token.kind) {
            case kTokName:
                // Only the following parenthesis makes a name a function, so a name without one
                // may also be a resource, constant or variable. The size test guards the
                // look-ahead on the last token.
                if (i + 1 < raw.size() && raw[i + 1].kind == kTokOpen) {
                    int id = 0;
                    if (!FindFunction(token.text, id)) {
                        RecordError(code, token.pos, "Unknown function or script: " + token.text);
                        return false;
                    }
                    out.kind = kTokFunction;
                    out.index = id;
                } else if (double index = 0; Finder()(token.text, index)) {
                    out.kind = kTokConstant;
                    out.value = index;
                } else if (FindConstant(token.text, out.value)) {
                    out.kind = kTokConstant;
                } else {
                    out.kind = kTokVariable;
                    // An unknown name is no error here: VariableId gives it an id on first sight.
                    out.index = VariableId(token.text);
                }
                break;
            case kTokNumber:
                out.kind = kTokConstant;
                out.value = NumberValue(token.text);
                break;
            case kTokString:
                out.kind = kTokConstant;
                out.value = RValue(token.text);
                break;
            default:
                break;
        }
        resolved.push_back(std::move(out));
    }
    return true;
}

}  // namespace quillon
