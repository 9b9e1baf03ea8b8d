#include "web/Storage.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <map>
#include <thread>

namespace varnok::web {
namespace {

// One schema for both engines; {ID} is the engine's own growing key.
const char* const MIGRATIONS[] = {
    // 1: accounts, sessions, statistics and ratings, the posts already counted.
    R"(CREATE TABLE accounts (
         id {ID},
         name TEXT NOT NULL, name_key TEXT NOT NULL UNIQUE,
         email TEXT NOT NULL, email_key TEXT NOT NULL UNIQUE,
         password_hash TEXT NOT NULL,
         photo_url TEXT NOT NULL DEFAULT '', provider_id TEXT NOT NULL DEFAULT '',
         fcm_token TEXT NOT NULL DEFAULT '', tracking_status TEXT NOT NULL DEFAULT '',
         created BIGINT NOT NULL);
       CREATE TABLE sessions (
         digest TEXT PRIMARY KEY, account_id BIGINT NOT NULL REFERENCES accounts(id), expires BIGINT NOT NULL);
       CREATE INDEX sessions_account ON sessions(account_id);
       CREATE TABLE statistics (
         pid BIGINT NOT NULL, game_type INTEGER NOT NULL, mp_type INTEGER NOT NULL,
         year INTEGER NOT NULL, month INTEGER NOT NULL,
         games BIGINT NOT NULL DEFAULT 0, won BIGINT NOT NULL DEFAULT 0, lost BIGINT NOT NULL DEFAULT 0,
         aborted BIGINT NOT NULL DEFAULT 0, rating DOUBLE PRECISION NOT NULL DEFAULT 0,
         updated TEXT NOT NULL,
         PRIMARY KEY (pid, game_type, mp_type, year, month));
       CREATE TABLE ratings (
         pid BIGINT NOT NULL, game_type INTEGER NOT NULL,
         rating DOUBLE PRECISION NOT NULL, deviation DOUBLE PRECISION NOT NULL, volatility DOUBLE PRECISION NOT NULL,
         PRIMARY KEY (pid, game_type));
       CREATE TABLE applied_posts (post_key TEXT PRIMARY KEY, created BIGINT NOT NULL);
       CREATE TABLE games (
         game_id TEXT PRIMARY KEY, variant INTEGER NOT NULL, game_type INTEGER NOT NULL,
         rounds INTEGER NOT NULL, report TEXT NOT NULL, created BIGINT NOT NULL);)",
    // 2: push devices, rooms their owners created, invitations and their deliveries.
    R"(CREATE TABLE devices (
         regid TEXT PRIMARY KEY, account_id BIGINT NOT NULL REFERENCES accounts(id),
         send_invitation INTEGER NOT NULL, package TEXT NOT NULL, os_release TEXT NOT NULL,
         ver_code TEXT NOT NULL, registered BIGINT NOT NULL, updated BIGINT NOT NULL);
       CREATE TABLE rooms (pid BIGINT NOT NULL, room TEXT NOT NULL, created BIGINT NOT NULL, PRIMARY KEY (pid, room));
       CREATE TABLE invitations (
         id {ID}, sender BIGINT NOT NULL, room TEXT NOT NULL, text TEXT NOT NULL, created BIGINT NOT NULL,
         UNIQUE (sender, room));
       CREATE INDEX invitations_created ON invitations(created);
       CREATE TABLE deliveries (
         invitation_id BIGINT NOT NULL REFERENCES invitations(id), regid TEXT NOT NULL, delivered BIGINT NOT NULL,
         PRIMARY KEY (invitation_id, regid));)",
    // 3: achievements and leaderboards.
    R"(CREATE TABLE achievements (
         pid BIGINT NOT NULL, chain INTEGER NOT NULL, idx INTEGER NOT NULL, steps BIGINT NOT NULL,
         updated BIGINT NOT NULL, PRIMARY KEY (pid, chain, idx));
       CREATE TABLE scores (
         pid BIGINT NOT NULL, board INTEGER NOT NULL, score BIGINT NOT NULL, updated BIGINT NOT NULL,
         PRIMARY KEY (pid, board));
       CREATE INDEX scores_board ON scores(board, score);)",
    // 4: the game_type of a room, so that its invitation opens the right table.
    R"(ALTER TABLE rooms ADD COLUMN game_type INTEGER NOT NULL DEFAULT 0;
       ALTER TABLE invitations ADD COLUMN game_type INTEGER NOT NULL DEFAULT 0;)",
};

