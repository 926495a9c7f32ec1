/*
 * Keeps registry-like keys and values in an SQLite database, with one table for keys and one for
 * values. Key paths are normalised before they are bound to a statement, so different spellings of
 * the separators reach the same rows. A write adds the key, its parents and the value in one
 * transaction, so readers see all of it or nothing. UserRegistry opens a shared store on first use
 * and keeps it until CloseUserRegistry.
 */
#include "platform/Platform_Registry.h"

#include <sqlite3.h>

#include <cstdio>
#include <system_error>

#include "platform/Platform_Path.h"

namespace quillon::platform {

namespace {

// NOCASE makes paths and names match regardless of ASCII letter case, in lookups and in the
// primary keys alike. `value` has no declared type, so SQLite keeps a number as a number and a
// text as a text. The statements run at every open and leave existing tables alone.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS registry_keys("
    "  root INTEGER NOT NULL, path TEXT NOT NULL COLLATE NOCASE,"
    "  PRIMARY KEY(root, path));"
    "CREATE TABLE IF NOT EXISTS registry_values("
    "  root INTEGER NOT NULL, path TEXT NOT NULL COLLATE NOCASE,"
    "  name TEXT NOT NULL COLLATE NOCASE, value,"
    "  PRIMARY KEY(root, path, name));";

// One prepared statement, finalised when it goes out of scope. Every outside text is
// bound as a parameter, never spliced into the SQL.
class Statement {
public:
    // A failed prepare leaves stmt_ null. step() then reports SQLITE_ERROR and finalising null
    // does nothing, so callers may bind and step without checking first.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    void bind(int index, int value) { sqlite3_bind_int(stmt_, index, value); }
    void bind(int index, double value) { sqlite3_bind_double(stmt_, index, value); }
    void bind(int index, std::string_view text) {
        // SQLITE_TRANSIENT makes SQLite copy the text at once. ReadValue depends on this, as it
        // binds a temporary string that is gone before step() runs.
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
    int step() { return stmt_ != nullptr ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    void reset() { sqlite3_reset(stmt_); }
    sqlite3_stmt* get() { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// "\Software\\Quillon\" -> "Software\Quillon".
std::string NormaliseKey(std::string_view key) {
    std::string result;
    size_t start = 0;
    // Empty segments are skipped, which removes leading, trailing and repeated separators. The
    // last segment ends at key.size(), so `start` becomes one more than that and the loop stops; a
    // result without any segment stands for the root.
    while (start <= key.size()) {
        size_t end = key.find('\\', start);
        if (end == std::string_view::npos) end = key.size();
        if (end > start) {
            if (!result.empty()) result += '\\';
            result.append(key.substr(start, end - start));
        }
        start = end + 1;
    }
    return result;
}

bool Execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::unique_ptr<RegistryStore>& UserStoreSlot() {
    static std::unique_ptr<RegistryStore> store;
    return store;
}

}  // namespace

std::unique_ptr<RegistryStore> RegistryStore::Open(const std::filesystem::path& file) {
    std::error_code error;
    // An error here is not examined, because a folder that is still absent makes the open below
    // fail.
    std::filesystem::create_directories(file.parent_path(), error);
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it must be closed all the
        // same.
        sqlite3_close(db);
        return nullptr;
    }
    // Two runners may share the store; wait briefly for the other's write instead of failing.
    sqlite3_busy_timeout(db, 2000);
    // The synchronous setting belongs to the connection and is not stored in the file, so it is
    // applied at every open.
    if (!Execute(db, "PRAGMA synchronous=FULL;") || !Execute(db, kSchema)) {
        sqlite3_close(db);
        return nullptr;
    }
    return std::unique_ptr<RegistryStore>(new RegistryStore(db));
}

// sqlite3_close refuses while statements are still open. The methods here keep theirs as locals,
// so none is left by now.
RegistryStore::~RegistryStore() { sqlite3_close(db_); }

bool RegistryStore::KeyExists(RegistryRoot root, std::string_view key) {
    std::string path = NormaliseKey(key);
    if (path.empty()) return true;  // the root itself always exists
    Statement query(db_, "SELECT 1 FROM registry_keys WHERE root=?1 AND path=?2");
    query.bind(1, static_cast<int>(root));
    query.bind(2, path);
    return query.step() == SQLITE_ROW;
}

std::optional<RegistryValue> RegistryStore::ReadValue(RegistryRoot root, std::string_view key,
                                                      std::string_view name) {
    Statement query(db_,
                    "SELECT value FROM registry_values WHERE root=?1 AND path=?2 AND name=?3");
    query.bind(1, static_cast<int>(root));
    query.bind(2, NormaliseKey(key));
    query.bind(3, name);
    // A missing value and a failed query both come back as no value.
    if (query.step() != SQLITE_ROW) return std::nullopt;
    sqlite3_stmt* row = query.get();
    switch (sqlite3_column_type(row, 0)) {
        // Whole numbers and fractions are both returned as double, so callers see one numeric
        // type.
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return RegistryValue(sqlite3_column_double(row, 0));
        case SQLITE_NULL:
            return std::nullopt;
        default: {
            // The blob pointer is valid only until the statement is finalised, so the bytes are
            // copied into the result. Passing the size keeps embedded zero bytes, and SQLite gives
            // a null pointer for a blob of length 0.
            const auto* text = static_cast<const char*>(sqlite3_column_blob(row, 0));
            int size = sqlite3_column_bytes(row, 0);
            return RegistryValue(std::string(text != nullptr ? text : "", size));
        }
    }
}

bool RegistryStore::WriteValue(RegistryRoot root, std::string_view key, std::string_view name,
                               const RegistryValue& value) {
    std::string path = NormaliseKey(key);
    // IMMEDIATE takes the write lock at the start, so waiting for another writer happens here,
    // before anything has been changed.
    if (!Execute(db_, "BEGIN IMMEDIATE;")) return false;
    bool ok = true;
    {
        // The key and every parent exist as keys of their own, as in the registry.
        Statement add_key(db_, "INSERT OR IGNORE INTO registry_keys(root, path) VALUES(?1, ?2)");
        ok = add_key.ok();
        for (size_t end = 0; ok && end < path.size();) {
            // Each round extends the prefix by one segment. For `Software\Quillon\Game`, `end` is
            // 8, 16 and then 21, which adds `Software`, `Software\Quillon` and the full path. An
            // empty path skips the loop and the value is stored directly under the root.
            end = path.find('\\', end + 1);
            if (end == std::string::npos) end = path.size();
            add_key.bind(1, static_cast<int>(root));
            add_key.bind(2, std::string_view(path).substr(0, end));
            ok = add_key.step() == SQLITE_DONE;
            // A statement that has been stepped must be reset before its parameters can be bound
            // again.
            add_key.reset();
        }
        Statement put(db_,
                      "INSERT OR REPLACE INTO registry_values(root, path, name, value) "
                      "VALUES(?1, ?2, ?3, ?4)");
        put.bind(1, static_cast<int>(root));
        put.bind(2, path);
        put.bind(3, name);
        // The type held by the variant selects the matching bind overload, which decides whether a
        // number or a text is stored.
        std::visit([&](const auto& v) { put.bind(4, v); }, value);
        ok = ok && put.step() == SQLITE_DONE;
    }
    // Both statements were finalised at the end of the block, so neither is pending at the commit.
    // A failed commit goes on to the rollback, so the connection does not stay inside a
    // transaction.
    if (ok && Execute(db_, "COMMIT;")) return true;
    Execute(db_, "ROLLBACK;");
    return false;
}

RegistryStore* UserRegistry() {
    std::unique_ptr<RegistryStore>& store = UserStoreSlot();
    // After a failed open the slot stays empty, so each later call tries again, while the message
    // is printed only once. The returned pointer is null on failure; otherwise the slot keeps
    // ownership.
    if (!store) {
        std::filesystem::path file = DataFolder() / "registry.db";
        store = RegistryStore::Open(file);
        static bool reported = false;
        if (!store && !reported) {
            reported = true;
            std::fprintf(stderr, "quillon: cannot open the registry store %s\n", file.c_str());
        }
    }
    return store.get();
}

// Pointers obtained from UserRegistry are invalid after this. The next call opens the store again
// and asks DataFolder anew for its place.
void CloseUserRegistry() { UserStoreSlot().reset(); }

}  // namespace quillon::platform
