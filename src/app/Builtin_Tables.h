// Every built-in table and every store of the game in one list, the way a language's
// init file lists its standard libraries: the language (src/code) only offers the
// registries and support/Store_Reset only the reset point; the lists here, at the top of
// the program, fix what fills them and in which order (the order of the function ids and
// of --list-functions, the order of resets).
#pragma once

namespace quillon {

// Registers every built-in function, variable and constant, once, installs the
// runtime's error sink and registers the stores. A registry that already holds entries (a test's own function
// added first) is left as it is.
void RegisterBuiltins();

// Hands every store's reset to the reset point (support/Store_Reset.h). A new subsystem
// keeps its state in one struct and adds one line here.
void RegisterStores();

}  // namespace quillon
