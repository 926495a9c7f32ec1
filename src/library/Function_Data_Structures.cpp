#include "library/Function_Data_Structures.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "debug/Code_Error.h"
#include "library/Function_Math.h"
#include "support/Support_Stream.h"

namespace quillon {

namespace {

double g_precision = 1e-8;

// Whether two reals lie within `tolerance` of each other.
inline bool Near(double x, double y, double tolerance) { return std::fabs(x - y) <= tolerance; }

// The comparison of two reals: equal within the precision, else by value.
int CompareReals(double x, double y) {
    const double tolerance =
        g_precision > 0 ? g_precision : std::max(std::min(std::fabs(x), std::fabs(y)) * 1e-12, 1e-12);
    if (Near(x, y, tolerance)) return 0;
    return x < y ? -1 : 1;
}

// std::partition_point's result, halving with a conditional move instead of a branch
// per probe: in a search that branch goes either way at random and mispredicts half the
// time.
template <class It, class Below>
It PartitionBranchless(It first, It last, Below below) {
    auto count = last - first;
    if (count == 0) return first;
    while (count > 1) {
        const auto half = count / 2;
        first = below(first[half - 1]) ? first + half : first;
        count -= half;
    }
    return first + below(*first);
}

// ---- String form ------------------------------------------------------------------
//
// A value is always its int kind, double real and string text, whatever the kind.
// Reading throws StreamError on truncated or inconsistent data; the caller then leaves
// the container as it was.

void WriteValue(CStream& stream, const RValue& value) {
    stream.WriteInteger(value.kind());
    stream.WriteDouble(value.real());
    stream.WriteString(value.text());
}

void WriteValues(CStream& stream, const std::vector<RValue>& values) {
    for (const RValue& value : values) WriteValue(stream, value);
}

void WriteCount(CStream& stream, size_t count) { stream.WriteInteger(static_cast<int32_t>(count)); }

RValue ReadValue(CStream& stream) {
    const int32_t kind = stream.ReadInteger();
    const double real = stream.ReadDouble();
    std::string text = stream.ReadString();
    if (kind == RValue::kReal) return real;
    if (kind == RValue::kString) return RValue(text);
    throw StreamError("unknown value kind");
}

// A count of items, each made of `values_each` value records of at least 16 bytes: more
// than the rest of the data can hold is corrupt, and refusing it before reading keeps
// garbage from reserving memory.
size_t CheckCount(const CStream& stream, int64_t count, size_t values_each = 1) {
    constexpr size_t kSmallestValue = 16;
    const size_t left = stream.Size() - std::min(stream.Position(), stream.Size());
    if (count < 0 || static_cast<uint64_t>(count) > left / (kSmallestValue * values_each)) {
        throw StreamError("count beyond the data");
    }
    return static_cast<size_t>(count);
}

std::vector<RValue> ReadValues(CStream& stream, size_t count) {
    std::vector<RValue> values;
    values.reserve(count);
    for (size_t i = 0; i < count; ++i) values.push_back(ReadValue(stream));
    return values;
}

// ---- Containers -------------------------------------------------------------------
//
// Each kind has its format number (the first integer of its string form), Write and Read
// of what follows that number, and the size and clearing the shared handlers use.

class CDS_Stack {
public:
    static constexpr int32_t kFormat = 101;
    std::vector<RValue> items;  // bottom first

    size_t Size() const { return items.size(); }
    void Clear() { items.clear(); }
    void Write(CStream& stream) const {
        WriteCount(stream, items.size());
        WriteValues(stream, items);
    }
    void Read(CStream& stream) { items = ReadValues(stream, CheckCount(stream, stream.ReadInteger())); }
};

class CDS_Queue {
public:
    static constexpr int32_t kFormat = 201;
    // The whole array up to the end position: consumed slots before `head` keep their
    // values until the queue moves its contents to the front.
    std::vector<RValue> items;
    size_t head = 0;

    size_t Size() const { return items.size() - head; }
    void Clear() {
        items.clear();
        head = 0;
    }
    RValue Dequeue() {
        if (Size() == 0) return RValue();
        RValue value = items[head++];
        if (head >= 17 && head > items.size() / 2.0) {
            items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(head));
            head = 0;
        }
        return value;
    }
    // The allocated length is written as the end position: this array has no spare room.
    void Write(CStream& stream) const {
        WriteCount(stream, items.size());
        WriteCount(stream, head);
        WriteCount(stream, items.size());
        WriteValues(stream, items);
    }
    void Read(CStream& stream) {
        const int32_t end = stream.ReadInteger();
        const int32_t head_position = stream.ReadInteger();
        std::vector<RValue> array = ReadValues(stream, CheckCount(stream, stream.ReadInteger()));
        if (head_position < 0 || head_position > end || static_cast<size_t>(end) > array.size()) {
            throw StreamError("inconsistent queue");
        }
        array.erase(array.begin() + end, array.end());  // spare capacity of the writer
        items = std::move(array);
        head = static_cast<size_t>(head_position);
    }
};

class CDS_List {
public:
    static constexpr int32_t kFormat = 301;
    std::vector<RValue> items;

    size_t Size() const { return items.size(); }
    void Clear() { items.clear(); }
    void Write(CStream& stream) const {
        WriteCount(stream, items.size());
        WriteValues(stream, items);
    }
    void Read(CStream& stream) { items = ReadValues(stream, CheckCount(stream, stream.ReadInteger())); }
};

// A sequence kept in blocks of a few hundred items, with the position where each block
// ends: reaching a position is a binary search over the block ends, and inserting or
// erasing moves the items of one block and shifts the ends, instead of moving half the
// sequence as one array would.
template <class T>
class BlockedSequence {
public:
    size_t Size() const { return ends_.empty() ? 0 : ends_.back(); }
    void Clear() {
        blocks_.clear();
        ends_.clear();
        uniform_ = true;
    }
    const T& operator[](size_t pos) const {
        const auto [block, offset] = Locate(pos);
        return blocks_[block][offset];
    }
    T& operator[](size_t pos) {
        const auto [block, offset] = Locate(pos);
        return blocks_[block][offset];
    }
    const T& Front() const { return blocks_.front().front(); }
    const T& Back() const { return blocks_.back().back(); }

    // Inserts before `pos` (0 <= pos <= Size()).
    void Insert(size_t pos, T item) {
        // Appending past a full last block starts a new one, so a sequence built by
        // appending keeps every block but the last exactly full.
        if (pos == Size() && (blocks_.empty() || blocks_.back().size() >= kBlock)) {
            blocks_.emplace_back();
            ends_.push_back(Size());
        }
        uniform_ = uniform_ && pos == Size();
        const auto [block, offset] = pos == Size() ? std::pair(blocks_.size() - 1, blocks_.back().size()) : Locate(pos);
        std::vector<T>& items = blocks_[block];
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(offset), std::move(item));
        for (size_t b = block; b < ends_.size(); ++b) ++ends_[b];
        if (items.size() > 2 * kBlock) Split(block);
    }
    void Erase(size_t pos) {
        uniform_ = uniform_ && pos + 1 == Size();
        const auto [block, offset] = Locate(pos);
        std::vector<T>& items = blocks_[block];
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(offset));
        for (size_t b = block; b < ends_.size(); ++b) --ends_[b];
        if (items.empty()) {
            blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(block));
            ends_.erase(ends_.begin() + static_cast<std::ptrdiff_t>(block));
        }
        // Blocks thinned out by erasing are packed again, so their number stays
        // proportional to the size.
        if (blocks_.size() > 2 * (Size() / kBlock + 1)) Assign(Items());
    }
    std::vector<T> Items() const {
        std::vector<T> items;
        items.reserve(Size());
        for (const std::vector<T>& block : blocks_) items.insert(items.end(), block.begin(), block.end());
        return items;
    }
    void Assign(std::vector<T> items) {
        Clear();
        for (size_t at = 0; at < items.size(); at += kBlock) {
            const size_t end = std::min(items.size(), at + kBlock);
            blocks_.emplace_back(std::make_move_iterator(items.begin() + static_cast<std::ptrdiff_t>(at)),
                                 std::make_move_iterator(items.begin() + static_cast<std::ptrdiff_t>(end)));
            ends_.push_back(end);
        }
    }
    // The first position where `below` is false, for a `below` that holds for a prefix
    // of the sequence and for nothing after it: the block first, by its last item, then
    // the position within the block.
    template <class Below>
    size_t PartitionPoint(Below below) const {
        const auto block = static_cast<size_t>(
            PartitionBranchless(blocks_.begin(), blocks_.end(),
                                [&](const std::vector<T>& items) { return below(items.back()); }) -
            blocks_.begin());
        if (block == blocks_.size()) return Size();
        const std::vector<T>& items = blocks_[block];
        return (block > 0 ? ends_[block - 1] : 0) +
               static_cast<size_t>(PartitionBranchless(items.begin(), items.end(), below) - items.begin());
    }
    template <class Visit>
    void ForEach(Visit visit) const {
        for (const std::vector<T>& block : blocks_) {
            for (const T& item : block) visit(item);
        }
    }

