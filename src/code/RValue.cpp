#include "code/RValue.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

namespace quillon {

RValue::SharedString* RValue::Allocate(size_t capacity) {
    void* memory = ::operator new(offsetof(SharedString, data) + capacity + 1);
    auto* shared = static_cast<SharedString*>(memory);
    shared->refs = 1;
    shared->length = 0;
    shared->capacity = capacity;
    return shared;
}

RValue::RValue(std::string_view text) : kind_(kString) {
    str_ = Allocate(text.size());
    str_->length = text.size();
    if (!text.empty()) std::memcpy(str_->data, text.data(), text.size());
    str_->data[text.size()] = '\0';
}

RValue RValue::Repeated(std::string_view piece, size_t times) {
    RValue value;
    const size_t length = piece.size() * times;
    value.kind_ = kString;
    value.str_ = Allocate(length);
    value.str_->length = length;
    value.str_->data[length] = '\0';
    if (length == 0) return value;
    // Copy the piece once, then double what is there.
    std::memcpy(value.str_->data, piece.data(), piece.size());
    for (size_t done = piece.size(); done < length;) {
        const size_t chunk = std::min(done, length - done);
        std::memcpy(value.str_->data + done, value.str_->data, chunk);
        done += chunk;
    }
    return value;
}

void RValue::Append(std::string_view tail) {
    const std::string_view head = text();
    const size_t length = head.size() + tail.size();
    if (kind_ == kString && str_->refs == 1 && length <= str_->capacity) {
        if (!tail.empty()) std::memcpy(str_->data + head.size(), tail.data(), tail.size());
    } else {
        SharedString* grown = Allocate(std::max<size_t>(length + length / 2, 16));
        if (!head.empty()) std::memcpy(grown->data, head.data(), head.size());
        if (!tail.empty()) std::memcpy(grown->data + head.size(), tail.data(), tail.size());
        release();
        kind_ = kString;
        str_ = grown;
    }
    str_->length = length;
    str_->data[length] = '\0';
}

int64_t RoundToNearestEven(double value) noexcept {
    if (std::isnan(value)) return 0;
    if (value >= 9.2e18) return INT64_MAX;
    if (value <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(std::nearbyint(value));
}

}  // namespace quillon
