// Every ds_*_read: the first byte chooses the kind of data structure, the rest is the
// string it reads. What was read is written back, counted and destroyed.
#include <string_view>

#include "Fuzz_Support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillon;
    using fuzz::Call;
    static constexpr std::string_view kKinds[] = {"stack", "queue", "list", "map", "priority", "grid"};
    if (size < 1) return 0;
    const std::string kind(kKinds[data[0] % std::size(kKinds)]);
    const RValue text(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    const RValue id = kind == "grid" ? Call("ds_grid_create", {2.0, 3.0}) : Call("ds_" + kind + "_create", {});
    Call("ds_" + kind + "_read", {id, text});
    if (kind == "grid") {
        Call("ds_grid_width", {id});
        Call("ds_grid_get", {id, 1.0, 1.0});
    } else {
        Call("ds_" + kind + "_size", {id});
    }
    Call("ds_" + kind + "_write", {id});
    Call("ds_" + kind + "_destroy", {id});
    fuzz::EndRun();
    return 0;
}
