#include "code/RValue.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

namespace quillon {

RValue::RValue(std::string_view text) : kind_(kString) {
    void* memory = ::operator new(offsetof(SharedString, data) + text.size() + 1);
    str_ = static_cast<SharedString*>(memory);
    str_->refs = 1;
    str_->length = static_cast<uint32_t>(text.size());
    if (!text.empty()) std::memcpy(str_->data, text.data(), text.size());
    str_->data[text.size()] = '\0';
}

int64_t RoundToInt(double value) noexcept {
    if (std::isnan(value)) return 0;
    if (value >= 9.2e18) return INT64_MAX;
    if (value <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(std::nearbyint(value));
}

}  // namespace quillon
