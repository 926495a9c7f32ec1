// CCode: one piece of script code (a program or an expression), compiled once by the
// four phases (lexer, resolution, parser, tree pass), lowered into a flat array of
// operations and then run by the interpreter any number of times. The source is kept scrambled in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "code/Code_Lower.h"
#include "code/Code_Phase3.h"
#include "code/RValue.h"

namespace quillon {

class CCode {
public:
    enum Kind : int32_t { kProgram = 1, kExpression = 2, kConstant = 3 };

    // CreateCode: the text is stored scrambled; nothing is compiled yet.
    CCode(std::string_view text, bool isExpression);
    CCode(const CCode&) = delete;
    CCode& operator=(const CCode&) = delete;
    virtual ~CCode() = default;

    // The plain source text.
    std::string Source() const;

    int32_t kind;
    bool compiled = false;
    std::string source;  // scrambled
    std::unique_ptr<RToken> root;
    std::vector<ROp> ops;  // the tree laid out for the interpreter, root first
    RValue constant;  // the value of a kConstant code
    // The variable id of each local slot: `var` locals and `local.` names, numbered by
    // the tree pass so that the interpreter reaches them without a search.
    std::vector<int32_t> localIds;
};

// Records the message located in the code's source unless an error is already recorded.
void RecordError(const CCode& code, int pos, std::string_view message);

// Runs the four phases. On failure the first error is recorded (Code_Error) and the
// code stays uncompiled; compiling twice records an internal error.
bool Compile(CCode& code);

// The byte permutation used to keep sources unreadable in memory, and its inverse.
std::string ScrambleSource(std::string_view text);
std::string UnscrambleSource(std::string_view text);

}  // namespace quillon