private:
    static constexpr size_t kBlock = 256;

    // The block holding `pos` and the offset within it.
    std::pair<size_t, size_t> Locate(size_t pos) const {
        if (uniform_) return {pos / kBlock, pos % kBlock};
        const auto block = static_cast<size_t>(
            PartitionBranchless(ends_.begin(), ends_.end(), [=](size_t end) { return end <= pos; }) - ends_.begin());
        return {block, pos - (block > 0 ? ends_[block - 1] : 0)};
    }
    void Split(size_t block) {
        std::vector<T>& items = blocks_[block];
        const size_t half = items.size() / 2;
        std::vector<T> upper(std::make_move_iterator(items.begin() + static_cast<std::ptrdiff_t>(half)),
                             std::make_move_iterator(items.end()));
        items.resize(half);
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(block) + 1, std::move(upper));
        ends_.insert(ends_.begin() + static_cast<std::ptrdiff_t>(block), ends_[block] - blocks_[block + 1].size());
    }

    std::vector<std::vector<T>> blocks_;
    std::vector<size_t> ends_;  // ends_[b]: the position after the last item of block b
    bool uniform_ = true;       // every block but the last holds exactly kBlock items
};

// An order of values without tolerance: reals by value (NaN above every other real, -0
// equal to 0), then strings by their bytes. Returns -1, 0 or 1.
inline int ExactOrder(const RValue& a, const RValue& b) {
    if (a.isReal() && b.isReal()) {
        const double x = a.real(), y = b.real();
        if (x < y) return -1;
        if (x > y) return 1;
        return x == y ? 0 : std::isnan(x) - std::isnan(y);
    }
    if (a.isString() && b.isString()) {
        const int order = a.text().compare(b.text());
        return (order > 0) - (order < 0);
    }
    return a.isReal() ? -1 : 1;
}

struct RMapEntry {
    RValue key;
    RValue value;
};

// A hash table (open addressing) from each exact key of a map (ExactOrder's equality) to
// the first position holding it. Adding at the end keeps it current; any other change
// leaves it stale, and it is built again once the searches made without it since then
// have paid for the rebuild (a quarter of the map's size), so maps changed in the middle
// between searches never rebuild it more than that. NaN keys are not indexed.
class ExactKeyIndex {
public:
    static constexpr size_t kNone = SIZE_MAX;

    void Clear() { *this = ExactKeyIndex(); }
    void Invalidate() {
        current_ = false;
        searches_ = 0;
    }
    // Position `at`, the last of `entries`, was just added.
    void Append(const BlockedSequence<RMapEntry>& entries, size_t at) {
        if (current_) Insert(entries, at);
    }
    // The first position holding exactly `key`, or kNone (also when the index is stale).
    size_t Find(const BlockedSequence<RMapEntry>& entries, const RValue& key) const {
        if (!current_) {
            if (++searches_ <= entries.Size() / 4 + 8) return kNone;
            Rebuild(entries);
        }
        const std::optional<uint32_t> hash = Hash(key);
        if (!hash || slots_.empty()) return kNone;
        for (size_t i = *hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            const Slot& slot = slots_[i];
            if (slot.next == 0) return kNone;
            if (slot.hash == *hash && ExactOrder(entries[slot.next - 1].key, key) == 0) return slot.next - 1;
        }
    }

private:
    // 8 bytes, so that twice as many fit in the cache.
    struct Slot {
        uint32_t hash = 0;  // the key's hash; its low bits choose the slot
        uint32_t next = 0;  // the position plus one; 0 for an empty slot
    };

    // Agrees with ExactOrder's equality: -0 is 0; NaN, equal to every NaN, has none.
    // Whole numbers near each other land in slots near each other, so keys used in
    // sequence stay in the cache; the shifted terms spread strides of powers of two.
    static std::optional<uint32_t> Hash(const RValue& key) {
        uint64_t bits = 0;
        if (key.isString()) {
            bits = std::hash<std::string_view>{}(key.text());
        } else if (const double x = key.real(); std::isnan(x)) {
            return std::nullopt;
        } else if (std::fabs(x) < 0x1p53 && x == std::trunc(x)) {
            const auto whole = static_cast<uint64_t>(static_cast<int64_t>(x));
            bits = whole ^ (whole >> 11) ^ (whole >> 23) ^ (whole >> 37);
        } else {
            bits = std::bit_cast<uint64_t>(x);
            bits ^= bits >> 33;  // fractions differ in their high bits: mix them down
            bits *= 0xFF51AFD7ED558CCDull;
            bits ^= bits >> 33;
        }
        return static_cast<uint32_t>(bits ^ (bits >> 32));
    }
    void Insert(const BlockedSequence<RMapEntry>& entries, size_t at) const {
        if (at >= UINT32_MAX) {  // beyond what a slot holds: no index
            current_ = false;
            searches_ = 0;
            return;
        }
        const RValue& key = entries[at].key;
        const std::optional<uint32_t> hash = Hash(key);
        if (!hash) return;
        if (2 * (count_ + 1) > slots_.size()) Grow();
        for (size_t i = *hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            Slot& slot = slots_[i];
            if (slot.next == 0) {
                slot = {*hash, static_cast<uint32_t>(at + 1)};
                ++count_;
                return;
            }
            if (slot.hash == *hash && ExactOrder(entries[slot.next - 1].key, key) == 0) return;  // keeps the first
        }
    }
    // Twice the slots; the keys are distinct, so each goes to the first free slot.
    void Grow() const {
        const std::vector<Slot> old =
            std::exchange(slots_, std::vector<Slot>(std::max<size_t>(16, 2 * slots_.size())));
        for (const Slot& slot : old) {
            if (slot.next == 0) continue;
            size_t i = slot.hash & (slots_.size() - 1);
            while (slots_[i].next != 0) i = (i + 1) & (slots_.size() - 1);
            slots_[i] = slot;
        }
    }
    void Rebuild(const BlockedSequence<RMapEntry>& entries) const {
        slots_.clear();
        count_ = 0;
        current_ = true;
        for (size_t at = 0; at < entries.Size() && current_; ++at) Insert(entries, at);
    }

    // Kept up to date by searches of a const map.
    mutable std::vector<Slot> slots_;  // a power of two in size, at most half full
    mutable size_t count_ = 0;
    mutable bool current_ = true;
    mutable size_t searches_ = 0;  // made while stale
};

class CDS_Map {
public:
    static constexpr int32_t kFormat = 401;

