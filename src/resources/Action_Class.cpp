/*
 * Turns the stored record of an action into a form that can be run. Function names are gathered
 * once into look-up tables; reading takes the fields in their fixed order and swaps the function's
 * name for its index; compiling then turns the texts into constants or compiled code. Compiling
 * follows reading and is done once per action, because it clears the texts it works from.
 */
#include "resources/Action_Class.h"

#include <algorithm>
#include <string>
#include <utility>

#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "debug/Code_Error.h"
#include "resources/Extension_Main.h"
#include "resources/Resource_List.h"
#include "resources/Script_Main.h"
#include "support/Support_Stream.h"

namespace quillon {

CFunctionBinder::CFunctionBinder() {
    // emplace keeps the first entry of a name, which is the one each rule asks for.
    const CResourceList<CScript>& scripts = Scripts();
    for (int32_t i = 0; i < scripts.Count(); ++i) {
        // The index in the list counts, gaps included: with script 1 deleted, script 2 still gets
        // kScriptIdBase + 2.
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
    // The order of the tables is the precedence, so a script hides an extension function or a
    // built-in one of the same name.
    for (const auto* table : {&scripts_, &extensions_, &builtins_}) {
        if (auto found = table->find(key); found != table->end()) return found->second;
    }
    return -1;
}

bool CAction::Read(CStream& stream, const CFunctionBinder& binder) {
    // With another version, nothing after the version number is read and the action's fields stay
    // as they were.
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
        // Surplus entries are still read from the stream, or the fields after them would be taken
        // from the wrong place.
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

std::shared_ptr<CCode> CompileOrReport(const std::string& text, bool expression, const std::string& header) {
    auto code = std::make_shared<CCode>(text, expression);
    if (Compile(*code)) return code;
    // The compiler's text is copied into the message before the error flag is cleared, and
    // ShowError starts with the flag down.
    const std::string message = header + "\r" + Errors().text;
    ClearErrorFlag();
    ShowError(message, true);
    return nullptr;
}

bool CAction::Compile() {
    CAction& action = *this;
    if (action.kind == kActionVariable) {
        // The texts "score" and "10" become "score = 10", or "score += 10" when relative. The
        // argument count drops to 0 so that the loop below does not compile the same texts again
        // as arguments.
        action.code = action.argument_texts[0] + (action.relative ? " += " : " = ") + action.argument_texts[1];
        action.kind = kActionNormal;
        action.argument_count = 0;
    } else if (action.kind == kActionCode) {
        action.code = action.argument_texts[0];
        action.kind = kActionNormal;
        action.argument_count = 0;
    }
    if (action.execution == kExecuteCode) {
        action.compiled_code = CompileOrReport(action.code, false, "COMPILATION ERROR in code action");
        if (!action.compiled_code) return false;
    }
    action.code.clear();
    for (std::shared_ptr<CCode>& code : action.argument_code) code.reset();
    for (int i = 0; i < action.argument_count; ++i) {
        const size_t at = static_cast<size_t>(i);
        int32_t& kind = action.argument_kinds[at];
        std::string& text = action.argument_texts[at];
        if (kind == kArgumentStringOrExpression) {
            // The first character decides: "Hello" typed without quotes is plain text, while a
            // text that opens with a single or double quote is compiled as an expression. An empty
            // text becomes an empty string constant.
            kind = !text.empty() && (text[0] == '"' || text[0] == '\'') ? kArgumentExpression : kArgumentText;
        }
        if (kind == kArgumentText || kind == kArgumentLongText) {
            action.argument_values[at] = RValue(text);
            kind = kArgumentConstant;
        } else {
            // Every kind other than the text kinds is compiled as an expression. As `kind` refers
            // to the action's own entry, running meets only constants and expressions.
            kind = kArgumentExpression;
            std::shared_ptr<CCode> code = CompileOrReport(text, true, "COMPILATION ERROR in argument " + std::to_string(i));
            if (!code) return false;
            // A constant result keeps just its value and the code is let go; otherwise the code is
            // kept to be evaluated when the action runs.
            if (code->kind == CCode::kConstant) {
                action.argument_values[at] = code->constant;
                kind = kArgumentConstant;
            } else {
                action.argument_code[at] = std::move(code);
            }
        }
        text.clear();
    }
    return true;
}

}  // namespace quillon
