/*
 * Splits script text into tokens, each carrying a kind, its text and the 1-based position where it
 * starts. Tokenize calls NextToken repeatedly with one shared position, which every call moves
 * past the token it returns. It stops at the end token, which closes a successful list, or at the
 * first unknown symbol, which it records as an error.
 */
#include "code/Code_Phase1.h"

#include <array>
#include <utility>

#include "code/Code_Main.h"
#include "debug/Code_Error.h"

namespace quillon {

namespace {
// Plain ASCII ranges, independent of the locale; a byte above 127 cannot start a name and ends up
// as a bad token outside strings and comments.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Word and symbol spellings of one operator share a kind, as `and` does with `&&` and `begin` with
// `{`, so the kind alone does not tell them apart.
constexpr std::array<std::pair<std::string_view, int32_t>, 26> kKeywords{{
    {"begin", kTokBlockOpen}, {"end", kTokBlockClose}, {"if", kTokIf}, {"then", kTokThen},
    {"else", kTokElse}, {"while", kTokWhile}, {"do", kTokDo}, {"for", kTokFor},
    {"with", kTokWith}, {"until", kTokUntil}, {"repeat", kTokRepeat}, {"exit", kTokExit},
    {"return", kTokReturn}, {"break", kTokBreak}, {"continue", kTokContinue},
    {"switch", kTokSwitch}, {"case", kTokCase}, {"default", kTokDefault}, {"and", kTokAnd},
    {"or", kTokOr}, {"not", kTokNot}, {"div", kTokDiv}, {"mod", kTokMod}, {"xor", kTokXor},
    {"var", kTokVar}, {"globalvar", kTokGlobalVar},
}};

constexpr std::array<std::pair<std::string_view, int32_t>, 18> kPairs{{
    {":=", kTokAssign}, {"+=", kTokAddAssign}, {"-=", kTokSubAssign}, {"*=", kTokMulAssign},
    {"/=", kTokDivAssign}, {"&&", kTokAnd}, {"||", kTokOr}, {"<=", kTokLessEqual},
    {"==", kTokEqual}, {"!=", kTokNotEqual}, {"<>", kTokNotEqual}, {">=", kTokGreaterEqual},
    {"|=", kTokOrAssign}, {"&=", kTokAndAssign}, {"^=", kTokXorAssign},
    {"<<", kTokShiftLeft}, {">>", kTokShiftRight}, {"^^", kTokXor},
}};

constexpr std::array<std::pair<char, int32_t>, 22> kSingles{{
    {'{', kTokBlockOpen}, {'}', kTokBlockClose}, {'=', kTokAssign}, {'(', kTokOpen},
    {')', kTokClose}, {'[', kTokBracketOpen}, {']', kTokBracketClose}, {';', kTokSemicolon},
    {':', kTokColon}, {',', kTokComma}, {'<', kTokLess}, {'>', kTokGreater},
    {'+', kTokPlus}, {'-', kTokMinus}, {'*', kTokTimes}, {'/', kTokDivide}, {'!', kTokNot},
    {'.', kTokDot}, {'|', kTokBitOr}, {'&', kTokBitAnd}, {'^', kTokBitXor}, {'~', kTokBitNot},
}};
}  // namespace

RToken1 NextToken(std::string_view text, int32_t& pos) {
    const int32_t len = static_cast<int32_t>(text.size());
    // at(p) reads the 1-based character p, or a space past the end.
    auto at = [&](int32_t p) { return p >= 1 && p <= len ? text[static_cast<size_t>(p - 1)] : ' '; };
    // Repeats because blanks and comments can follow one another in any order. Bytes are compared
    // as unsigned, or those above 127 could turn negative and pass for blanks.
    for (;;) {
        while (pos <= len && static_cast<unsigned char>(at(pos)) <= 32) ++pos;
        // Skipping a comment can leave pos more than one past the end, so the test is for greater,
        // not for equality.
        if (pos > len) return RToken1{kTokEnd, "", pos};
        if (at(pos) == '/' && at(pos + 1) == '/') {
            while (pos <= len && at(pos) != '\r' && at(pos) != '\n') ++pos;
            ++pos;
            continue;
        }
        if (at(pos) == '/' && at(pos + 1) == '*') {
            while (pos < len && !(at(pos) == '*' && at(pos + 1) == '/')) ++pos;
            // Steps over the closing pair. An unclosed comment stops at the last character, and
            // this step then moves pos past the end, giving the end token.
            pos += 2;
            continue;
        }
        break;
    }
    const int32_t start = pos;
    const char c = at(pos);
    if (IsLetter(c)) {
        while (IsLetter(at(pos)) || IsDigit(at(pos))) ++pos;
        std::string name(text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(pos - start)));
        // The match is exact and case-sensitive, so `If` is an ordinary name. Only the whole word
        // is compared, which keeps `iffy` a name too.
        for (const auto& [word, kind] : kKeywords) {
            if (word == name) return RToken1{kind, std::move(name), start};
        }
        return RToken1{kTokName, std::move(name), start};
    }
    // A dot starts a number only when a digit follows: `.5` is a number, but the dot in `a.b` is a
    // symbol.
    if (IsDigit(c) || c == '$' || (c == '.' && IsDigit(at(pos + 1)))) {
        ++pos;
        // The spelling is collected without being converted, so `1.2.3` is one number token and a
        // lone `$` is one as well.
        if (c == '$') {
            while (IsHexDigit(at(pos))) ++pos;
        } else {
            while (IsDigit(at(pos)) || at(pos) == '.') ++pos;
        }
        return RToken1{kTokNumber, std::string(text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(pos - start))), start};
    }
    if (c == '\'' || c == '"') {
        ++pos;
        // No escapes exist: the literal runs to the next quote of the same sort, and the other
        // sort may appear inside. For 'ab' at position 5, from is 6 and pos stops at 8, giving two
        // characters; the token's position remains 5.
        const int32_t from = pos;
        while (pos <= len && at(pos) != c) ++pos;
        std::string contents(text.substr(static_cast<size_t>(from - 1), static_cast<size_t>(pos - from)));
        if (pos <= len) ++pos;  // the closing quote
        return RToken1{kTokString, std::move(contents), start};
    }
    // Pairs are tried before single symbols, or `<=` would split into `<` and `=`. The table has
    // no three-character entries, so `<<=` reads as `<<` then `=`.
    if (pos < len) {
        const std::string_view pair = text.substr(static_cast<size_t>(pos - 1), 2);
        for (const auto& [spelling, kind] : kPairs) {
            if (spelling == pair) {
                pos += 2;
                return RToken1{kind, std::string(pair), start};
            }
        }
    }
    ++pos;
    for (const auto& [symbol, kind] : kSingles) {
        if (symbol == c) return RToken1{kind, std::string(1, c), start};
    }
    return RToken1{kTokBad, std::string(1, c), start};
}

bool Tokenize(const CCode& code, std::string_view source, RTokenList1& tokens) {
    std::string text(source);
    text += "   ";
    tokens.clear();
    int32_t pos = 1;
    for (;;) {
        RToken1 token = NextToken(text, pos);
        // Copied out because the token is moved into the list before the end test.
        const int32_t kind = token.kind;
        if (kind == kTokBad) {
            RecordError(code, token.pos, "Unexpected symbol.");
            return false;
        }
        tokens.push_back(std::move(token));
        if (kind == kTokEnd) return true;
    }
}

}  // namespace quillon