    size_t Size() const { return entries_.Size(); }
    void Clear() {
        entries_.Clear();
        ordered_ = true;
        index_.Clear();
    }
    const RMapEntry& operator[](size_t pos) const { return entries_[pos]; }
    const RValue& FirstKey() const { return entries_.Front().key; }
    const RValue& LastKey() const { return entries_.Back().key; }
    // After every key that compares less than or equal, so equal keys stay in insertion
    // order.
    void Add(const RValue& key, const RValue& value) {
        const size_t at = UpperBound(key);
        entries_.Insert(at, RMapEntry{key, value});
        ordered_ = ordered_ && (at == 0 || ExactOrder(entries_[at - 1].key, key) <= 0) &&
                   (at + 1 == Size() || ExactOrder(key, entries_[at + 1].key) <= 0);
        if (at + 1 == Size()) {
            index_.Append(entries_, at);
        } else {
            index_.Invalidate();
        }
    }
    void SetValue(size_t pos, const RValue& value) { entries_[pos].value = value; }
    void Erase(size_t pos) {
        entries_.Erase(pos);
        index_.Invalidate();
    }
    // The first entry whose key is not below `key`.
    size_t LowerBound(const RValue& key) const { return Partition(key, false); }
    // The first entry whose key is above `key`.
    size_t UpperBound(const RValue& key) const { return Partition(key, true); }
    // The first entry whose key equals `key`, or Size().
    //
    // In exact order at a positive precision the search lands on the first key not below
    // `key`: an entry holding exactly `key` first is that one unless the key before it
    // lies within the tolerance, so an exact hit in the index settles it.
    size_t Find(const RValue& key) const {
        if (ordered_ && g_precision > 0) {
            const size_t exact = index_.Find(entries_, key);
            if (exact < Size() && (exact == 0 || CompareValues(entries_[exact - 1].key, key) != 0)) return exact;
        }
        const size_t at = LowerBound(key);
        return at < Size() && CompareValues(entries_[at].key, key) == 0 ? at : Size();
    }
    void Write(CStream& stream) const {
        WriteCount(stream, Size());
        entries_.ForEach([&](const RMapEntry& e) { WriteValue(stream, e.key); });
        entries_.ForEach([&](const RMapEntry& e) { WriteValue(stream, e.value); });
    }
    void Read(CStream& stream) {
        const size_t count = CheckCount(stream, stream.ReadInteger(), 2);
        std::vector<RValue> keys = ReadValues(stream, count);
        std::vector<RValue> values = ReadValues(stream, count);
        std::vector<RMapEntry> entries;
        entries.reserve(count);
        for (size_t i = 0; i < count; ++i) entries.push_back({std::move(keys[i]), std::move(values[i])});
        ordered_ = std::is_sorted(entries.begin(), entries.end(), [](const RMapEntry& a, const RMapEntry& b) {
            return ExactOrder(a.key, b.key) < 0;
        });
        entries_.Assign(std::move(entries));
        index_.Invalidate();
    }

private:
    // The first entry whose key compares above `key` (`orEqual`), or not below it.
    //
    // The halving search of a sorted array, probe for probe. Keys closer than the
    // precision may lie out of order, where the test is no clean partition; these exact
    // probes then fix which position the search settles on.
    //
    // With a fixed tolerance (a positive precision) and keys in exact order, the test
    // holds for a prefix of the keys whatever the searched key (a key within the
    // tolerance of another never compares below it if that one does not), so every
    // search settles on the same position, and the one by blocks gets there in fewer,
    // cheaper probes.
    size_t Partition(const RValue& key, bool orEqual) const {
        const auto below = [&](const RMapEntry& e) {
            const int order = CompareValues(e.key, key);
            return order < 0 || (orEqual && order == 0);
        };
        if (ordered_ && g_precision > 0) {
            // Keys added in order go after the last one without a search.
            if (Size() > 0 && below(entries_.Back())) return Size();
            if (!key.isReal()) return entries_.PartitionPoint(below);
            const double q = key.real();
            const double t = g_precision;
            // CompareReals's test (a string key is above every real), without branches.
            return entries_.PartitionPoint([=](const RMapEntry& e) {
                const double k = e.key.real();
                const bool near = Near(k, q, t);
                return e.key.isReal() & ((orEqual & near) | (!near & (k < q)));
            });
        }
        size_t first = 0;
        size_t count = Size();
        while (count > 0) {
            const size_t half = count / 2;
            if (below(entries_[first + half])) {
                first += half + 1;
                count -= half + 1;
            } else {
                count = half;
            }
        }
        return first;
    }

    BlockedSequence<RMapEntry> entries_;  // sorted by key; equal keys in insertion order
    bool ordered_ = true;                 // every key in ExactOrder not above the next
    ExactKeyIndex index_;
};

// One index of a priority queue: a binary heap of the storage positions with the smallest
// (sign -1) or the largest (sign 1) exact priority on top, identical priorities by
// position, and where each storage position sits in the heap.
class PriorityHeap {
public:
    explicit PriorityHeap(int sign) : sign_(sign) {}

    void Clear() {
        nodes_.clear();
        where_.clear();
    }
    size_t Top() const { return nodes_.front().at; }
    // Adds the next storage position.
    void Push(const RValue& priority) {
        where_.push_back(nodes_.size());
        nodes_.push_back({priority, where_.size() - 1});
        SiftUp(nodes_.size() - 1);
    }
    void Change(size_t at, const RValue& priority) {
        nodes_[where_[at]].priority = priority;
        SiftDown(SiftUp(where_[at]));
    }
    // Storage position `at` is removed and the last one moves into its place.
    void Remove(size_t at) {
        const size_t last = where_.size() - 1;
        const size_t hole = where_[at];
        Node end = std::move(nodes_.back());
        nodes_.pop_back();
        if (hole < nodes_.size()) {
            Place(hole, std::move(end));
            SiftDown(SiftUp(hole));
        }
        if (at != last) {
            const size_t i = where_[last];
            nodes_[i].at = at;
            where_[at] = i;
            SiftUp(i);
        }
        where_.pop_back();
    }
    // Whether a priority other than the top's compares equal to it. Beyond the top every
    // priority lies further away, so the search stops at the first that compares unequal
    // and goes on only below priorities identical to the top's.
    bool NearTop() const {
        const RValue& top = nodes_.front().priority;
        std::vector<size_t> pending;  // allocates only when a child is identical to the top
        for (size_t i = 0;;) {
            for (size_t child = 2 * i + 1; child <= 2 * i + 2 && child < nodes_.size(); ++child) {
                if (CompareValues(nodes_[child].priority, top) != 0) continue;
                if (ExactOrder(nodes_[child].priority, top) != 0) return true;
                pending.push_back(child);
            }
            if (pending.empty()) return false;
            i = pending.back();
            pending.pop_back();
        }
    }

private:
    struct Node {
        RValue priority;
        size_t at;
    };

    bool Above(const Node& a, const Node& b) const {
        const int order = ExactOrder(a.priority, b.priority) * sign_;
        return order != 0 ? order > 0 : a.at < b.at;
    }
    void Place(size_t i, Node node) {
        where_[node.at] = i;
        nodes_[i] = std::move(node);
    }
    size_t SiftUp(size_t i) {
        Node node = std::move(nodes_[i]);
        while (i > 0 && Above(node, nodes_[(i - 1) / 2])) {
            Place(i, std::move(nodes_[(i - 1) / 2]));
            i = (i - 1) / 2;
        }
        Place(i, std::move(node));
        return i;
    }
    void SiftDown(size_t i) {
        Node node = std::move(nodes_[i]);
        for (;;) {
            size_t child = 2 * i + 1;
            if (child >= nodes_.size()) break;
            if (child + 1 < nodes_.size() && Above(nodes_[child + 1], nodes_[child])) ++child;
            if (!Above(nodes_[child], node)) break;
            Place(i, std::move(nodes_[child]));
            i = child;
        }
        Place(i, std::move(node));
    }

    int sign_;
    std::vector<Node> nodes_;
    std::vector<size_t> where_;  // by storage position: the heap node holding it
};

// Entries live in one storage array in the order the string form shows: added at the
// end, and a removed entry's place taken by the last one. Beside it two heaps index the
// smallest and the largest priority.
class CDS_Priority {
public:
    static constexpr int32_t kFormat = 501;

