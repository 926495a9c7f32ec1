// The script list and the library initialisation code.
#pragma once

#include <string>
#include <vector>

#include "resources/Resource_List.h"
#include "resources/Script_Class.h"

namespace quillon {

inline constexpr int32_t kScriptSectionVersion = 800;
inline constexpr int32_t kLibraryInitSectionVersion = 500;

CResourceList<CScript>& Scripts();

// The pieces of library initialisation code, in file order.
std::vector<std::string>& LibraryInitCode();

// The wrapped scripts section; replaces every script.
bool LoadScriptSection(CStream& stream);
// Version 500, a count, then that many strings.
bool LoadLibraryInitCode(CStream& stream);

// Compiles every script as a program, each joining the function name space first so
// that scripts can call each other ("COMPILATION ERROR in Script: " + name on
// failure, a fatal error); false at the first failure. The compiled codes stay here.
bool CompileScripts();
// Forgets the compiled scripts, as before any game was prepared.
void ResetCompiledScripts();

}  // namespace quillon
