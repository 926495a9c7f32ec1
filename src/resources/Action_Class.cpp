#include "resources/Action_Class.h"

#include <algorithm>

#include "code/Code_Function.h"
#include "resources/Extension_Main.h"
#include "resources/Resource_List.h"
#include "resources/Script_Main.h"
#include "support/Support_Stream.h"

namespace quillon {

CFunctionBinder::CFunctionBinder() {
    // emplace keeps the first entry of a name, which is the one each rule asks for.
    const CResourceList<CScript>& scripts = Scripts();
    for (int32_t i = 0; i < scripts.Count(); ++i) {
        if (scripts.Exists(i)) scripts_.emplace(scripts.GetName(i), kScriptIdBase + i);
    }
    for (const auto& package : ExtensionPackages()) {
        for (const CExtensionFile& file : package->files) {
            for (const CExtensionFunction& f : file.functions) {
                extensions_.emplace(f.name, kExtensionIdBase + f.id);
            }
        }
    }
    const std::vector<RFunction>& builtins = BuiltinFunctions();
    for (size_t i = 0; i < builtins.size(); ++i) builtins_.emplace(builtins[i].name, int32_t(i));
}

int32_t CFunctionBinder::Bind(std::string_view name) const {
    const std::string key(name);
    for (const auto* table : {&scripts_, &extensions_, &builtins_}) {
        if (auto found = table->find(key); found != table->end()) return found->second;
    }
    return -1;
}

bool CAction::Read(CStream& stream, const CFunctionBinder& binder) {
    if (stream.ReadInteger() != kActionRecordVersion) return false;
    library_id = stream.ReadInteger();
    action_id = stream.ReadInteger();
    kind = stream.ReadInteger();
    use_relative = stream.ReadBoolean();
    question = stream.ReadBoolean();
    use_applies_to = stream.ReadBoolean();
    execution = stream.ReadInteger();
    const std::string functionName = stream.ReadString();
    code = stream.ReadString();
    argument_count = std::clamp(stream.ReadInteger(), 0, kMaxActionArguments);
    int32_t count = 0;
    if (!ReadCount(stream, 4, count)) return false;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t argumentKind = stream.ReadInteger();
        if (i < kMaxActionArguments) argument_kinds[size_t(i)] = argumentKind;
    }
    applies_to = stream.ReadInteger();
    relative = stream.ReadBoolean();
    if (!ReadCount(stream, 4, count)) return false;
    for (int32_t i = 0; i < count; ++i) {
        std::string text = stream.ReadString();
        if (i < kMaxActionArguments) argument_texts[size_t(i)] = std::move(text);
    }
    is_not = stream.ReadBoolean();

    function_index = binder.Bind(functionName);
    if (execution == kExecuteFunction && function_index == -1) {
        ShowLoadMessage("Failed to locate action function " + functionName);
    }
    return true;
}

}  // namespace quillon
