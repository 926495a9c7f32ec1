// The resource list that every resource kind shares: one growable array of resources
// indexed by resource number, with a name per slot. An empty slot (null) is an absent
// or deleted resource; indices never move.
//
// Also the helpers every section reader uses: the wrapped-section walk, the guarded
// count read, and the sink through which loading messages reach the player.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/Support_Stream.h"

namespace quillon {

// The name of a resource that does not exist.
inline constexpr std::string_view kUndefinedName = "<undefined>";

// Messages raised while loading (an unbound action function, a bad extension package)
// are shown at once. The runner installs its message box; the default writes the text
// as one line to standard error.
using LoadMessageSink = void (*)(std::string_view message);
void SetLoadMessageSink(LoadMessageSink sink);
void ShowLoadMessage(std::string_view message);

// Inflates the next compressed block of the stream (int32 length, zlib data) into
// scratch, which is cleared first and rewound after. Reusing one scratch stream for a
// whole section keeps its buffer, so thousands of blocks cost no fresh allocations.
// Throws StreamError for truncated or corrupt data, and for a zlib stream that runs
// past its block.
void ReadCompressedInto(CStream& stream, CStream& scratch);


template <class T>
class CResourceList {
public:
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    bool Exists(int64_t index) const { return Get(index) != nullptr; }
    // None for an index out of range or an empty slot.
    T* Get(int64_t index) const {
        return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
    }
    std::string GetName(int64_t index) const {
        return Exists(index) ? names_[static_cast<size_t>(index)] : std::string(kUndefinedName);
    }
    // The first existing resource of exactly that name, or -1.
    int32_t FindByName(std::string_view name) const {
        for (size_t i = 0; i < items_.size(); ++i) {
            if (items_[i] && names_[i] == name) return static_cast<int32_t>(i);
        }
        return -1;
    }
    void Clear() {
        items_.clear();
        names_.clear();
    }
    // Removes the last slot, as a failed addition does.
    void RemoveLast() {
        if (items_.empty()) return;
        items_.pop_back();
        names_.pop_back();
    }
    // Empties a slot and drops its name; false when there is no resource there.
    bool Delete(int64_t index) {
        if (!Exists(index)) return false;
        items_[static_cast<size_t>(index)].reset();
        names_[static_cast<size_t>(index)].clear();
        return true;
    }
    // Appends a slot; a null item makes it empty (and its name is dropped).
    void Append(std::string name, std::unique_ptr<T> item) {
        names_.push_back(item ? std::move(name) : std::string());
        items_.push_back(std::move(item));
    }

private:
    std::vector<std::unique_ptr<T>> items_;
    std::vector<std::string> names_;
};

// The list's Add: a new resource at the end, named `prefix` followed by its index and
// filled by load(item); when that fails the slot goes again. The new index, or -1.
template <class T, class Load>
int32_t AddResource(CResourceList<T>& list, std::string_view prefix, Load load) {
    const int32_t index = list.Count();
    list.Append(std::string(prefix) + std::to_string(index), std::make_unique<T>());
    if (load(*list.Get(index))) return index;
    list.RemoveLast();
    return -1;
}

// A wrapped section: int32 section version, int32 count, then count compressed blocks,
// each an exists flag and, when set, the name and the record, read by read(item, block)
// (T::Read unless given). Replaces the list's content. False on another section version
// or at the first record that fails.
template <class T, class Reader>
bool LoadWrappedSection(CStream& stream, CResourceList<T>& list, int32_t version, Reader read) {
    list.Clear();
    if (stream.ReadInteger() != version) return false;
    int32_t count = 0;
    if (!ReadCount(stream, 4, count)) return false;
    CStream block;
    for (int32_t i = 0; i < count; ++i) {
        ReadCompressedInto(stream, block);
        if (!block.ReadBoolean()) {
            list.Append({}, nullptr);
            continue;
        }
        std::string name = block.ReadString();
        auto item = std::make_unique<T>();
        if (!read(*item, block)) return false;
        list.Append(std::move(name), std::move(item));
    }
    return true;
}

template <class T>
bool LoadWrappedSection(CStream& stream, CResourceList<T>& list, int32_t version) {
    return LoadWrappedSection(stream, list, version, [](T& item, CStream& block) { return item.Read(block); });
}

// Calls each(index, item) for every existing resource in index order; false as soon as
// one call gives false.
template <class T, class Each>
bool ForEachExisting(CResourceList<T>& list, Each each) {
    for (int32_t i = 0; i < list.Count(); ++i) {
        if (T* item = list.Get(i); item && !each(i, *item)) return false;
    }
    return true;
}

}  // namespace quillon
