// The one reset point of the program's state.
//
// Every store of the game (settings, resources, instances, globals, the registries' game
// entries, file tables, random state, errors, ...) keeps its state in one struct and
// registers a function that brings it back to its fresh state. The list of registrations
// is in one place at the top of the program (app/Builtin_Tables.cpp), so the order of
// resets is fixed and no layer needs to know the stores above it.
#pragma once

namespace quillon {

enum class ResetScope {
    kGameStart,  // what a game start (and game_restart) renews
    kAll,        // every store, as at process start: a fresh load and every test
};

using StoreReset = void (*)();

// Adds a store; kAll resets include every kGameStart store too. Registering the same
// function twice has no effect.
void AddStore(ResetScope scope, StoreReset reset);

// Brings every store of the scope to its fresh state, in registration order.
void ResetStores(ResetScope scope);

}  // namespace quillon
