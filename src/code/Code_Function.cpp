/*
 * Keeps three tables of callable functions (built-in, script and extension) and maps names to
 * integer ids and ids back to entries. The range of an id tells its table: built-ins use their
 * position from 0, scripts start at 100000 and extensions at 500000. Built-ins are only appended,
 * so their ids stay fixed, while scripts and extensions can be cleared and their ids reused.
 */
#include "code/Code_Function.h"

#include <limits>
#include <ostream>
#include <stdexcept>
#include <unordered_map>

namespace quillon {

namespace {
std::vector<RFunction>& Registry() {
    // Constructed on the first call, so the table exists however early a registration runs.
    static std::vector<RFunction> functions;
    return functions;
}
// In registration order, which is the order of the name look-up.
std::vector<RExtensionFunction>& Extensions() {
    static std::vector<RExtensionFunction> extensions;
    return extensions;
}
// The position in Extensions() of each id.
std::unordered_map<int, size_t>& ExtensionPositions() {
    static std::unordered_map<int, size_t> positions;
    return positions;
}
}  // namespace

// Filled only when a game is loaded, never during static initialisation.
std::vector<RScript> g_scripts;

void AddFunction(std::string_view name, BuiltinHandler handler, int argc) {
    // Cut before the duplicate test, so two names sharing their first 64 bytes collide and throw.
    std::string cut(name.substr(0, 64));
    for (const RFunction& f : Registry()) {
        if (f.name == cut) throw std::logic_error("duplicate built-in function " + cut);
    }
    Registry().push_back(RFunction{std::move(cut), handler, argc});
}

void AddFunctions(std::span<const FunctionDef> table) {
    for (const FunctionDef& def : table) AddFunction(def.name, def.handler, def.argc);
}

const std::vector<RFunction>& BuiltinFunctions() { return Registry(); }

// Appending may move the vector, so a pointer from ScriptAt must not be held across this call.
// Duplicate names are accepted; FindScript returns the earliest.
int AddScript(std::string_view name, CCode* code) {
    g_scripts.push_back(RScript{std::string(name), code});
    return static_cast<int>(g_scripts.size()) - 1;
}

void ClearScripts() { g_scripts.clear(); }

int FindScript(std::string_view name) {
    const std::vector<RScript>& scripts = g_scripts;
    for (size_t i = 0; i < scripts.size(); ++i) {
        if (scripts[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

bool AddExtensionFunction(int id, std::string_view name, int argc, ExtensionHandler handler) {
    // Subtracting avoids overflow in the check itself; the largest id accepted is 2147483647 -
    // 500000 = 2146983647.
    if (id < 0 || id > std::numeric_limits<int>::max() - kExtensionIdBase) return false;
    // The size before the append is the new entry's position. A taken id leaves both containers
    // unchanged.
    if (!ExtensionPositions().emplace(id, Extensions().size()).second) return false;
    Extensions().push_back(RExtensionFunction{id, std::string(name), argc, std::move(handler)});
    return true;
}

// Both are emptied together, since a leftover position would index past the end of the vector.
void ClearExtensionFunctions() {
    Extensions().clear();
    ExtensionPositions().clear();
}

const RExtensionFunction* ExtensionFunctionAt(int id) {
    const auto found = ExtensionPositions().find(id);
    return found == ExtensionPositions().end() ? nullptr : &Extensions()[found->second];
}

bool FindFunction(std::string_view name, int& id) {
    if (const int script = FindScript(name); script >= 0) {
        id = kScriptIdBase + script;
        return true;
    }
    const std::vector<RExtensionFunction>& extensions = Extensions();
    for (size_t i = 0; i < extensions.size(); ++i) {
        if (extensions[i].name == name) {
            // Built from the package's id, not the position: id 7 stored at position 0 gives
            // 500007.
            id = kExtensionIdBase + extensions[i].id;
            return true;
        }
    }
    const std::vector<RFunction>& functions = Registry();
    for (size_t i = 0; i < functions.size(); ++i) {
        if (functions[i].name == name) {
            id = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

int FunctionArgCount(int id) {
    // The highest base is tested first because extension ids also pass the script test: 500007 is
    // extension 7, 100002 script 2, 42 a built-in.
    if (id >= kExtensionIdBase) {
        const RExtensionFunction* extension = ExtensionFunctionAt(id - kExtensionIdBase);
        return extension ? extension->argc : kNoSuchFunction;
    }
    if (id >= kScriptIdBase) return ScriptAt(id - kScriptIdBase) ? kAnyArgumentCount : kNoSuchFunction;
    if (id >= 0 && static_cast<size_t>(id) < Registry().size()) return Registry()[static_cast<size_t>(id)].argc;
    return kNoSuchFunction;
}

void ListFunctions(std::ostream& out) {
    for (const RFunction& f : Registry()) out << f.name << ' ' << f.argc << '\n';
}

}  // namespace quillon
