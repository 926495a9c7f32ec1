/*
 * Compiles script source through four phases and keeps that source byte-permuted in memory.
 * Compile hands each phase's output to the next, gives up at the first failure, and stores the
 * tree, operations and local ids in the code object only after the tree pass succeeds. The
 * permutation and its inverse come from one pair of tables, built on first use and shared from
 * then on.
 */
#include "code/Code_Main.h"

#include <array>
#include <cstdint>
#include <utility>

#include "code/Code_Phase1.h"
#include "code/Code_Phase2.h"
#include "code/Code_Phase4.h"
#include "debug/Code_Error.h"

namespace quillon {

void RecordError(const CCode& code, int pos, std::string_view message) {
    RecordError(code.Source(), code.kind == CCode::kProgram, pos, message);
}

namespace {
struct ScrambleTables {
    std::array<unsigned char, 256> forward{};
    std::array<unsigned char, 256> inverse{};

    ScrambleTables() {
        for (int i = 0; i < 256; ++i) forward[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
        // A fixed sequence of swaps driven by a fixed-seed linear congruential generator.
        uint32_t seed = 0x51A7C0DEu;
        // Each step swaps entry i with one from 0 to i, so forward stays a permutation of the 256
        // byte values and can be inverted.
        for (int i = 255; i > 0; --i) {
            seed = seed * 1664525u + 1013904223u;
            std::swap(forward[static_cast<size_t>(i)], forward[(seed >> 8) % static_cast<uint32_t>(i + 1)]);
        }
        for (int i = 0; i < 256; ++i) inverse[forward[static_cast<size_t>(i)]] = static_cast<unsigned char>(i);
    }
};

const ScrambleTables& Tables() {
    static const ScrambleTables tables;
    return tables;
}

std::string Translate(std::string_view text, const std::array<unsigned char, 256>& table) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(table[static_cast<unsigned char>(c)]);
    return out;
}
}  // namespace

std::string ScrambleSource(std::string_view text) { return Translate(text, Tables().forward); }
std::string UnscrambleSource(std::string_view text) { return Translate(text, Tables().inverse); }

CCode::CCode(std::string_view text, bool isExpression)
    : kind(isExpression ? kExpression : kProgram), source(ScrambleSource(text)) {}

std::string CCode::Source() const { return UnscrambleSource(source); }

bool Compile(CCode& code) {
    // Cleared ahead of the recompile check, because RecordError keeps an earlier error and would
    // drop the new message.
    ClearErrorFlag();
    if (code.compiled) {
        RecordError(code, 1, "Internal Error: Recompiling compiled code.");
        return false;
    }
    RTokenList1 raw;
    if (!Tokenize(code, code.Source(), raw)) return false;
    RTokenList2 resolved;
    if (!Resolve(code, raw, resolved)) return false;
    auto root = std::make_unique<RToken>();
    const bool parsed = code.kind == CCode::kProgram ? ParseProgram(code, resolved, *root)
                                                     : ParseExpression(code, resolved, *root);
    if (!parsed) return false;
    std::vector<int32_t> localIds;
    if (!TreePass(code, *root, localIds)) return false;
    // An expression folded to one constant, such as 2 + 3, also stores its value and changes kind;
    // its tree is still lowered, so ops is filled for it too.
    if (code.kind == CCode::kExpression && root->kind == kNodeConstant) {
        code.constant = root->value;
        code.kind = CCode::kConstant;
    }
    Lower(*root, code.ops);
    code.root = std::move(root);
    code.localIds = std::move(localIds);
    code.compiled = true;
    return true;
}

}  // namespace quillon
