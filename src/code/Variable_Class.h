// Variable lists: the user variables of an instance, of the game (globals) or of one
// execution (`var` locals), each a plain value plus a two-dimensional array.
//
// A variable is addressed by a flat index: 0 is the plain value, [i] is i and [i,j]
// is i * 32000 + j. Rows and columns grow on demand and never shrink, so reading an
// element beyond a row's current length fails. Lists are small, so lookup is a linear
// search from the newest item; callers on hot paths pass a position hint.
#pragma once

#include <cstdint>
#include <vector>

#include "code/RValue.h"

namespace quillon {

class CStream;

constexpr int kArrayDimension = 32000;
constexpr int kFirstUserVariable = 100000;

struct RVariable {
    int32_t id = 0;
    RValue value;
    std::vector<std::vector<RValue>> array;  // rows; element (0,0) lives in `value`

    // The element at a flat index, or null when the row or column does not exist.
    const RValue* Element(int64_t index) const {
        return Element(static_cast<size_t>(index / kArrayDimension), static_cast<size_t>(index % kArrayDimension));
    }
    // The same by row and column.
    const RValue* Element(size_t row, size_t column) const {
        if (row == 0 && column == 0) return &value;
        if (row >= array.size() || column >= array[row].size()) return nullptr;
        return &array[row][column];
    }
    RValue* Element(int64_t index) {
        return const_cast<RValue*>(static_cast<const RVariable*>(this)->Element(index));
    }
    // The element at a flat index, growing rows and columns as needed.
    RValue& ElementForWrite(int64_t index) {
        return ElementForWrite(static_cast<size_t>(index / kArrayDimension),
                               static_cast<size_t>(index % kArrayDimension));
    }
    // The same by row and column.
    RValue& ElementForWrite(size_t row, size_t column) {
        if (row < array.size() && column < array[row].size() && (row | column) != 0) return array[row][column];
        return GrowForWrite(row, column);
    }

private:
    RValue& GrowForWrite(size_t row, size_t column);
};

class CVariableList {
public:
    CVariableList() = default;
    CVariableList(const CVariableList&) = delete;
    CVariableList& operator=(const CVariableList&) = delete;
    ~CVariableList() = default;

    void Clear() { items_.clear(); }
    void Assign(const CVariableList& source);
    void Declare(int32_t id);
    void SetValue(int32_t id, int64_t index, const RValue& value);
    // Fails (returns false) for an unknown id or an element that does not exist, unless
    // the game treats uninitialised variables as 0.
    bool GetValue(int32_t id, int64_t index, RValue& out) const;

    // The item with this id, or null. `hint` remembers the position of the last hit so
    // that repeated lookups of one name from one place in the code cost one compare.
    RVariable* Find(int32_t id, int32_t& hint) {
        if (hint < count() && items_[static_cast<size_t>(hint)].id == id) return &items_[static_cast<size_t>(hint)];
        return Search(id, hint);
    }
    const RVariable* Find(int32_t id) const;
    RVariable& FindOrAdd(int32_t id, int32_t& hint);

    int32_t count() const { return static_cast<int32_t>(items_.size()); }
    const std::vector<RVariable>& items() const { return items_; }

    void WriteToStream(CStream& stream) const;
    void ReadFromStream(CStream& stream);

private:
    RVariable* Search(int32_t id, int32_t& hint);

    std::vector<RVariable> items_;
};

void WriteValue(CStream& stream, const RValue& value);
RValue ReadValue(CStream& stream);

// The game's global variables and the `globalvar` marks.
void MarkGlobal(int32_t id);
// Marks of the names declared with `globalvar`, indexed by id - 100000; read on every
// unqualified variable access, so the test is inline.
inline std::vector<bool> globalvar_marks = std::vector<bool>(10000, false);
inline bool IsMarkedGlobal(int32_t id) {
    const size_t slot = static_cast<size_t>(id) - kFirstUserVariable;
    return id >= kFirstUserVariable && slot < globalvar_marks.size() && globalvar_marks[slot];
}
void SetGlobal(int32_t id, int64_t index, const RValue& value);
bool GetGlobal(int32_t id, int64_t index, RValue& out);
CVariableList& GlobalVariables();
// Empties the global list and recreates the 10000 cleared marks (game start/restart).
void ResetGlobals();
void WriteGlobalsToStream(CStream& stream);
// Leaves the store unchanged when the version is not the expected one.
void ReadGlobalsFromStream(CStream& stream);

}  // namespace quillon