    size_t Size() const { return entries_.size(); }
    void Clear() {
        entries_.clear();
        lowest_.Clear();
        highest_.Clear();
        non_finite_ = 0;
    }
    const RValue& Value(size_t at) const { return entries_[at].value; }
    const RValue& Priority(size_t at) const { return entries_[at].priority; }
    void Add(const RValue& value, const RValue& priority) {
        entries_.push_back({value, priority});
        lowest_.Push(priority);
        highest_.Push(priority);
        non_finite_ += NonFinite(priority);
    }
    void SetPriority(size_t at, const RValue& priority) {
        non_finite_ += NonFinite(priority) - NonFinite(entries_[at].priority);
        entries_[at].priority = priority;
        lowest_.Change(at, priority);
        highest_.Change(at, priority);
    }
    // The first entry whose value equals `value`, or Size().
    size_t Find(const RValue& value) const {
        const auto at = std::find_if(entries_.begin(), entries_.end(),
                                     [&](const REntry& e) { return CompareValues(e.value, value) == 0; });
        return static_cast<size_t>(at - entries_.begin());
    }
    // What a scan of the storage array finds: the first entry with the smallest (sign
    // -1) or largest (sign 1) priority, keeping an earlier one unless a later one compares
    // strictly beyond it. Not empty.
    //
    // When nothing else compares equal to the heap's top but identical priorities, the
    // top (the first of those in storage order) is that entry. Near-equal priorities,
    // where the comparison is not transitive, and infinite or NaN ones, which compare
    // unlike ordered values, keep the scan.
    size_t Extreme(int sign) const {
        const PriorityHeap& heap = sign < 0 ? lowest_ : highest_;
        if (non_finite_ == 0 && !heap.NearTop()) return heap.Top();
        size_t best = 0;
        for (size_t at = 1; at < entries_.size(); ++at) {
            if (CompareValues(entries_[at].priority, entries_[best].priority) == sign) best = at;
        }
        return best;
    }
    // Removing an entry moves the last entry into its place.
    RValue Remove(size_t at) {
        non_finite_ -= NonFinite(entries_[at].priority);
        lowest_.Remove(at);
        highest_.Remove(at);
        RValue value = std::move(entries_[at].value);
        entries_[at] = std::move(entries_.back());
        entries_.pop_back();
        return value;
    }
    void Write(CStream& stream) const {
        WriteCount(stream, entries_.size());
        for (const REntry& e : entries_) WriteValue(stream, e.priority);
        for (const REntry& e : entries_) WriteValue(stream, e.value);
    }
    void Read(CStream& stream) {
        const size_t count = CheckCount(stream, stream.ReadInteger(), 2);
        std::vector<RValue> priorities = ReadValues(stream, count);
        std::vector<RValue> values = ReadValues(stream, count);
        Clear();
        for (size_t i = 0; i < count; ++i) Add(values[i], priorities[i]);
    }

private:
    struct REntry {
        RValue value;
        RValue priority;
    };

    static size_t NonFinite(const RValue& priority) { return priority.isReal() && !std::isfinite(priority.real()); }

    std::vector<REntry> entries_;
    PriorityHeap lowest_{-1};
    PriorityHeap highest_{1};
    size_t non_finite_ = 0;  // infinite or NaN priorities in the queue
};

class CDS_Grid {
public:
    static constexpr int32_t kFormat = 601;
    int64_t width = 0;
    int64_t height = 0;
    std::vector<RValue> cells;  // column by column: cell (x, y) at x * height + y

    bool Inside(int64_t x, int64_t y) const { return x >= 0 && x < width && y >= 0 && y < height; }
    RValue& At(int64_t x, int64_t y) { return cells[static_cast<size_t>(x * height + y)]; }
    // A new grid of the given size keeping the cells that remain inside, new cells real 0.
    void Resize(int64_t new_width, int64_t new_height) {
        std::vector<RValue> resized(static_cast<size_t>(new_width * new_height));
        for (int64_t x = 0; x < std::min(width, new_width); ++x) {
            for (int64_t y = 0; y < std::min(height, new_height); ++y) {
                resized[static_cast<size_t>(x * new_height + y)] = std::move(At(x, y));
            }
        }
        cells = std::move(resized);
        width = new_width;
        height = new_height;
    }
    void Write(CStream& stream) const {
        WriteCount(stream, static_cast<size_t>(width));
        WriteCount(stream, static_cast<size_t>(height));
        WriteValues(stream, cells);
    }
    void Read(CStream& stream) {
        const int64_t w = stream.ReadInteger();
        const int64_t h = stream.ReadInteger();
        if (w < 0 || h < 0 || w * h > kMaxGridCells) throw StreamError("bad grid size");
        cells = ReadValues(stream, CheckCount(stream, w * h));
        width = w;
        height = h;
    }
};

// ---- Id tables --------------------------------------------------------------------

// The lowest free slot comes from a heap of the freed slots, so creating many containers
// costs O(log n) each instead of a search of the whole table.
template <class T>
class DsTable {
public:
    // The lowest free slot, else a new one.
    int64_t Create(T ds) {
        size_t index = slots_.size();
        if (free_.empty()) {
            slots_.emplace_back();
        } else {
            index = free_.top();
            free_.pop();
        }
        slots_[index] = std::make_unique<T>(std::move(ds));
        return static_cast<int64_t>(index);
    }
    // The container of a (rounded) id, or nullptr when the id names none.
    T* Find(const RValue& id) const {
        const int64_t index = RoundToInt(id.real());
        if (index < 0 || index >= static_cast<int64_t>(slots_.size())) return nullptr;
        return slots_[static_cast<size_t>(index)].get();
    }
    void Destroy(const RValue& id) {
        if (Find(id) == nullptr) return;
        const auto index = static_cast<size_t>(RoundToInt(id.real()));
        slots_[index].reset();
        free_.push(index);
    }

private:
    std::vector<std::unique_ptr<T>> slots_;
    std::priority_queue<size_t, std::vector<size_t>, std::greater<>> free_;
};

// At namespace scope, so that the look-up of every call needs no initialisation guard.
template <class T>
DsTable<T> g_tables;

template <class T>
DsTable<T>& Table() {
    return g_tables<T>;
}

// The container named by `id`, or nullptr after reporting that it does not exist.
template <class T>
T* Lookup(const RValue& id) {
    T* ds = Table<T>().Find(id);
    if (ds == nullptr) ReportRuntimeError(kMessageNoDataStructure, false);
    return ds;
}

// ---- Handlers shared by the kinds -------------------------------------------------

void F_DsSetPrecision(CInstance*, CInstance*, int, RValue* args, RValue&) {
    g_precision = std::fabs(args[0].real());
}

template <class T>
void F_DsCreate(CInstance*, CInstance*, int, RValue*, RValue& result) {
    result = static_cast<double>(Table<T>().Create(T()));
}

template <class T>
void F_DsDestroy(CInstance*, CInstance*, int, RValue* args, RValue&) {
    if (Lookup<T>(args[0])) Table<T>().Destroy(args[0]);
}

template <class T>
void F_DsClear(CInstance*, CInstance*, int, RValue* args, RValue&) {
    if (T* ds = Lookup<T>(args[0])) ds->Clear();
}

// Both ids must exist; one report covers either missing.
template <class T>
void F_DsCopy(CInstance*, CInstance*, int, RValue* args, RValue&) {
    T* ds = Table<T>().Find(args[0]);
    const T* source = Table<T>().Find(args[1]);
    if (ds == nullptr || source == nullptr) {
        ReportRuntimeError(kMessageNoDataStructure, false);
        return;
    }
    *ds = *source;
}

template <class T>
void F_DsSize(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    if (const T* ds = Lookup<T>(args[0])) result = static_cast<double>(ds->Size());
}

template <class T>
void F_DsEmpty(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    if (const T* ds = Lookup<T>(args[0])) result = ds->Size() == 0 ? 1.0 : 0.0;
}

template <class T>
void F_DsWrite(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const T* ds = Lookup<T>(args[0]);
    if (ds == nullptr) return;
    CStream stream;
    stream.WriteInteger(T::kFormat);
    ds->Write(stream);
    result = RValue(StreamToHex(stream));
}

