/*
 * Keeps variables as items in a vector, addressed by id and flat index, and moves whole lists to
 * and from a stream. Writes go through FindOrAdd and then ElementForWrite, so a missing variable
 * or element is created on the way, while reads go through Find and Element and create nothing.
 * The globals are one such list plus the marks in globalvar_marks; MarkGlobal updates both, and
 * ResetGlobals and the two stream functions also treat them as a pair.
 */
#include "code/Variable_Class.h"

#include "runner/Option_Main.h"
#include "support/Support_Stream.h"

namespace quillon {

namespace {
constexpr int32_t kListVersion = 440;
constexpr int32_t kGlobalsVersion = 700;
constexpr size_t kInitialMarks = 10000;
// Slack added past the slot that did not fit, so a run of new ids does not resize the marks each
// time.
constexpr size_t kMarkGrowth = 1000;

CVariableList& GlobalList() {
    static CVariableList vars;
    return vars;
}
}  // namespace

// Only the addressed row gets longer, so rows may differ in length. Index 32001 is row 1, column
// 1: an empty array becomes an empty row 0 and a row 1 of two cells. Growing can move cells, so
// references from earlier calls must not be kept.
RValue& RVariable::GrowForWrite(size_t row, size_t column) {
    if (row == 0 && column == 0) return value;
    if (row >= array.size()) array.resize(row + 1);
    std::vector<RValue>& cells = array[row];
    if (column >= cells.size()) cells.resize(column + 1);
    return cells[column];
}

void CVariableList::Assign(const CVariableList& source) {
    if (this != &source) items_ = source.items_;
}

// The slow path of the hinted Find. The hint changes only on a hit; a stale one does no harm,
// because Find compares the id at that position before using it.
RVariable* CVariableList::Search(int32_t id, int32_t& hint) {
    for (int32_t i = count() - 1; i >= 0; --i) {
        if (items_[i].id == id) {
            hint = i;
            return &items_[i];
        }
    }
    return nullptr;
}

const RVariable* CVariableList::Find(int32_t id) const {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        if (it->id == id) return &*it;
    }
    return nullptr;
}

// The returned reference holds only until the next item is added, since growing the vector can
// move all items.
RVariable& CVariableList::FindOrAdd(int32_t id, int32_t& hint) {
    if (RVariable* found = Find(id, hint)) return *found;
    // Grow by one item at a time: lists stay small and are never trimmed.
    items_.reserve(items_.size() + 1);
    items_.push_back(RVariable{id, RValue(), {}});
    hint = count() - 1;
    return items_.back();
}

// An existing variable keeps its value. A new one gets a default RValue, so reading its index 0
// succeeds from then on.
void CVariableList::Declare(int32_t id) {
    int32_t hint = 0;
    FindOrAdd(id, hint);
}

void CVariableList::SetValue(int32_t id, int64_t index, const RValue& value) {
    int32_t hint = 0;
    FindOrAdd(id, hint).ElementForWrite(index) = value;
}

bool CVariableList::GetValue(int32_t id, int64_t index, RValue& out) const {
    if (const RVariable* item = Find(id)) {
        if (const RValue* element = item->Element(index)) {
            out = *element;
            return true;
        }
    }
    // When this returns false, out has not been touched.
    if (!Settings().uninitialised_zero) return false;
    out = 0.0;
    return true;
}

// Number and text are both written whatever the kind, which gives ReadValue a fixed sequence to
// follow.
void WriteValue(CStream& stream, const RValue& value) {
    stream.WriteInteger(value.kind());
    stream.WriteDouble(value.real());
    stream.WriteString(value.text());
}

RValue ReadValue(CStream& stream) {
    const int32_t kind = stream.ReadInteger();
    const double real = stream.ReadDouble();
    // The text is read for a real as well; otherwise the next read would start inside this value.
    std::string text = stream.ReadString();
    return kind == RValue::kString ? RValue(text) : RValue(real);
}

