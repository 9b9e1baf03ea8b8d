// SQLite: WAL, one file in the data folder; each connection keeps its prepared statements.
#include <sqlite3.h>

#include <charconv>
#include <chrono>
#include <map>
#include <thread>

#include "web/Database.h"

namespace varnok::web {
namespace {

// "$3" becomes "?3": the same numbered parameters in both engines.
std::string Rewrite(const std::string& sql) {
    std::string out = sql;
    for (char& c : out)
        if (c == '$') c = '?';
    return out;
}

class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
            sqlite3_close(db);
            db = nullptr;
            throw DbError("cannot open the SQLite database " + path + ": " + message, false);
        }
        // Waits in short steps (the built-in timeout sleeps whole milliseconds), up to 10 s.
        sqlite3_busy_handler(
            db,
            [](void*, int count) {
                if (count >= 100000) return 0;
                std::this_thread::sleep_for(std::chrono::microseconds(count < 100 ? 20 : 100));
                return 1;
            },
            nullptr);
        // NORMAL keeps every commit across a crash of the process; only a power cut may lose
        // the last commits, never half of one.
        Script("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
        // The storage's own thread checkpoints the log, so no commit waits for one.
        Script("PRAGMA wal_autocheckpoint=0; PRAGMA journal_size_limit=67108864;");
    }
    ~SqliteConnection() override {
        for (auto& [sql, statement] : statements) sqlite3_finalize(statement);
        sqlite3_close(db);
    }

    Rows Query(const std::string& sql, const Params& params) override {
        sqlite3_stmt* statement = Prepare(sql);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        for (std::size_t i = 0; i < params.size(); ++i) {
            const int index = static_cast<int>(i + 1);
            int rc = SQLITE_OK;
            if (std::holds_alternative<std::int64_t>(params[i]))
                rc = sqlite3_bind_int64(statement, index, std::get<std::int64_t>(params[i]));
            else if (std::holds_alternative<double>(params[i]))
                rc = sqlite3_bind_double(statement, index, std::get<double>(params[i]));
            else if (std::holds_alternative<std::string>(params[i])) {
                const auto& text = std::get<std::string>(params[i]);
                rc = sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            } else
                rc = sqlite3_bind_null(statement, index);
            if (rc != SQLITE_OK) Fail("bind", rc);
        }
        Rows rows;
        for (;;) {
            const int rc = sqlite3_step(statement);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) {
                sqlite3_reset(statement);
                Fail("step", rc);
            }
            Row row;
            const int columns = sqlite3_column_count(statement);
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(statement, c) == SQLITE_NULL) {
                    row.cells.emplace_back();
                } else {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                    row.cells.emplace_back(std::string(text, sqlite3_column_bytes(statement, c)));
                }
            }
            rows.push_back(std::move(row));
        }
        sqlite3_reset(statement);
        return rows;
    }

    void Script(const std::string& sql) override {
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        if (rc != SQLITE_OK) {
            const std::string message = error ? error : sqlite3_errstr(rc);
            sqlite3_free(error);
            throw DbError("SQLite: " + message, IsBusy(rc));
        }
    }

    // A writer takes the lock at once, so two writers never deadlock upgrading a read lock.
    void Begin(bool write) override { Script(write ? "BEGIN IMMEDIATE" : "BEGIN"); }
    void Commit() override { Script("COMMIT"); }
    void Rollback() override {
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Engine Kind() const override { return Engine::Sqlite; }

private:
    static bool IsBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

    [[noreturn]] void Fail(const char* step, int rc) {
        throw DbError(std::string("SQLite ") + step + ": " + sqlite3_errmsg(db), IsBusy(rc));
    }

    sqlite3_stmt* Prepare(const std::string& sql) {
        const auto it = statements.find(sql);
        if (it != statements.end()) return it->second;
        const std::string rewritten = Rewrite(sql);
        sqlite3_stmt* statement = nullptr;
        const int rc = sqlite3_prepare_v3(db, rewritten.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        if (rc != SQLITE_OK) Fail("prepare", rc);
        statements.emplace(sql, statement);
        return statement;
    }

    sqlite3* db = nullptr;
    std::map<std::string, sqlite3_stmt*> statements;
};

}  // namespace

std::unique_ptr<Connection> OpenSqlite(const std::string& path) { return std::make_unique<SqliteConnection>(path); }

}  // namespace varnok::web