// Another kind's form or garbage leaves the container as it was; so does truncated or
// inconsistent data, which is read into a fresh container that replaces the old one only
// when the whole form has been read.
template <class T>
void F_DsRead(CInstance*, CInstance*, int, RValue* args, RValue&) {
    T* ds = Lookup<T>(args[0]);
    if (ds == nullptr) return;
    CStream stream;
    HexToStream(args[1].text(), stream);
    try {
        if (stream.ReadInteger() != T::kFormat) return;
        T fresh;
        fresh.Read(stream);
        *ds = std::move(fresh);
    } catch (const StreamError&) {
    }
}

// ---- Stacks -----------------------------------------------------------------------

void F_DsStackPush(CInstance*, CInstance*, int, RValue* args, RValue&) {
    if (CDS_Stack* s = Lookup<CDS_Stack>(args[0])) s->items.push_back(args[1]);
}

// kRemove 1 for pop, 0 for top.
template <int kRemove>
void F_DsStackTop(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    CDS_Stack* s = Lookup<CDS_Stack>(args[0]);
    if (s == nullptr || s->items.empty()) return;
    result = s->items.back();
    if (kRemove) s->items.pop_back();
}

// ---- Queues -----------------------------------------------------------------------

void F_DsQueueEnqueue(CInstance*, CInstance*, int, RValue* args, RValue&) {
    if (CDS_Queue* q = Lookup<CDS_Queue>(args[0])) q->items.push_back(args[1]);
}

void F_DsQueueDequeue(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    if (CDS_Queue* q = Lookup<CDS_Queue>(args[0])) result = q->Dequeue();
}

void F_DsQueueHead(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const CDS_Queue* q = Lookup<CDS_Queue>(args[0]);
    if (q != nullptr && q->Size() > 0) result = q->items[q->head];
}

void F_DsQueueTail(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const CDS_Queue* q = Lookup<CDS_Queue>(args[0]);
    if (q != nullptr && q->Size() > 0) result = q->items.back();
}

// ---- Lists ------------------------------------------------------------------------

// A position within [0, size + extra), or -1.
int64_t ListPosition(const CDS_List& list, const RValue& position, size_t extra) {
    const int64_t pos = RoundToInt(position.real());
    return pos >= 0 && pos < static_cast<int64_t>(list.items.size() + extra) ? pos : -1;
}

void F_DsListAdd(CInstance*, CInstance*, int, RValue* args, RValue&) {
    if (CDS_List* l = Lookup<CDS_List>(args[0])) l->items.push_back(args[1]);
}

void F_DsListInsert(CInstance*, CInstance*, int, RValue* args, RValue&) {
    CDS_List* l = Lookup<CDS_List>(args[0]);
    if (l == nullptr) return;
    const int64_t pos = ListPosition(*l, args[1], 1);
    if (pos >= 0) l->items.insert(l->items.begin() + pos, args[2]);
}

void F_DsListReplace(CInstance*, CInstance*, int, RValue* args, RValue&) {
    CDS_List* l = Lookup<CDS_List>(args[0]);
    if (l == nullptr) return;
    const int64_t pos = ListPosition(*l, args[1], 0);
    if (pos >= 0) l->items[static_cast<size_t>(pos)] = args[2];
}

void F_DsListDelete(CInstance*, CInstance*, int, RValue* args, RValue&) {
    CDS_List* l = Lookup<CDS_List>(args[0]);
    if (l == nullptr) return;
    const int64_t pos = ListPosition(*l, args[1], 0);
    if (pos >= 0) l->items.erase(l->items.begin() + pos);
}

void F_DsListFindIndex(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const CDS_List* l = Lookup<CDS_List>(args[0]);
    if (l == nullptr) return;
    const auto at = std::find_if(l->items.begin(), l->items.end(),
                                 [&](const RValue& v) { return CompareValues(v, args[1]) == 0; });
    result = at == l->items.end() ? -1.0 : static_cast<double>(at - l->items.begin());
}

void F_DsListFindValue(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const CDS_List* l = Lookup<CDS_List>(args[0]);
    if (l == nullptr) return;
    const int64_t pos = ListPosition(*l, args[1], 0);
    if (pos >= 0) result = l->items[static_cast<size_t>(pos)];
}

// Whether the comparison is a strict weak order on these values, so that any stable
// sort agrees with insertion sort: no infinity or NaN (which compare unlike ordered
// values), and each run of reals that lie within the precision of their neighbours lies
// within the precision end to end, which makes "compares equal" transitive.
bool ComparesConsistently(const std::vector<RValue>& items) {
    std::vector<double> reals;
    for (const RValue& item : items) {
        if (!item.isReal()) continue;
        if (!std::isfinite(item.real())) return false;
        reals.push_back(item.real());
    }
    std::sort(reals.begin(), reals.end());
    size_t run = 0;
    for (size_t i = 1; i < reals.size(); ++i) {
        if (CompareReals(reals[i - 1], reals[i]) != 0) {
            run = i;
        } else if (CompareReals(reals[run], reals[i]) != 0) {
            return false;
        }
    }
    return true;
}

// Insertion sort from the front, which fixes where equal values end up: ascending keeps
// them in order; descending moves each value left past equal ones, reversing them.
void InsertionSort(std::vector<RValue>& items, bool ascending) {
    for (size_t i = 1; i < items.size(); ++i) {
        RValue value = std::move(items[i]);
        size_t j = i;
        while (j > 0 && (ascending ? CompareValues(items[j - 1], value) > 0
                                   : CompareValues(items[j - 1], value) <= 0)) {
            items[j] = std::move(items[j - 1]);
            --j;
        }
        items[j] = std::move(value);
    }
}

// The order of an insertion sort. Where the comparison is consistent a stable merge sort
// gives the same order in O(n log n): descending, on the reversed list, so that equal
// values end reversed. Near-equal values, where the tolerance is not transitive, keep
// the insertion sort itself. An invalid id is silently ignored.
void F_DsListSort(CInstance*, CInstance*, int, RValue* args, RValue&) {
    CDS_List* l = Table<CDS_List>().Find(args[0]);
    if (l == nullptr) return;
    const bool ascending = args[1].truth();
    std::vector<RValue>& items = l->items;
    if (!ComparesConsistently(items)) {
        InsertionSort(items, ascending);
    } else if (ascending) {
        std::stable_sort(items.begin(), items.end(),
                         [](const RValue& a, const RValue& b) { return CompareValues(a, b) < 0; });
    } else {
        std::reverse(items.begin(), items.end());
        std::stable_sort(items.begin(), items.end(),
                         [](const RValue& a, const RValue& b) { return CompareValues(a, b) > 0; });
    }
}

void F_DsListShuffle(CInstance*, CInstance*, int, RValue* args, RValue&) {
    CDS_List* l = Lookup<CDS_List>(args[0]);
    if (l == nullptr) return;
    const auto n = static_cast<int64_t>(l->items.size());
    for (int64_t k = 0; k < 8 * n; ++k) {
        const int64_t a = RandomDraw(n);
        const int64_t b = RandomDraw(n);
        std::swap(l->items[static_cast<size_t>(a)], l->items[static_cast<size_t>(b)]);
    }
}

// ---- Maps -------------------------------------------------------------------------

void F_DsMapAdd(CInstance*, CInstance*, int, RValue* args, RValue&) {
    CDS_Map* m = Lookup<CDS_Map>(args[0]);
    if (m == nullptr) return;
    m->Add(args[1], args[2]);
}

void F_DsMapReplace(CInstance*, CInstance*, int, RValue* args, RValue&) {
    CDS_Map* m = Lookup<CDS_Map>(args[0]);
    if (m == nullptr) return;
    const size_t at = m->Find(args[1]);
    if (at < m->Size()) m->SetValue(at, args[2]);
}

void F_DsMapDelete(CInstance*, CInstance*, int, RValue* args, RValue&) {
    CDS_Map* m = Lookup<CDS_Map>(args[0]);
    if (m == nullptr) return;
    const size_t at = m->Find(args[1]);
    if (at < m->Size()) m->Erase(at);
}

