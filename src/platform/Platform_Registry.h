// The registry store: a keyed store with the four registry roots in one SQLite database,
// standing in for the Windows registry (the secure-mode preference, high scores and the
// scripts' registry functions).
//
// Keys are paths of names separated by `\`; empty parts are ignored, so
// "\Software\Quillon" and "Software\Quillon\" name the same key. Key and value names
// compare without regard to (ASCII) letter case, as in the Windows registry. A value is a
// string or a number (Windows booleans and integers are numbers here). Every write runs
// in one transaction, so a crash never leaves half a write behind.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;

namespace quillon::platform {

enum class RegistryRoot : int {
    kCurrentUser = 0,
    kLocalMachine = 1,
    kClassesRoot = 2,
    kUsers = 3,
};

using RegistryValue = std::variant<std::string, double>;

class RegistryStore {
public:
    // Opens or creates the database file (and its folder); nullptr when that fails.
    static std::unique_ptr<RegistryStore> Open(const std::filesystem::path& file);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    bool KeyExists(RegistryRoot root, std::string_view key);
    std::optional<RegistryValue> ReadValue(RegistryRoot root, std::string_view key,
                                           std::string_view name);
    // Creates the key and its parents when needed. False when the database refused the
    // write, which then changed nothing.
    bool WriteValue(RegistryRoot root, std::string_view key, std::string_view name,
                    const RegistryValue& value);

private:
    explicit RegistryStore(sqlite3* db) : db_(db) {}
    sqlite3* db_;
};

// The user's store, $XDG_DATA_HOME/quillon/registry.db, opened on first use. nullptr when
// it cannot be opened (reported once on standard error); the next call tries again.
RegistryStore* UserRegistry();

// Closes the user's store; the next UserRegistry() opens it afresh (from the location the
// environment names then).
void CloseUserRegistry();

}  // namespace quillon::platform