std::string ForEngine(std::string sql, Engine engine) {
    const std::string id = engine == Engine::Sqlite ? "INTEGER PRIMARY KEY AUTOINCREMENT" : "BIGSERIAL PRIMARY KEY";
    for (std::size_t at; (at = sql.find("{ID}")) != std::string::npos;) sql.replace(at, 4, id);
    return sql;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

Account AccountFrom(const Row& row) {
    return {row.Int(0), row.Text(1), row.Text(2), row.Text(3), row.Text(4), row.Text(5), row.Text(6), row.Text(7)};
}
constexpr const char* ACCOUNT_COLUMNS =
    "id, name, email, password_hash, photo_url, provider_id, fcm_token, tracking_status";

// Adds one game to the whole time and the month rows of a player.
void AddToStatistics(Connection& c, std::int64_t pid, int gameType, int mpType, YearMonth when, std::int64_t won,
                     std::int64_t lost, std::int64_t aborted, std::optional<double> rating, const std::string& updated) {
    static const std::string OFFLINE =
        "INSERT INTO statistics (pid, game_type, mp_type, year, month, games, won, lost, aborted, rating, updated) "
        "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11) "
        "ON CONFLICT (pid, game_type, mp_type, year, month) DO UPDATE SET "
        "games = statistics.games + excluded.games, won = statistics.won + excluded.won, "
        "lost = statistics.lost + excluded.lost, aborted = statistics.aborted + excluded.aborted, "
        "rating = CASE WHEN statistics.games + excluded.games = 0 THEN 10.0 "
        "ELSE (statistics.won + excluded.won) * 10.0 / (statistics.games + excluded.games) END, "
        "updated = excluded.updated";
    static const std::string ONLINE =
        "INSERT INTO statistics (pid, game_type, mp_type, year, month, games, won, lost, aborted, rating, updated) "
        "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11) "
        "ON CONFLICT (pid, game_type, mp_type, year, month) DO UPDATE SET "
        "games = statistics.games + excluded.games, won = statistics.won + excluded.won, "
        "lost = statistics.lost + excluded.lost, aborted = statistics.aborted + excluded.aborted, "
        "rating = excluded.rating, updated = excluded.updated";
    const std::int64_t games = won + lost + aborted;
    const double firstRating = rating ? *rating : (games == 0 ? 10.0 : won * 10.0 / games);
    for (const YearMonth period : {YearMonth{0, 0}, when}) {
        c.Query(rating ? ONLINE : OFFLINE, {pid, std::int64_t{gameType}, std::int64_t{mpType},
                                            std::int64_t{period.year}, std::int64_t{period.month}, games, won, lost,
                                            aborted, firstRating, updated});
    }
}

}  // namespace

std::string FormatTime(std::int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

YearMonth YearMonthOf(std::int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1};
}

Storage::Storage(const DatabaseAddress& address, std::size_t connections) : pool(address, connections) {
    if (address.engine != Engine::Sqlite) return;
    checkpointer = std::thread([this, address] {
        std::unique_ptr<Connection> connection;
        std::unique_lock lock(checkpointMutex);
        while (!checkpointWake.wait_for(lock, std::chrono::milliseconds(100), [&] { return stopping; })) {
            try {
                if (!connection) connection = OpenConnection(address);
                // Pages are copied while writers go on; when the log has grown, the writers are
                // held back for the rest and the log starts again from its beginning.
                connection->Script("PRAGMA wal_checkpoint(PASSIVE)");
                std::error_code sizeError;
                const auto walBytes = std::filesystem::file_size(address.target + "-wal", sizeError);
                if (!sizeError && walBytes > 32u * 1024 * 1024) {
                    std::lock_guard writers(sqliteWriter);
                    connection->Script("PRAGMA wal_checkpoint(RESTART)");
                }
            } catch (const DbError&) {
                connection.reset();  // tried again at the next turn
            }
        }
        if (connection) {
            try {
                connection->Script("PRAGMA wal_checkpoint(TRUNCATE)");
            } catch (const DbError&) {
            }
        }
    });
}