void F_DsMapExists(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    if (const CDS_Map* m = Lookup<CDS_Map>(args[0])) result = m->Find(args[1]) < m->Size() ? 1.0 : 0.0;
}

void F_DsMapFindValue(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const CDS_Map* m = Lookup<CDS_Map>(args[0]);
    if (m == nullptr) return;
    const size_t at = m->Find(args[1]);
    if (at < m->Size()) result = (*m)[at].value;
}

void F_DsMapFindPrevious(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const CDS_Map* m = Lookup<CDS_Map>(args[0]);
    if (m == nullptr) return;
    const size_t at = m->LowerBound(args[1]);
    if (at > 0) result = (*m)[at - 1].key;
}

void F_DsMapFindNext(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const CDS_Map* m = Lookup<CDS_Map>(args[0]);
    if (m == nullptr) return;
    const size_t at = m->UpperBound(args[1]);
    if (at < m->Size()) result = (*m)[at].key;
}

// kLast 0 for the smallest key, 1 for the largest.
template <int kLast>
void F_DsMapFindEnd(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const CDS_Map* m = Lookup<CDS_Map>(args[0]);
    if (m != nullptr && m->Size() > 0) result = kLast ? m->LastKey() : m->FirstKey();
}

// ---- Priority queues --------------------------------------------------------------

void F_DsPriorityAdd(CInstance*, CInstance*, int, RValue* args, RValue&) {
    if (CDS_Priority* p = Lookup<CDS_Priority>(args[0])) p->Add(args[1], args[2]);
}

void F_DsPriorityChangePriority(CInstance*, CInstance*, int, RValue* args, RValue&) {
    CDS_Priority* p = Lookup<CDS_Priority>(args[0]);
    if (p == nullptr) return;
    const size_t at = p->Find(args[1]);
    if (at < p->Size()) p->SetPriority(at, args[2]);
}

void F_DsPriorityFindPriority(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const CDS_Priority* p = Lookup<CDS_Priority>(args[0]);
    if (p == nullptr) return;
    const size_t at = p->Find(args[1]);
    if (at < p->Size()) result = p->Priority(at);
}

void F_DsPriorityDeleteValue(CInstance*, CInstance*, int, RValue* args, RValue&) {
    CDS_Priority* p = Lookup<CDS_Priority>(args[0]);
    if (p == nullptr) return;
    const size_t at = p->Find(args[1]);
    if (at < p->Size()) p->Remove(at);
}

// kSign -1 for the smallest priority, 1 for the largest; kRemove 1 deletes the entry.
template <int kSign, int kRemove>
void F_DsPriorityExtreme(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    CDS_Priority* p = Lookup<CDS_Priority>(args[0]);
    if (p == nullptr || p->Size() == 0) return;
    const size_t at = p->Extreme(kSign);
    result = kRemove ? p->Remove(at) : p->Value(at);
}

// ---- Grids ------------------------------------------------------------------------

enum GridOperation { kGridSet, kGridAdd, kGridMultiply };

// set stores the value; add adds reals and joins strings, else stores; multiply
// multiplies reals, else leaves the cell.
void UpdateCell(int operation, RValue& cell, const RValue& value) {
    const bool reals = cell.isReal() && value.isReal();
    if (operation == kGridAdd && reals) {
        cell = cell.real() + value.real();
    } else if (operation == kGridAdd && cell.isString() && value.isString()) {
        cell = RValue(cell.textCopy().append(value.text()));
    } else if (operation == kGridMultiply) {
        if (reals) cell = cell.real() * value.real();
    } else {
        cell = value;
    }
}

// A grid size from script values: rounded, negative as 0; nothing when the cells would
// exceed kMaxGridCells (reported).
bool GridSize(const RValue& w, const RValue& h, int64_t& width, int64_t& height) {
    width = std::max<int64_t>(RoundToInt(w.real()), 0);
    height = std::max<int64_t>(RoundToInt(h.real()), 0);
    if (width > kMaxGridCells || height > kMaxGridCells || width * height > kMaxGridCells) {
        ReportRuntimeError(kMessageGridTooLarge, false);
        return false;
    }
    return true;
}

// An inclusive rectangle of cells; empty when a low end passes its high end.
struct RCellRange {
    int64_t x1, y1, x2, y2;
};

// Corners in any order, clipped to the grid.
RCellRange ClampRegion(const CDS_Grid& grid, const RValue* corners) {
    const int64_t ax = RoundToInt(corners[0].real()), ay = RoundToInt(corners[1].real());
    const int64_t bx = RoundToInt(corners[2].real()), by = RoundToInt(corners[3].real());
    return {std::max<int64_t>(std::min(ax, bx), 0), std::max<int64_t>(std::min(ay, by), 0),
            std::min(std::max(ax, bx), grid.width - 1), std::min(std::max(ay, by), grid.height - 1)};
}

// Columns outer, rows inner.
template <class Visit>
void ForRange(const RCellRange& range, Visit visit) {
    for (int64_t x = range.x1; x <= range.x2; ++x) {
        for (int64_t y = range.y1; y <= range.y2; ++y) visit(x, y);
    }
}

// A bound given as a real, as a cell index clipped to [low, high]; NaN gives `low`.
int64_t ClipIndex(double bound, int64_t low, int64_t high) {
    if (!(bound > static_cast<double>(low))) return low;
    if (!(bound < static_cast<double>(high))) return high;
    return static_cast<int64_t>(bound);
}

// The cells with (x - xm)^2 + (y - ym)^2 <= r^2, scanning x from floor(xm - r) to
// ceil(xm + r) and y likewise, clipped to the grid.
template <class Visit>
void ForDisk(const CDS_Grid& grid, const RValue* disk, Visit visit) {
    const double xm = disk[0].real(), ym = disk[1].real(), r = disk[2].real();
    const RCellRange range{ClipIndex(std::floor(xm - r), 0, grid.width), ClipIndex(std::floor(ym - r), 0, grid.height),
                           ClipIndex(std::ceil(xm + r), -1, grid.width - 1),
                           ClipIndex(std::ceil(ym + r), -1, grid.height - 1)};
    ForRange(range, [&](int64_t x, int64_t y) {
        const double dx = static_cast<double>(x) - xm, dy = static_cast<double>(y) - ym;
        if (dx * dx + dy * dy <= r * r) visit(x, y);
    });
}

void F_DsGridCreate(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    int64_t width, height;
    if (!GridSize(args[0], args[1], width, height)) {
        result = -1.0;  // an id no grid has; 0 could name another grid
        return;
    }
    CDS_Grid grid;
    grid.Resize(width, height);
    result = static_cast<double>(Table<CDS_Grid>().Create(std::move(grid)));
}

void F_DsGridResize(CInstance*, CInstance*, int, RValue* args, RValue&) {
    CDS_Grid* g = Lookup<CDS_Grid>(args[0]);
    int64_t width, height;
    if (g != nullptr && GridSize(args[1], args[2], width, height)) g->Resize(width, height);
}

// kHeight 0 for the width, 1 for the height.
template <int kHeight>
void F_DsGridDimension(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    if (const CDS_Grid* g = Lookup<CDS_Grid>(args[0])) result = static_cast<double>(kHeight ? g->height : g->width);
}

void F_DsGridClear(CInstance*, CInstance*, int, RValue* args, RValue&) {
    if (CDS_Grid* g = Lookup<CDS_Grid>(args[0])) std::fill(g->cells.begin(), g->cells.end(), args[1]);
}

template <int kOperation>
void F_DsGridCell(CInstance*, CInstance*, int, RValue* args, RValue&) {
    CDS_Grid* g = Lookup<CDS_Grid>(args[0]);
    if (g == nullptr) return;
    const int64_t x = RoundToInt(args[1].real()), y = RoundToInt(args[2].real());
    if (g->Inside(x, y)) UpdateCell(kOperation, g->At(x, y), args[3]);
}

