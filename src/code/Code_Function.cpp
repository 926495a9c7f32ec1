#include "code/Code_Function.h"

#include <stdexcept>

#include "library/Function_File.h"
#include "library/Function_Misc.h"

namespace quillon {

namespace {
std::vector<RFunction>& Registry() {
    static std::vector<RFunction> functions;
    return functions;
}
}  // namespace

void AddFunction(std::string_view name, BuiltinHandler handler, int argc) {
    std::string cut(name.substr(0, 64));
    for (const RFunction& f : Registry()) {
        if (f.name == cut) throw std::logic_error("duplicate built-in function " + cut);
    }
    Registry().push_back(RFunction{std::move(cut), handler, argc});
}

void AddFunctions(std::span<const FunctionDef> table) {
    for (const FunctionDef& def : table) AddFunction(def.name, def.handler, def.argc);
}

void RegisterBuiltinFunctions() {
    if (!Registry().empty()) return;
    // One line per library module, in registration order.
    AddFunctions(FileFunctionTable());
    AddFunctions(MiscFunctionTable());
}

const std::vector<RFunction>& BuiltinFunctions() { return Registry(); }

}  // namespace quillon
