// Lexer: the first compile phase. Turns the source text of one piece of code into raw
// tokens, each with its kind, its text and the 1-based position of its first
// character. The kind numbers are shared by the parser and the tree nodes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

class CCode;

// Token kinds; later phases test ranges of these numbers.
enum TokenKind : int32_t {
    kTokEnd = -2,
    kTokBad = -1,
    kTokName = 0,
    kTokNumber = 1,
    kTokString = 2,
    kTokConstant = 5,  // resolved names and literals
    kTokFunction = 6,
    kTokVariable = 7,
    kTokBlockOpen = 11,
    kTokBlockClose = 12,
    kTokIf = 13,
    kTokThen = 14,
    kTokElse = 15,
    kTokWhile = 16,
    kTokDo = 17,
    kTokFor = 18,
    kTokUntil = 19,
    kTokRepeat = 20,
    kTokExit = 21,
    kTokBreak = 22,
    kTokContinue = 23,
    kTokWith = 24,
    kTokReturn = 25,
    kTokSwitch = 26,
    kTokCase = 27,
    kTokDefault = 28,
    kTokVar = 29,
    kTokGlobalVar = 30,
    kTokAssign = 101,
    kTokAddAssign = 102,
    kTokSubAssign = 103,
    kTokMulAssign = 104,
    kTokDivAssign = 105,
    kTokOpen = 106,
    kTokClose = 107,
    kTokSemicolon = 108,
    kTokComma = 109,
    kTokBracketOpen = 110,
    kTokBracketClose = 111,
    kTokDot = 112,
    kTokColon = 113,
    kTokOrAssign = 114,
    kTokAndAssign = 115,
    kTokXorAssign = 116,
    kTokAnd = 201,
    kTokOr = 202,
    kTokNot = 203,
    kTokLess = 204,
    kTokLessEqual = 205,
    kTokEqual = 206,
    kTokNotEqual = 207,
    kTokGreaterEqual = 208,
    kTokGreater = 209,
    kTokPlus = 210,
    kTokMinus = 211,
    kTokTimes = 212,
    kTokDivide = 213,
    kTokDiv = 214,
    kTokMod = 215,
    kTokXor = 216,
    kTokBitOr = 217,
    kTokBitAnd = 218,
    kTokBitXor = 219,
    kTokBitNot = 220,
    kTokShiftLeft = 221,
    kTokShiftRight = 222,
};

struct RToken1 {
    int32_t kind = kTokEnd;
    std::string text;
    int32_t pos = 0;
};

using RTokenList1 = std::vector<RToken1>;

// Tokenizes the code's source into `tokens`, ending with one end token. On an invalid
// character records "Unexpected symbol." for the code and returns false.
bool Tokenize(const CCode& code, std::string_view source, RTokenList1& tokens);

// Reads one token from `text` (which carries three spaces of look-ahead) at the
// 1-based `pos` and advances `pos` past it.
RToken1 NextToken(std::string_view text, int32_t& pos);

}  // namespace quillon
