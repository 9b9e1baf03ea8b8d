#include "web/Database.h"

#include <charconv>

namespace varnok::web {

std::int64_t Row::Int(std::size_t i) const {
    const auto& cell = cells.at(i);
    if (!cell) return 0;
    std::int64_t value = 0;
    std::from_chars(cell->data(), cell->data() + cell->size(), value);
    return value;
}

double Row::Real(std::size_t i) const {
    const auto& cell = cells.at(i);
    if (!cell) return 0;
    double value = 0;
    std::from_chars(cell->data(), cell->data() + cell->size(), value);
    return value;
}

std::optional<DatabaseAddress> ParseDatabaseAddress(const std::string& text) {
    if (text.rfind("sqlite:", 0) == 0 && text.size() > 7) return DatabaseAddress{Engine::Sqlite, text.substr(7)};
    if (text.rfind("postgresql://", 0) == 0 || text.rfind("postgres://", 0) == 0)
        return DatabaseAddress{Engine::Postgres, text};
    return std::nullopt;
}

std::unique_ptr<Connection> OpenSqlite(const std::string& path);
std::unique_ptr<Connection> OpenPostgres(const std::string& uri);

std::unique_ptr<Connection> OpenConnection(const DatabaseAddress& address) {
    return address.engine == Engine::Sqlite ? OpenSqlite(address.target) : OpenPostgres(address.target);
}

ConnectionPool::ConnectionPool(const DatabaseAddress& address, std::size_t size) : address(address) {
    for (std::size_t i = 0; i < std::max<std::size_t>(1, size); ++i) idle.push_back(OpenConnection(address));
}

ConnectionPool::Lease ConnectionPool::Take() {
    std::unique_lock lock(mutex);
    available.wait(lock, [&] { return !idle.empty() || missing > 0; });
    if (!idle.empty()) {
        auto connection = std::move(idle.back());
        idle.pop_back();
        return Lease(*this, std::move(connection));
    }
    --missing;
    lock.unlock();
    try {
        return Lease(*this, OpenConnection(address));
    } catch (...) {
        std::lock_guard again(mutex);
        ++missing;
        available.notify_one();
        throw;
    }
}

void ConnectionPool::Give(std::unique_ptr<Connection> connection) {
    std::lock_guard lock(mutex);
    if (connection) idle.push_back(std::move(connection));
    else ++missing;
    available.notify_one();
}

ConnectionPool::Lease::~Lease() {
    if (pool) pool->Give(std::move(connection));
}

}  // namespace varnok::web
