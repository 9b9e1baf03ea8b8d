// The two storage engines behind one small interface: connections that run SQL with bound
// parameters. SQL is written once with $1, $2 ... placeholders; SQLite's connection rewrites them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace varnok::web {

using Param = std::variant<std::monostate, std::int64_t, double, std::string>;
using Params = std::vector<Param>;

struct Row {
    std::vector<std::optional<std::string>> cells;
    bool IsNull(std::size_t i) const { return !cells.at(i).has_value(); }
    std::string Text(std::size_t i) const { return cells.at(i).value_or(""); }
    std::int64_t Int(std::size_t i) const;
    double Real(std::size_t i) const;
};
using Rows = std::vector<Row>;

class DbError : public std::runtime_error {
public:
    DbError(const std::string& what, bool retryable) : std::runtime_error(what), retryable(retryable) {}
    bool retryable;  // a lock or serialisation conflict: the whole transaction may be run again
};

enum class Engine { Sqlite, Postgres };

class Connection {
public:
    virtual ~Connection() = default;
    virtual Rows Query(const std::string& sql, const Params& params = {}) = 0;
    virtual void Script(const std::string& sql) = 0;  // several statements, no parameters
    virtual void Begin(bool write) = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual Engine Kind() const = 0;
};

// "sqlite:PATH" or "postgresql://..." (a libpq connection URI).
struct DatabaseAddress {
    Engine engine = Engine::Sqlite;
    std::string target;
};
std::optional<DatabaseAddress> ParseDatabaseAddress(const std::string& text);
// Throws DbError when the database cannot be opened.
std::unique_ptr<Connection> OpenConnection(const DatabaseAddress& address);

// A fixed set of connections shared by the server's threads.
class ConnectionPool {
public:
    ConnectionPool(const DatabaseAddress& address, std::size_t size);
    Engine Kind() const { return address.engine; }

    class Lease {
    public:
        Lease(ConnectionPool& pool, std::unique_ptr<Connection> connection)
            : pool(&pool), connection(std::move(connection)) {}
        Lease(Lease&& other) noexcept : pool(other.pool), connection(std::move(other.connection)) { other.pool = nullptr; }
        Lease& operator=(Lease&&) = delete;
        ~Lease();
        Connection& operator*() { return *connection; }
        Connection* operator->() { return connection.get(); }
        void Discard() { connection.reset(); }  // broken: the pool opens a fresh one

    private:
        ConnectionPool* pool;
        std::unique_ptr<Connection> connection;
    };
    Lease Take();

private:
    friend class Lease;
    void Give(std::unique_ptr<Connection> connection);
    DatabaseAddress address;
    std::mutex mutex;
    std::condition_variable available;
    std::vector<std::unique_ptr<Connection>> idle;
    std::size_t missing = 0;  // connections to open again on demand
};

}  // namespace varnok::web
