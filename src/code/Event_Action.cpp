#include "code/Event_Action.h"

#include <array>
#include <utility>
#include <vector>

#include "code/Code_Exec.h"
#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "code/Code_Phase2.h"
#include "debug/Code_Error.h"
#include "resources/Resource_Sections.h"

namespace quillon {

namespace {
// Argument kinds of an action record, and what compiling makes of them.
constexpr int32_t kArgumentExpression = 0;
constexpr int32_t kArgumentText = 1;
constexpr int32_t kArgumentStringOrExpression = 2;
constexpr int32_t kArgumentLongText = 15;
constexpr int32_t kArgumentConstant = -1;

bool RelativeFor(const CAction& action) { return action.use_relative && action.relative; }

// The value of argument i: a constant, or its expression evaluated for self and other.
// A failed evaluation is reported and leaves what it produced in the slot.
void ArgumentValue(CInstance* self, CInstance* other, const CAction& action, int i, RValue& slot) {
    const size_t at = static_cast<size_t>(i);
    if (action.argument_kinds[at] == kArgumentExpression && action.argument_code[at]) {
        ExecuteCodeReport(self, other, *action.argument_code[at], slot);
    } else {
        slot = action.argument_values[at];
    }
}

void CallFunction(CInstance* self, CInstance* other, const CAction& action, RValue& result) {
    ArgumentRelative() = RelativeFor(action);
    std::array<RValue, kMaxArguments> args;
    const int argc = std::min(action.argument_count, kMaxActionArguments);
    for (int i = 0; i < argc; ++i) ArgumentValue(self, other, action, i, args[static_cast<size_t>(i)]);
    result = 0.0;
    const int32_t id = action.function_index;
    if (id >= kExtensionIdBase) {
        if (const RExtensionFunction* f = ExtensionFunctionAt(id - kExtensionIdBase)) {
            f->handler(self, other, argc, args.data(), result);
        }
    } else if (id >= kScriptIdBase) {
        // A failing script is reported here as the library's script-calling functions
        // do, so that its error is not lost.
        CallScriptReport(id - kScriptIdBase, self, other, result, args.data(), argc);
    } else if (id >= 0 && static_cast<size_t>(id) < BuiltinFunctions().size()) {
        BuiltinFunctions()[static_cast<size_t>(id)].handler(self, other, argc, args.data(), result);
    }
}

void RunCode(CInstance* self, CInstance* other, const CAction& action, RValue& result) {
    std::array<RValue, kMaxArguments>& store = ArgumentStore();
    const int argc = std::min(action.argument_count, kMaxActionArguments);
    std::array<RValue, kMaxActionArguments> saved;
    for (int i = 0; i < argc; ++i) saved[static_cast<size_t>(i)] = store[static_cast<size_t>(i)];
    const bool savedRelative = ArgumentRelative();
    ArgumentRelative() = RelativeFor(action);
    for (int i = 0; i < argc; ++i) ArgumentValue(self, other, action, i, store[static_cast<size_t>(i)]);
    if (action.compiled_code) ExecuteCodeReport(self, other, *action.compiled_code, result);
    for (int i = 0; i < argc; ++i) store[static_cast<size_t>(i)] = std::move(saved[static_cast<size_t>(i)]);
    ArgumentRelative() = savedRelative;
}

// Compiles `text` into a new code; on failure reports header + CR + the located
// message as a fatal error.
std::shared_ptr<CCode> CompileOrReport(const std::string& text, bool expression, const std::string& header) {
    auto code = std::make_shared<CCode>(text, expression);
    if (Compile(*code)) return code;
    const std::string message = header + "\r" + Errors().text;
    ClearErrorFlag();
    ShowError(message, true);
    return nullptr;
}

template <class T, class Each>
bool ForEachExisting(CResourceList<T>& list, Each each) {
    for (int32_t i = 0; i < list.Count(); ++i) {
        if (T* item = list.Get(i); item && !each(i, *item)) return false;
    }
    return true;
}

// The compiled codes that the game's resources keep: scripts and trigger conditions.
struct CompiledStore {
    std::vector<std::unique_ptr<CCode>> scripts;
    std::vector<std::shared_ptr<CCode>> triggers;
};

CompiledStore& Store() {
    static CompiledStore store;
    return store;
}

// Resource names are constants holding their index, kind by kind in this order.
bool FindResourceName(std::string_view name, double& index) {
    const auto search = [&](auto& list) {
        const int32_t found = list.FindByName(name);
        if (found >= 0) index = found;
        return found >= 0;
    };
    if (search(Objects()) || search(Sprites()) || search(Sounds()) || search(Backgrounds()) ||
        search(Paths()) || search(Fonts()) || search(TimeLines()) || search(Scripts()) || search(Rooms())) {
        return true;
    }
    const int32_t trigger = FindTriggerByConstantName(name);
    index = trigger;
    return trigger >= 0;
}
bool CompileAction(CAction& action) {
    if (action.kind == kActionVariable) {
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
            kind = !text.empty() && (text[0] == '"' || text[0] == '\'') ? kArgumentExpression : kArgumentText;
        }
        if (kind == kArgumentText || kind == kArgumentLongText) {
            action.argument_values[at] = RValue(text);
            kind = kArgumentConstant;
        } else {
            kind = kArgumentExpression;
            std::shared_ptr<CCode> code = CompileOrReport(text, true, "COMPILATION ERROR in argument " + std::to_string(i));
            if (!code) return false;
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

bool CompileEvent(CEvent& event) {
    for (CAction& action : event.actions) {
        if (!CompileAction(action)) return false;
    }
    return true;
}

}  // namespace

void RunAction(CInstance* self, CInstance* other, const CAction& action, RValue& result) {
    result = 0.0;
    if (action.execution == kExecuteFunction) CallFunction(self, other, action, result);
    else if (action.execution == kExecuteCode) RunCode(self, other, action, result);
}

bool AskAction(CInstance* self, CInstance* other, const CAction& action) {
    RValue result;
    RunAction(self, other, action, result);
    const bool yes = !result.isString() && result.real() >= 0.5;
    return yes != action.is_not;
}

bool CallScriptReport(int index, CInstance* self, CInstance* other, RValue& result, const RValue* args, int argc) {
    if (CallScript(index, self, other, result, args, argc)) return true;
    if (ErrorFlag()) {
        const std::string text = Errors().text;
        ClearErrorFlag();
        ReportRuntimeError(text, false);
    }
    return false;
}

bool CompileScripts() {
    CompiledStore& store = Store();
    ClearScripts();
    store.scripts.clear();
    // Every script joins the function name space first, so that scripts can call each
    // other; an empty slot keeps its index with no code.
    for (int32_t i = 0; i < Scripts().Count(); ++i) {
        const CScript* script = Scripts().Get(i);
        store.scripts.push_back(script ? std::make_unique<CCode>(script->source, false) : nullptr);
        AddScript(script ? Scripts().GetName(i) : std::string(), store.scripts.back().get());
    }
    for (int32_t i = 0; i < Scripts().Count(); ++i) {
        CCode* code = store.scripts[static_cast<size_t>(i)].get();
        if (!code || Compile(*code)) continue;
        const std::string message = "COMPILATION ERROR in Script: " + Scripts().GetName(i) + "\r" + Errors().text;
        ClearErrorFlag();
        ShowError(message, true);
        return false;
    }
    return true;
}

bool CompileTimeLines() {
    return ForEachExisting(TimeLines(), [](int32_t, CTimeLine& timeLine) {
        for (CTimeLine::Moment& moment : timeLine.moments) {
            if (!CompileEvent(moment.event)) return false;
        }
        return true;
    });
}

bool CompileObjects() {
    return ForEachExisting(Objects(), [](int32_t, CObject& object) {
        for (std::vector<CEvent>& events : object.events) {
            for (CEvent& event : events) {
                if (!CompileEvent(event)) return false;
            }
        }
        return true;
    });
}

bool CompileTriggers() {
    CompiledStore& store = Store();
    store.triggers.assign(static_cast<size_t>(Triggers().Count()), nullptr);
    return ForEachExisting(Triggers(), [&store](int32_t i, CTrigger& trigger) {
        std::shared_ptr<CCode> code =
            CompileOrReport(trigger.condition, false, "COMPILATION ERROR in condition of trigger " + trigger.name);
        store.triggers[static_cast<size_t>(i)] = code;
        return code != nullptr;
    });
}

void InstallResourceNameFinder() { SetResourceNameFinder(FindResourceName); }

const CCode* TriggerCondition(int32_t index) {
    const std::vector<std::shared_ptr<CCode>>& triggers = Store().triggers;
    return index >= 0 && static_cast<size_t>(index) < triggers.size() ? triggers[static_cast<size_t>(index)].get()
                                                                       : nullptr;
}

void ResetCompiledCode() { Store() = CompiledStore{}; }

}  // namespace quillon