void F_DsGridGet(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    CDS_Grid* g = Lookup<CDS_Grid>(args[0]);
    if (g == nullptr) return;
    const int64_t x = RoundToInt(args[1].real()), y = RoundToInt(args[2].real());
    if (g->Inside(x, y)) result = g->At(x, y);
}

// (id, x1, y1, x2, y2, val)
template <int kOperation>
void F_DsGridRegion(CInstance*, CInstance*, int, RValue* args, RValue&) {
    CDS_Grid* g = Lookup<CDS_Grid>(args[0]);
    if (g == nullptr) return;
    ForRange(ClampRegion(*g, args + 1), [&](int64_t x, int64_t y) { UpdateCell(kOperation, g->At(x, y), args[5]); });
}

// (id, xm, ym, r, val)
template <int kOperation>
void F_DsGridDisk(CInstance*, CInstance*, int, RValue* args, RValue&) {
    CDS_Grid* g = Lookup<CDS_Grid>(args[0]);
    if (g == nullptr) return;
    ForDisk(*g, args + 1, [&](int64_t x, int64_t y) { UpdateCell(kOperation, g->At(x, y), args[4]); });
}

// (id, source, x1, y1, x2, y2, xpos, ypos). The source cells are taken first, so a
// region copied onto an overlapping part of the same grid reads the untouched values.
template <int kOperation>
void F_DsGridGridRegion(CInstance*, CInstance*, int, RValue* args, RValue&) {
    CDS_Grid* g = Table<CDS_Grid>().Find(args[0]);
    CDS_Grid* source = Table<CDS_Grid>().Find(args[1]);
    if (g == nullptr || source == nullptr) {
        ReportRuntimeError(kMessageNoDataStructure, false);
        return;
    }
    const RCellRange range = ClampRegion(*source, args + 2);
    std::vector<RValue> taken;
    ForRange(range, [&](int64_t x, int64_t y) { taken.push_back(source->At(x, y)); });
    // Any place beyond 2^40 is outside every grid; the bound keeps the sums below from
    // overflowing.
    constexpr int64_t kFar = int64_t{1} << 40;
    const int64_t xpos = std::clamp<int64_t>(RoundToInt(args[6].real()), -kFar, kFar);
    const int64_t ypos = std::clamp<int64_t>(RoundToInt(args[7].real()), -kFar, kFar);
    size_t next = 0;
    ForRange(range, [&](int64_t x, int64_t y) {
        const int64_t tx = xpos + (x - range.x1), ty = ypos + (y - range.y1);
        const RValue& value = taken[next++];
        if (g->Inside(tx, ty)) UpdateCell(kOperation, g->At(tx, ty), value);
    });
}

enum GridAggregate { kGridSum, kGridMax, kGridMin, kGridMean };

// Only cells holding reals count; the maximum starts from -100000000 and the minimum
// from 100000000, which is also the answer when no real is found.
class RAggregate {
public:
    void Add(const RValue& cell) {
        if (!cell.isReal()) return;
        sum_ += cell.real();
        max_ = std::max(max_, cell.real());
        min_ = std::min(min_, cell.real());
        ++count_;
    }
    double Result(int aggregate) const {
        switch (aggregate) {
            case kGridSum: return sum_;
            case kGridMax: return max_;
            case kGridMin: return min_;
            default: return count_ == 0 ? 0.0 : sum_ / static_cast<double>(count_);
        }
    }

private:
    double sum_ = 0;
    double max_ = -100000000.0;
    double min_ = 100000000.0;
    int64_t count_ = 0;
};

// (id, x1, y1, x2, y2)
template <int kAggregate>
void F_DsGridRegionAggregate(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    CDS_Grid* g = Lookup<CDS_Grid>(args[0]);
    if (g == nullptr) return;
    RAggregate aggregate;
    ForRange(ClampRegion(*g, args + 1), [&](int64_t x, int64_t y) { aggregate.Add(g->At(x, y)); });
    result = aggregate.Result(kAggregate);
}

// (id, xm, ym, r)
template <int kAggregate>
void F_DsGridDiskAggregate(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    CDS_Grid* g = Lookup<CDS_Grid>(args[0]);
    if (g == nullptr) return;
    RAggregate aggregate;
    ForDisk(*g, args + 1, [&](int64_t x, int64_t y) { aggregate.Add(g->At(x, y)); });
    result = aggregate.Result(kAggregate);
}

enum GridSearch { kGridExists, kGridX, kGridY };

// The answer of a search that stopped at (x, y), or found nothing (x = -1).
double SearchResult(int search, int64_t x, int64_t y) {
    if (search == kGridExists) return x >= 0 ? 1.0 : 0.0;
    if (x < 0) return 0.0;
    return static_cast<double>(search == kGridX ? x : y);
}

// (id, x1, y1, x2, y2, val)
template <int kSearch>
void F_DsGridRegionSearch(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    CDS_Grid* g = Lookup<CDS_Grid>(args[0]);
    if (g == nullptr) return;
    int64_t found_x = -1, found_y = -1;
    ForRange(ClampRegion(*g, args + 1), [&](int64_t x, int64_t y) {
        if (found_x < 0 && CompareValues(g->At(x, y), args[5]) == 0) {
            found_x = x;
            found_y = y;
        }
    });
    result = SearchResult(kSearch, found_x, found_y);
}

// (id, xm, ym, r, val)
template <int kSearch>
void F_DsGridDiskSearch(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    CDS_Grid* g = Lookup<CDS_Grid>(args[0]);
    if (g == nullptr) return;
    int64_t found_x = -1, found_y = -1;
    ForDisk(*g, args + 1, [&](int64_t x, int64_t y) {
        if (found_x < 0 && CompareValues(g->At(x, y), args[4]) == 0) {
            found_x = x;
            found_y = y;
        }
    });
    result = SearchResult(kSearch, found_x, found_y);
}

// Each swap draws x1, x2 from the width, then y1, y2 from the height.
void F_DsGridShuffle(CInstance*, CInstance*, int, RValue* args, RValue&) {
    CDS_Grid* g = Lookup<CDS_Grid>(args[0]);
    if (g == nullptr) return;
    for (int64_t k = 0; k < 8 * g->width * g->height; ++k) {
        const int64_t x1 = RandomDraw(g->width), x2 = RandomDraw(g->width);
        const int64_t y1 = RandomDraw(g->height), y2 = RandomDraw(g->height);
        std::swap(g->At(x1, y1), g->At(x2, y2));
    }
}

