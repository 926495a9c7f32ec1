// Every built-in table of the game in one list, the way a language's init file lists its
// standard libraries: the language (src/code) only offers the registries, and the list
// below, at the top of the program, fixes what fills them and in which order (the order
// of the function ids and of --list-functions).
#pragma once

namespace quillon {

// Registers every built-in function, variable and constant, once, and installs the
// runtime's error sink. A registry that already holds entries (a test's own function
// added first) is left as it is.
void RegisterBuiltins();

}  // namespace quillon
