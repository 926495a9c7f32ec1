/*
 * Holds the scripts, the library code pieces and the compiled codes in function-local statics,
 * each created on first use. Loading fills the first two; CompileScripts then turns the script
 * sources into codes and hands raw pointers to them to the function name space, while ownership
 * stays here.
 */
#include "resources/Script_Main.h"

#include <memory>

#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "debug/Code_Error.h"

namespace quillon {

CResourceList<CScript>& Scripts() {
    static CResourceList<CScript> list;
    return list;
}

std::vector<std::string>& LibraryInitCode() {
    static std::vector<std::string> pieces;
    return pieces;
}

bool LoadScriptSection(CStream& stream) {
    return LoadWrappedSection(stream, Scripts(), kScriptSectionVersion);
}

bool LoadLibraryInitCode(CStream& stream) {
    std::vector<std::string>& pieces = LibraryInitCode();
    // Cleared before the version check, so a refused section leaves no pieces from an earlier
    // load.
    pieces.clear();
    if (stream.ReadInteger() != kLibraryInitSectionVersion) return false;
    int32_t count = 0;
    if (!ReadCount(stream, 4, count)) return false;
    for (int32_t i = 0; i < count; ++i) pieces.push_back(stream.ReadString());
    return true;
}

namespace {
std::vector<std::unique_ptr<CCode>>& CompiledScripts() {
    static std::vector<std::unique_ptr<CCode>> scripts;
    return scripts;
}
}  // namespace

bool CompileScripts() {
    std::vector<std::unique_ptr<CCode>>& compiled = CompiledScripts();
    // AddScript was given raw pointers into the compiled list, so the registrations go before the
    // codes are destroyed.
    ClearScripts();
    compiled.clear();
    // Every script joins the function name space first, so that scripts can call each
    // other; an empty slot keeps its index with no code.
    for (int32_t i = 0; i < Scripts().Count(); ++i) {
        const CScript* script = Scripts().Get(i);
        // An entry is pushed for a missing script too, which keeps compiled[i] in step with script
        // i in the second loop.
        compiled.push_back(script ? std::make_unique<CCode>(script->source, false) : nullptr);
        AddScript(script ? Scripts().GetName(i) : std::string(), compiled.back().get());
    }
    for (int32_t i = 0; i < Scripts().Count(); ++i) {
        CCode* code = compiled[static_cast<size_t>(i)].get();
        if (!code || Compile(*code)) continue;
        const std::string message = "COMPILATION ERROR in Script: " + Scripts().GetName(i) + "\r" + Errors().text;
        ClearErrorFlag();
        ShowError(message, true);
        return false;
    }
    return true;
}

void ResetCompiledScripts() { CompiledScripts().clear(); }

}  // namespace quillon