const FunctionDef kDataStructureFunctions[] = {
    {"ds_set_precision", F_DsSetPrecision, 1},

    {"ds_stack_create", F_DsCreate<CDS_Stack>, 0},
    {"ds_stack_destroy", F_DsDestroy<CDS_Stack>, 1},
    {"ds_stack_clear", F_DsClear<CDS_Stack>, 1},
    {"ds_stack_copy", F_DsCopy<CDS_Stack>, 2},
    {"ds_stack_size", F_DsSize<CDS_Stack>, 1},
    {"ds_stack_empty", F_DsEmpty<CDS_Stack>, 1},
    {"ds_stack_push", F_DsStackPush, 2},
    {"ds_stack_pop", F_DsStackTop<1>, 1},
    {"ds_stack_top", F_DsStackTop<0>, 1},
    {"ds_stack_write", F_DsWrite<CDS_Stack>, 1},
    {"ds_stack_read", F_DsRead<CDS_Stack>, 2},

    {"ds_queue_create", F_DsCreate<CDS_Queue>, 0},
    {"ds_queue_destroy", F_DsDestroy<CDS_Queue>, 1},
    {"ds_queue_clear", F_DsClear<CDS_Queue>, 1},
    {"ds_queue_copy", F_DsCopy<CDS_Queue>, 2},
    {"ds_queue_size", F_DsSize<CDS_Queue>, 1},
    {"ds_queue_empty", F_DsEmpty<CDS_Queue>, 1},
    {"ds_queue_enqueue", F_DsQueueEnqueue, 2},
    {"ds_queue_dequeue", F_DsQueueDequeue, 1},
    {"ds_queue_head", F_DsQueueHead, 1},
    {"ds_queue_tail", F_DsQueueTail, 1},
    {"ds_queue_write", F_DsWrite<CDS_Queue>, 1},
    {"ds_queue_read", F_DsRead<CDS_Queue>, 2},

    {"ds_list_create", F_DsCreate<CDS_List>, 0},
    {"ds_list_destroy", F_DsDestroy<CDS_List>, 1},
    {"ds_list_clear", F_DsClear<CDS_List>, 1},
    {"ds_list_copy", F_DsCopy<CDS_List>, 2},
    {"ds_list_size", F_DsSize<CDS_List>, 1},
    {"ds_list_empty", F_DsEmpty<CDS_List>, 1},
    {"ds_list_add", F_DsListAdd, 2},
    {"ds_list_insert", F_DsListInsert, 3},
    {"ds_list_replace", F_DsListReplace, 3},
    {"ds_list_delete", F_DsListDelete, 2},
    {"ds_list_find_index", F_DsListFindIndex, 2},
    {"ds_list_find_value", F_DsListFindValue, 2},
    {"ds_list_sort", F_DsListSort, 2},
    {"ds_list_shuffle", F_DsListShuffle, 1},
    {"ds_list_write", F_DsWrite<CDS_List>, 1},
    {"ds_list_read", F_DsRead<CDS_List>, 2},

    {"ds_map_create", F_DsCreate<CDS_Map>, 0},
    {"ds_map_destroy", F_DsDestroy<CDS_Map>, 1},
    {"ds_map_clear", F_DsClear<CDS_Map>, 1},
    {"ds_map_copy", F_DsCopy<CDS_Map>, 2},
    {"ds_map_size", F_DsSize<CDS_Map>, 1},
    {"ds_map_empty", F_DsEmpty<CDS_Map>, 1},
    {"ds_map_add", F_DsMapAdd, 3},
    {"ds_map_replace", F_DsMapReplace, 3},
    {"ds_map_delete", F_DsMapDelete, 2},
    {"ds_map_exists", F_DsMapExists, 2},
    {"ds_map_find_value", F_DsMapFindValue, 2},
    {"ds_map_find_previous", F_DsMapFindPrevious, 2},
    {"ds_map_find_next", F_DsMapFindNext, 2},
    {"ds_map_find_first", F_DsMapFindEnd<0>, 1},
    {"ds_map_find_last", F_DsMapFindEnd<1>, 1},
    {"ds_map_write", F_DsWrite<CDS_Map>, 1},
    {"ds_map_read", F_DsRead<CDS_Map>, 2},

    {"ds_priority_create", F_DsCreate<CDS_Priority>, 0},
    {"ds_priority_destroy", F_DsDestroy<CDS_Priority>, 1},
    {"ds_priority_clear", F_DsClear<CDS_Priority>, 1},
    {"ds_priority_copy", F_DsCopy<CDS_Priority>, 2},
    {"ds_priority_size", F_DsSize<CDS_Priority>, 1},
    {"ds_priority_empty", F_DsEmpty<CDS_Priority>, 1},
    {"ds_priority_add", F_DsPriorityAdd, 3},
    {"ds_priority_change_priority", F_DsPriorityChangePriority, 3},
    {"ds_priority_find_priority", F_DsPriorityFindPriority, 2},
    {"ds_priority_delete_value", F_DsPriorityDeleteValue, 2},
    {"ds_priority_find_min", F_DsPriorityExtreme<-1, 0>, 1},
    {"ds_priority_find_max", F_DsPriorityExtreme<1, 0>, 1},
    {"ds_priority_delete_min", F_DsPriorityExtreme<-1, 1>, 1},
    {"ds_priority_delete_max", F_DsPriorityExtreme<1, 1>, 1},
    {"ds_priority_write", F_DsWrite<CDS_Priority>, 1},
    {"ds_priority_read", F_DsRead<CDS_Priority>, 2},

    {"ds_grid_create", F_DsGridCreate, 2},
    {"ds_grid_destroy", F_DsDestroy<CDS_Grid>, 1},
    {"ds_grid_copy", F_DsCopy<CDS_Grid>, 2},
    {"ds_grid_resize", F_DsGridResize, 3},
    {"ds_grid_width", F_DsGridDimension<0>, 1},
    {"ds_grid_height", F_DsGridDimension<1>, 1},
    {"ds_grid_clear", F_DsGridClear, 2},
    {"ds_grid_set", F_DsGridCell<kGridSet>, 4},
    {"ds_grid_add", F_DsGridCell<kGridAdd>, 4},
    {"ds_grid_multiply", F_DsGridCell<kGridMultiply>, 4},
    {"ds_grid_get", F_DsGridGet, 3},
    {"ds_grid_set_region", F_DsGridRegion<kGridSet>, 6},
    {"ds_grid_add_region", F_DsGridRegion<kGridAdd>, 6},
    {"ds_grid_multiply_region", F_DsGridRegion<kGridMultiply>, 6},
    {"ds_grid_set_disk", F_DsGridDisk<kGridSet>, 5},
    {"ds_grid_add_disk", F_DsGridDisk<kGridAdd>, 5},
    {"ds_grid_multiply_disk", F_DsGridDisk<kGridMultiply>, 5},
    {"ds_grid_set_grid_region", F_DsGridGridRegion<kGridSet>, 8},
    {"ds_grid_add_grid_region", F_DsGridGridRegion<kGridAdd>, 8},
    {"ds_grid_multiply_grid_region", F_DsGridGridRegion<kGridMultiply>, 8},
    {"ds_grid_get_sum", F_DsGridRegionAggregate<kGridSum>, 5},
    {"ds_grid_get_max", F_DsGridRegionAggregate<kGridMax>, 5},
    {"ds_grid_get_min", F_DsGridRegionAggregate<kGridMin>, 5},
    {"ds_grid_get_mean", F_DsGridRegionAggregate<kGridMean>, 5},
    {"ds_grid_get_disk_sum", F_DsGridDiskAggregate<kGridSum>, 4},
    {"ds_grid_get_disk_max", F_DsGridDiskAggregate<kGridMax>, 4},
    {"ds_grid_get_disk_min", F_DsGridDiskAggregate<kGridMin>, 4},
    {"ds_grid_get_disk_mean", F_DsGridDiskAggregate<kGridMean>, 4},
    {"ds_grid_value_exists", F_DsGridRegionSearch<kGridExists>, 6},
    {"ds_grid_value_x", F_DsGridRegionSearch<kGridX>, 6},
    {"ds_grid_value_y", F_DsGridRegionSearch<kGridY>, 6},
    {"ds_grid_value_disk_exists", F_DsGridDiskSearch<kGridExists>, 5},
    {"ds_grid_value_disk_x", F_DsGridDiskSearch<kGridX>, 5},
    {"ds_grid_value_disk_y", F_DsGridDiskSearch<kGridY>, 5},
    {"ds_grid_shuffle", F_DsGridShuffle, 1},
    {"ds_grid_write", F_DsWrite<CDS_Grid>, 1},
    {"ds_grid_read", F_DsRead<CDS_Grid>, 2},
};

}  // namespace

int CompareValues(const RValue& a, const RValue& b) {
    if (a.isReal() && b.isReal()) return CompareReals(a.real(), b.real());
    if (a.isString() && b.isString()) {
        const int order = a.text().compare(b.text());
        return (order > 0) - (order < 0);
    }
    return a.isReal() ? -1 : 1;
}

std::span<const FunctionDef> DataStructureFunctions() { return kDataStructureFunctions; }

void ResetDataStructures() {
    Table<CDS_Stack>() = {};
    Table<CDS_Queue>() = {};
    Table<CDS_List>() = {};
    Table<CDS_Map>() = {};
    Table<CDS_Priority>() = {};
    Table<CDS_Grid>() = {};
    g_precision = 1e-8;
}

}  // namespace quillon