Storage::~Storage() {
    {
        std::lock_guard lock(checkpointMutex);
        stopping = true;
    }
    checkpointWake.notify_all();
    if (checkpointer.joinable()) checkpointer.join();
}

template <typename F>
auto Storage::InTransaction(bool write, F&& work) -> decltype(work(std::declval<Connection&>())) {
    using Result = decltype(work(std::declval<Connection&>()));
    if (write && Kind() == Engine::Sqlite) {
        QueuedWrite queued;
        if constexpr (std::is_void_v<Result>) {
            queued.run = [&](Connection& c) { work(c); };
            WriteInBatch(queued);
            return;
        } else {
            std::optional<Result> result;
            queued.run = [&](Connection& c) { result.emplace(work(c)); };
            WriteInBatch(queued);
            return std::move(*result);
        }
    }
    for (int attempt = 0;; ++attempt) {
        auto connection = pool.Take();
        try {
            connection->Begin(write);
            if constexpr (std::is_void_v<Result>) {
                work(*connection);
                connection->Commit();
                return;
            } else {
                auto result = work(*connection);
                connection->Commit();
                return result;
            }
        } catch (const DbError& error) {
            try {
                connection->Rollback();
            } catch (...) {
                connection.Discard();
            }
            if (!error.retryable || attempt >= 8) throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(1 << std::min(attempt, 5)));
        } catch (...) {
            try {
                connection->Rollback();
            } catch (...) {
                connection.Discard();
            }
            throw;
        }
    }
}

void Storage::WriteInBatch(QueuedWrite& write) {
    std::unique_lock lock(queueMutex);
    queue.push_back(&write);
    while (!write.done) {
        if (batchRunning) {
            batchDone.wait(lock);
            continue;
        }
        batchRunning = true;
        std::vector<QueuedWrite*> batch;
        batch.swap(queue);
        if (batch.size() > 512) {  // the rest waits for the next batch
            queue.assign(batch.begin() + 512, batch.end());
            batch.resize(512);
        }
        lock.unlock();
        RunBatch(batch);
        lock.lock();
        for (QueuedWrite* w : batch) w->done = true;
        batchRunning = false;
        batchDone.notify_all();
    }
    if (write.error) std::rethrow_exception(write.error);
}

void Storage::RunBatch(std::vector<QueuedWrite*>& batch) {
    std::lock_guard writer(sqliteWriter);
    for (int attempt = 0;; ++attempt) {
        auto connection = pool.Take();
        try {
            connection->Begin(true);
            for (QueuedWrite* w : batch) {
                w->error = nullptr;
                connection->Script("SAVEPOINT one_write");
                try {
                    w->run(*connection);
                    connection->Script("RELEASE one_write");
                } catch (...) {
                    w->error = std::current_exception();
                    connection->Script("ROLLBACK TO one_write; RELEASE one_write");
                }
            }
            connection->Commit();
            return;
        } catch (const DbError& error) {
            try {
                connection->Rollback();
            } catch (...) {
                connection.Discard();
            }
            if (!error.retryable || attempt >= 8) {
                for (QueuedWrite* w : batch) w->error = std::current_exception();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1 << std::min(attempt, 5)));
        }
    }
}