void CVariableList::WriteToStream(CStream& stream) const {
    stream.WriteInteger(kListVersion);
    stream.WriteInteger(count());
    for (const RVariable& item : items_) {
        stream.WriteInteger(item.id);
        WriteValue(stream, item.value);
        // Rows carry their own lengths: a variable with only [1,1] set writes 2 rows, of lengths 0
        // and 2.
        stream.WriteInteger(static_cast<int32_t>(item.array.size()));
        for (const std::vector<RValue>& row : item.array) {
            stream.WriteInteger(static_cast<int32_t>(row.size()));
            for (const RValue& element : row) WriteValue(stream, element);
        }
    }
}

void CVariableList::ReadFromStream(CStream& stream) {
    // Clearing comes before the version test, so a list of another version leaves this one empty.
    Clear();
    if (stream.ReadInteger() != kListVersion) return;
    const int32_t n = stream.ReadInteger();
    std::vector<RVariable> items;
    for (int32_t i = 0; i < n; ++i) {
        RVariable item;
        item.id = stream.ReadInteger();
        item.value = ReadValue(stream);
        const int32_t rows = stream.ReadInteger();
        for (int32_t r = 0; r < rows; ++r) {
            const int32_t columns = stream.ReadInteger();
            // A negative or oversized length is corrupt data: StreamError, not a huge
            // allocation, since every element takes at least 16 bytes in the stream.
            if (columns < 0 || static_cast<size_t>(columns) > stream.Size() - stream.Position()) {
                throw StreamError("bad array row length");
            }
            std::vector<RValue> row;
            row.reserve(static_cast<size_t>(columns));
            for (int32_t c = 0; c < columns; ++c) row.push_back(ReadValue(stream));
            item.array.push_back(std::move(row));
        }
        items.push_back(std::move(item));
    }
    // Items are collected aside, so a StreamError midway leaves an empty list and not a partial
    // one.
    items_ = std::move(items);
}

void MarkGlobal(int32_t id) {
    if (id < kFirstUserVariable) return;
    const size_t slot = static_cast<size_t>(id - kFirstUserVariable);
    // With the initial 10000 marks, id 110000 gives slot 10000, and the marks grow to 11000.
    if (slot >= globalvar_marks.size()) globalvar_marks.resize(slot + kMarkGrowth, false);
    globalvar_marks[slot] = true;
    GlobalList().Declare(id);
}

void SetGlobal(int32_t id, int64_t index, const RValue& value) {
    GlobalList().SetValue(id, index, value);
}

bool GetGlobal(int32_t id, int64_t index, RValue& out) {
    return GlobalList().GetValue(id, index, out);
}

CVariableList& GlobalVariables() { return GlobalList(); }

void ResetGlobals() {
    GlobalList().Clear();
    globalvar_marks.assign(kInitialMarks, false);
}

void WriteGlobalsToStream(CStream& stream) {
    stream.WriteInteger(kGlobalsVersion);
    GlobalList().WriteToStream(stream);
    stream.WriteInteger(static_cast<int32_t>(globalvar_marks.size()));
    for (bool mark : globalvar_marks) stream.WriteBoolean(mark);
}

void ReadGlobalsFromStream(CStream& stream) {
    if (stream.ReadInteger() != kGlobalsVersion) return;
    GlobalList().ReadFromStream(stream);
    const int32_t n = stream.ReadInteger();
    // Each mark is counted as 4 bytes: with 40 bytes left, a count of 11 throws before the vector
    // is allocated.
    if (n < 0 || static_cast<size_t>(n) > (stream.Size() - stream.Position()) / 4) {
        throw StreamError("bad globalvar mark count");
    }
    std::vector<bool> marks(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) marks[static_cast<size_t>(i)] = stream.ReadBoolean();
    globalvar_marks = std::move(marks);
}

}  // namespace quillon
