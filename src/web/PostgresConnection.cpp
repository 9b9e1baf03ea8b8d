// PostgreSQL through libpq: statements prepared once per connection, parameters sent as text.
#include <libpq-fe.h>

#include <charconv>
#include <map>

#include "web/Database.h"

namespace varnok::web {
namespace {

class PgResult {
public:
    explicit PgResult(PGresult* result) : result(result) {}
    ~PgResult() { PQclear(result); }
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;
    PGresult* get() const { return result; }

private:
    PGresult* result;
};

class PostgresConnection final : public Connection {
public:
    explicit PostgresConnection(const std::string& uri) : db(PQconnectdb(uri.c_str())) {
        if (!db || PQstatus(db) != CONNECTION_OK) {
            // The URI may hold a password: the message names neither.
            const std::string message = db ? PQerrorMessage(db) : "out of memory";
            PQfinish(db);
            db = nullptr;
            throw DbError("cannot connect to PostgreSQL: " + message, false);
        }
        Script("SET client_min_messages TO WARNING");
    }
    ~PostgresConnection() override { PQfinish(db); }

    Rows Query(const std::string& sql, const Params& params) override {
        std::string name;
        const auto it = prepared.find(sql);
        if (it == prepared.end()) {
            name = "s" + std::to_string(prepared.size());
            PgResult result(PQprepare(db, name.c_str(), sql.c_str(), 0, nullptr));
            Check(result.get(), "prepare");
            prepared.emplace(sql, name);
        } else {
            name = it->second;
        }
        std::vector<std::string> texts(params.size());
        std::vector<const char*> values(params.size(), nullptr);
        for (std::size_t i = 0; i < params.size(); ++i) {
            if (std::holds_alternative<std::monostate>(params[i])) continue;
            if (std::holds_alternative<std::int64_t>(params[i])) texts[i] = std::to_string(std::get<std::int64_t>(params[i]));
            else if (std::holds_alternative<double>(params[i])) {
                char buffer[64];
                const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, std::get<double>(params[i]));
                texts[i].assign(buffer, end);
            } else
                texts[i] = std::get<std::string>(params[i]);
            values[i] = texts[i].c_str();
        }
        PgResult result(PQexecPrepared(db, name.c_str(), static_cast<int>(params.size()), values.data(), nullptr,
                                       nullptr, 0));
        Check(result.get(), "query");
        Rows rows;
        const int count = PQntuples(result.get());
        const int columns = PQnfields(result.get());
        rows.reserve(count);
        for (int r = 0; r < count; ++r) {
            Row row;
            for (int c = 0; c < columns; ++c) {
                if (PQgetisnull(result.get(), r, c)) row.cells.emplace_back();
                else row.cells.emplace_back(std::string(PQgetvalue(result.get(), r, c), PQgetlength(result.get(), r, c)));
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    void Script(const std::string& sql) override {
        PgResult result(PQexec(db, sql.c_str()));
        Check(result.get(), "script");
    }
    void Begin(bool) override { Script("BEGIN"); }
    void Commit() override { Script("COMMIT"); }
    void Rollback() override {
        if (PQtransactionStatus(db) != PQTRANS_IDLE) PgResult(PQexec(db, "ROLLBACK"));
    }
    Engine Kind() const override { return Engine::Postgres; }

private:
    void Check(PGresult* result, const char* step) {
        const auto status = PQresultStatus(result);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
        if (PQstatus(db) != CONNECTION_OK) PQreset(db), prepared.clear();
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        const std::string code = state ? state : "";
        const bool retryable = code == "40001" || code == "40P01" || code == "23505";
        throw DbError(std::string("PostgreSQL ") + step + ": " + (result ? PQresultErrorMessage(result) : PQerrorMessage(db)),
                      retryable);
    }

    PGconn* db;
    std::map<std::string, std::string> prepared;
};

}  // namespace

std::unique_ptr<Connection> OpenPostgres(const std::string& uri) { return std::make_unique<PostgresConnection>(uri); }

}  // namespace varnok::web