void Storage::Migrate(int upTo) {
    {
        auto connection = pool.Take();
        connection->Script("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    }
    const Engine engine = Kind();
    for (int version = 1; version <= std::min(upTo, LATEST_VERSION); ++version) {
        InTransaction(true, [&](Connection& c) {
            // Two services starting together: the lock makes the second wait for the first.
            if (engine == Engine::Postgres) c.Query("LOCK TABLE schema_version IN EXCLUSIVE MODE");
            const Rows rows = c.Query("SELECT COALESCE(MAX(version), 0) FROM schema_version");
            if (rows.at(0).Int(0) >= version) return;
            c.Script(ForEngine(MIGRATIONS[version - 1], engine));
            c.Query("DELETE FROM schema_version");
            c.Query("INSERT INTO schema_version (version) VALUES ($1)", {std::int64_t{version}});
        });
    }
}

int Storage::SchemaVersion() {
    return InTransaction(false, [&](Connection& c) {
        return static_cast<int>(c.Query("SELECT COALESCE(MAX(version), 0) FROM schema_version").at(0).Int(0));
    });
}

std::optional<std::int64_t> Storage::CreateAccount(const std::string& name, const std::string& email,
                                                   const std::string& passwordHash, std::int64_t now) {
    return InTransaction(true, [&](Connection& c) -> std::optional<std::int64_t> {
        const Rows rows = c.Query(
            "INSERT INTO accounts (name, name_key, email, email_key, password_hash, created) "
            "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT DO NOTHING RETURNING id",
            {name, Lower(name), email, Lower(email), passwordHash, now});
        if (rows.empty()) return std::nullopt;
        return rows[0].Int(0);
    });
}

std::optional<Account> Storage::FindAccountByLogin(const std::string& nameOrMail) {
    return InTransaction(false, [&](Connection& c) -> std::optional<Account> {
        const Rows rows = c.Query(std::string("SELECT ") + ACCOUNT_COLUMNS +
                                      " FROM accounts WHERE name_key = $1 OR email_key = $1",
                                  {Lower(nameOrMail)});
        if (rows.empty()) return std::nullopt;
        return AccountFrom(rows[0]);
    });
}

std::optional<Account> Storage::GetAccount(std::int64_t id) {
    return InTransaction(false, [&](Connection& c) -> std::optional<Account> {
        const Rows rows = c.Query(std::string("SELECT ") + ACCOUNT_COLUMNS + " FROM accounts WHERE id = $1", {id});
        if (rows.empty()) return std::nullopt;
        return AccountFrom(rows[0]);
    });
}

void Storage::UpdateUserRecord(const Account& a) {
    InTransaction(true, [&](Connection& c) {
        c.Query("UPDATE accounts SET photo_url = $2, provider_id = $3, fcm_token = $4, tracking_status = $5 WHERE id = $1",
                {a.id, a.photoUrl, a.providerId, a.fcmToken, a.trackingStatus});
    });
}

void Storage::CreateSession(const std::string& digest, std::int64_t accountId, std::int64_t expires, std::int64_t now) {
    InTransaction(true, [&](Connection& c) {
        // The account's expired sessions go when it signs in again, so the table stays small.
        c.Query("DELETE FROM sessions WHERE account_id = $1 AND expires <= $2", {accountId, now});
        c.Query("INSERT INTO sessions (digest, account_id, expires) VALUES ($1, $2, $3)", {digest, accountId, expires});
    });
}

std::optional<std::int64_t> Storage::SessionAccount(const std::string& digest, std::int64_t now) {
    return InTransaction(false, [&](Connection& c) -> std::optional<std::int64_t> {
        const Rows rows = c.Query("SELECT account_id FROM sessions WHERE digest = $1 AND expires > $2", {digest, now});
        if (rows.empty()) return std::nullopt;
        return rows[0].Int(0);
    });
}

void Storage::DeleteSession(const std::string& digest) {
    InTransaction(true, [&](Connection& c) { c.Query("DELETE FROM sessions WHERE digest = $1", {digest}); });
}

bool Storage::AddOfflineResult(std::int64_t pid, int gameType, int year, int month, std::int64_t won,
                               std::int64_t lost, const std::string& key, std::int64_t now) {
    return InTransaction(true, [&](Connection& c) {
        const Rows taken = c.Query(
            "INSERT INTO applied_posts (post_key, created) VALUES ($1, $2) ON CONFLICT DO NOTHING RETURNING post_key",
            {"offline:" + std::to_string(pid) + ":" + key, now});
        if (taken.empty()) return false;
        AddToStatistics(c, pid, gameType, 0, {year, month}, won, lost, 0, std::nullopt, FormatTime(now));
        return true;
    });
}

std::optional<StatisticRow> Storage::ReadStatistics(std::int64_t pid, int gameType, int mpType, int year, int month) {
    return InTransaction(false, [&](Connection& c) -> std::optional<StatisticRow> {
        const Rows rows = c.Query(
            "SELECT games, won, lost, aborted, rating, updated FROM statistics "
            "WHERE pid = $1 AND game_type = $2 AND mp_type = $3 AND year = $4 AND month = $5",
            {pid, std::int64_t{gameType}, std::int64_t{mpType}, std::int64_t{year}, std::int64_t{month}});
        if (rows.empty()) return std::nullopt;
        const Row& r = rows[0];
        return StatisticRow{pid, year, month, gameType, mpType, r.Real(4), r.Int(0), r.Int(1), r.Int(2), r.Int(3), r.Text(5)};
    });
}

Rating Storage::CurrentRating(std::int64_t pid, int variant) {
    return InTransaction(false, [&](Connection& c) {
        const Rows rows = c.Query("SELECT rating, deviation, volatility FROM ratings WHERE pid = $1 AND game_type = $2",
                                  {pid, std::int64_t{variant}});
        if (rows.empty()) return Rating{};
        return Rating{rows[0].Real(0), rows[0].Real(1), rows[0].Real(2)};
    });
}

bool Storage::RecordGame(const GameResult& game, std::int64_t now) {
    const Engine engine = Kind();
    return InTransaction(true, [&](Connection& c) {
        const Rows taken = c.Query(
            "INSERT INTO games (game_id, variant, game_type, rounds, report, created) VALUES ($1, $2, $3, $4, $5, $6) "
            "ON CONFLICT DO NOTHING RETURNING game_id",
            {game.gameId, std::int64_t{game.variant}, std::int64_t{game.gameType}, std::int64_t{game.rounds}, game.body, now});
        if (taken.empty()) return false;

        // The ratings as they were before this game, read in pid order so two games never
        // wait on each other's rows.
        std::vector<std::int64_t> pids;
        for (const GameSeat& s : game.seats)
            if (s.pid > 0) pids.push_back(s.pid);
        std::sort(pids.begin(), pids.end());
        pids.erase(std::unique(pids.begin(), pids.end()), pids.end());
        std::map<std::int64_t, Rating> before;
        const std::string lock = engine == Engine::Postgres ? " FOR UPDATE" : "";
        for (const std::int64_t pid : pids) {
            const Rows rows = c.Query(
                "SELECT rating, deviation, volatility FROM ratings WHERE pid = $1 AND game_type = $2" + lock,
                {pid, std::int64_t{game.variant}});
            before[pid] = rows.empty() ? Rating{} : Rating{rows[0].Real(0), rows[0].Real(1), rows[0].Real(2)};
        }
        const auto ratingOf = [&](const GameSeat& s) { return s.pid > 0 ? before[s.pid] : COMPUTER_RATING; };
        const auto scoreOf = [&](const GameSeat& s) { return s.left ? 0.0 : (s.winner ? 1.0 : 0.0); };

        const YearMonth month = YearMonthOf(now);
        const std::string updated = FormatTime(now);
        for (const GameSeat& s : game.seats) {
            if (s.pid <= 0) continue;
            std::vector<Outcome> outcomes;
            if (s.team >= 0) {
                // A team plays the other team as one opponent: its mean rating and the root
                // mean square of its deviations.
                double sum = 0, squares = 0;
                int count = 0;
                for (const GameSeat& o : game.seats) {
                    if (o.team < 0 || o.team == s.team) continue;
                    const Rating r = ratingOf(o);
                    sum += r.rating;
                    squares += r.deviation * r.deviation;
                    ++count;
                }
                if (count > 0) outcomes.push_back({{sum / count, std::sqrt(squares / count), 0.06}, scoreOf(s)});
            } else {
                // Differenzler: every other seat is one game, the lower penalty wins it.
                for (const GameSeat& o : game.seats) {
                    if (&o == &s) continue;
                    double score = s.points < o.points ? 1.0 : (s.points == o.points ? 0.5 : 0.0);
                    if (s.left) score = 0.0;
                    else if (o.left) score = 1.0;
                    outcomes.push_back({ratingOf(o), score});
                }
            }
            const Rating after = UpdateRating(before[s.pid], outcomes);
            c.Query("INSERT INTO ratings (pid, game_type, rating, deviation, volatility) VALUES ($1, $2, $3, $4, $5) "
                    "ON CONFLICT (pid, game_type) DO UPDATE SET rating = excluded.rating, "
                    "deviation = excluded.deviation, volatility = excluded.volatility",
                    {s.pid, std::int64_t{game.variant}, after.rating, after.deviation, after.volatility});
            const std::int64_t aborted = s.left ? 1 : 0;
            const std::int64_t won = !s.left && s.winner ? 1 : 0;
            const std::int64_t lost = !s.left && !s.winner ? 1 : 0;
            AddToStatistics(c, s.pid, game.variant, 3, month, won, lost, aborted, after.rating, updated);
        }
        return true;
    });
}

void Storage::RegisterDevice(const std::string& regid, std::int64_t accountId, bool sendInvitation,
                             const std::string& package, const std::string& osRelease, const std::string& verCode,
                             std::int64_t now) {
    InTransaction(true, [&](Connection& c) {
        c.Query("INSERT INTO devices (regid, account_id, send_invitation, package, os_release, ver_code, registered, updated) "
                "VALUES ($1, $2, $3, $4, $5, $6, $7, $7) ON CONFLICT (regid) DO UPDATE SET "
                "account_id = excluded.account_id, send_invitation = excluded.send_invitation, "
                "package = excluded.package, os_release = excluded.os_release, ver_code = excluded.ver_code, "
                "updated = excluded.updated",
                {regid, accountId, std::int64_t{sendInvitation ? 1 : 0}, package, osRelease, verCode, now});
    });
}

void Storage::RecordRoom(std::int64_t pid, const std::string& room, std::int64_t now, int gameType) {
    InTransaction(true, [&](Connection& c) {
        c.Query("INSERT INTO rooms (pid, room, created, game_type) VALUES ($1, $2, $3, $4) "
                "ON CONFLICT (pid, room) DO UPDATE SET created = excluded.created, game_type = excluded.game_type",
                {pid, room, now, std::int64_t{gameType}});
    });
}

std::optional<OwnRoom> Storage::LatestRoom(std::int64_t pid, std::int64_t since) {
    return InTransaction(false, [&](Connection& c) -> std::optional<OwnRoom> {
        const Rows rows = c.Query(
            "SELECT room, game_type FROM rooms WHERE pid = $1 AND created >= $2 ORDER BY created DESC LIMIT 1",
            {pid, since});
        if (rows.empty()) return std::nullopt;
        return OwnRoom{rows[0].Text(0), static_cast<int>(rows[0].Int(1))};
    });
}

std::optional<std::int64_t> Storage::CreateInvitation(std::int64_t senderPid, const std::string& room,
                                                      const std::string& text, int perHour, std::int64_t now,
                                                      int gameType) {
    return InTransaction(true, [&](Connection& c) -> std::optional<std::int64_t> {
        const Rows recent =
            c.Query("SELECT COUNT(*) FROM invitations WHERE sender = $1 AND created > $2", {senderPid, now - 3600});
        if (recent.at(0).Int(0) >= perHour) return std::nullopt;
        const Rows rows = c.Query(
            "INSERT INTO invitations (sender, room, text, created, game_type) VALUES ($1, $2, $3, $4, $5) "
            "ON CONFLICT DO NOTHING RETURNING id",
            {senderPid, room, text, now, std::int64_t{gameType}});
        if (rows.empty()) return std::nullopt;
        return rows[0].Int(0);
    });
}

std::vector<Invitation> Storage::TakeInvitations(const std::string& regid, std::int64_t accountId, std::int64_t since) {
    return InTransaction(true, [&](Connection& c) {
        std::vector<Invitation> taken;
        const Rows device = c.Query(
            "SELECT registered, send_invitation FROM devices WHERE regid = $1 AND account_id = $2", {regid, accountId});
        if (device.empty() || device[0].Int(1) == 0) return taken;
        const std::int64_t from = std::max(since, device[0].Int(0));
        const Rows waiting = c.Query(
            "SELECT i.id, i.text, i.room, i.created, i.game_type FROM invitations i WHERE i.created >= $1 AND i.sender <> $2 "
            "AND NOT EXISTS (SELECT 1 FROM deliveries d WHERE d.invitation_id = i.id AND d.regid = $3) "
            "ORDER BY i.id LIMIT 20",
            {from, accountId, regid});
        for (const Row& r : waiting) {
            // The key makes a second taker of the same invitation for this device find it gone.
            const Rows inserted = c.Query(
                "INSERT INTO deliveries (invitation_id, regid, delivered) VALUES ($1, $2, $3) "
                "ON CONFLICT DO NOTHING RETURNING invitation_id",
                {r.Int(0), regid, r.Int(3)});
            if (!inserted.empty()) taken.push_back({r.Int(0), r.Text(1), r.Text(2), r.Int(3), static_cast<int>(r.Int(4))});
        }
        return taken;
    });
}

bool Storage::IncrementAchievement(std::int64_t pid, int chain, int index, std::int64_t steps, const std::string& key,
                                   std::int64_t now) {
    return InTransaction(true, [&](Connection& c) {
        const Rows taken = c.Query(
            "INSERT INTO applied_posts (post_key, created) VALUES ($1, $2) ON CONFLICT DO NOTHING RETURNING post_key",
            {"achievement:" + std::to_string(pid) + ":" + key, now});
        if (taken.empty()) return false;
        c.Query("INSERT INTO achievements (pid, chain, idx, steps, updated) VALUES ($1, $2, $3, $4, $5) "
                "ON CONFLICT (pid, chain, idx) DO UPDATE SET steps = achievements.steps + excluded.steps, "
                "updated = excluded.updated",
                {pid, std::int64_t{chain}, std::int64_t{index}, steps, now});
        return true;
    });
}

std::vector<AchievementState> Storage::Achievements(std::int64_t pid) {
    return InTransaction(false, [&](Connection& c) {
        std::vector<AchievementState> states;
        for (const Row& r : c.Query("SELECT chain, idx, steps FROM achievements WHERE pid = $1 ORDER BY chain, idx", {pid}))
            states.push_back({static_cast<int>(r.Int(0)), static_cast<int>(r.Int(1)), r.Int(2)});
        return states;
    });
}

void Storage::ReportScore(std::int64_t pid, int board, std::int64_t score, bool higherIsBetter, std::int64_t now) {
    const std::string better = higherIsBetter ? "excluded.score > scores.score" : "excluded.score < scores.score";
    InTransaction(true, [&](Connection& c) {
        c.Query("INSERT INTO scores (pid, board, score, updated) VALUES ($1, $2, $3, $4) "
                "ON CONFLICT (pid, board) DO UPDATE SET score = excluded.score, updated = excluded.updated WHERE " +
                    better,
                {pid, std::int64_t{board}, score, now});
    });
}

std::vector<LeaderboardEntry> Storage::Leaderboard(int board, bool higherIsBetter, int limit) {
    const std::string order = higherIsBetter ? "DESC" : "ASC";
    return InTransaction(false, [&](Connection& c) {
        std::vector<LeaderboardEntry> entries;
        const Rows rows = c.Query("SELECT s.pid, a.name, s.score FROM scores s JOIN accounts a ON a.id = s.pid "
                                  "WHERE s.board = $1 ORDER BY s.score " + order + ", s.updated ASC, s.pid ASC LIMIT $2",
                                  {std::int64_t{board}, std::int64_t{limit}});
        std::int64_t rank = 0, position = 0, previous = 0;
        for (const Row& r : rows) {
            ++position;
            if (position == 1 || r.Int(2) != previous) rank = position;
            previous = r.Int(2);
            entries.push_back({r.Int(0), r.Text(1), r.Int(2), rank});
        }
        return entries;
    });
}

std::optional<LeaderboardEntry> Storage::OwnRank(std::int64_t pid, int board, bool higherIsBetter) {
    const std::string better = higherIsBetter ? ">" : "<";
    return InTransaction(false, [&](Connection& c) -> std::optional<LeaderboardEntry> {
        const Rows own = c.Query("SELECT s.score, a.name FROM scores s JOIN accounts a ON a.id = s.pid "
                                 "WHERE s.pid = $1 AND s.board = $2",
                                 {pid, std::int64_t{board}});
        if (own.empty()) return std::nullopt;
        const Rows ahead = c.Query("SELECT COUNT(*) FROM scores WHERE board = $1 AND score " + better + " $2",
                                   {std::int64_t{board}, own[0].Int(0)});
        return LeaderboardEntry{pid, own[0].Text(1), own[0].Int(0), ahead.at(0).Int(0) + 1};
    });
}

}  // namespace varnok::web
