// What the service keeps: accounts and sessions, statistics and ratings, devices and
// invitations, achievements and leaderboards. One implementation over either engine.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include "web/Database.h"
#include "web/Glicko.h"

namespace varnok::web {

struct Account {
    std::int64_t id = 0;
    std::string name;
    std::string email;
    std::string passwordHash;
    std::string photoUrl;
    std::string providerId;
    std::string fcmToken;
    std::string trackingStatus;
};

struct StatisticRow {
    std::int64_t pid = 0;
    int year = 0;
    int month = 0;
    int gameType = 0;
    int mpType = 0;
    double rating = 0;
    std::int64_t games = 0, won = 0, lost = 0, aborted = 0;
    std::string updateDate;
};

// A finished online game as the game server reports it.
struct GameSeat {
    int seat = 0;
    std::int64_t pid = 0;  // 0: a computer seat
    std::string name;
    int team = -1;        // 0 or 1 in Schieber and Coiffeur, -1 in Differenzler
    std::int64_t points = 0;
    bool winner = false;
    bool left = false;    // left before the end: counted as aborted
};
struct GameResult {
    std::string gameId;
    int variant = 0;   // 0, 5, 6
    int gameType = 0;  // the Schieber game type, as played
    int rounds = 0;
    std::vector<GameSeat> seats;
    std::string body;  // the report as sent, kept with the game
};

struct Invitation {
    std::int64_t id = 0;
    std::string text;
    std::string room;
    std::int64_t created = 0;
    int gameType = 0;  // the room's game_type
};

struct OwnRoom {
    std::string name;
    int gameType = 0;
};

struct AchievementState {
    int chain = 0;
    int index = 0;
    std::int64_t steps = 0;
};

struct LeaderboardEntry {
    std::int64_t pid = 0;
    std::string name;
    std::int64_t score = 0;
    std::int64_t rank = 0;
};

// "yyyy-MM-dd HH:mm:ss" in UTC.
std::string FormatTime(std::int64_t unixSeconds);
struct YearMonth {
    int year;
    int month;
};
YearMonth YearMonthOf(std::int64_t unixSeconds);

class Storage {
public:
    static constexpr int LATEST_VERSION = 4;

    Storage(const DatabaseAddress& address, std::size_t connections);
    ~Storage();
    Engine Kind() const { return pool.Kind(); }

    // Applies the numbered migrations up to `upTo`, each in its own transaction; a second
    // process doing the same waits and then finds nothing to do.
    void Migrate(int upTo = LATEST_VERSION);
    int SchemaVersion();

    // Nothing when the name or mail is taken (case is ignored for both).
    std::optional<std::int64_t> CreateAccount(const std::string& name, const std::string& email,
                                              const std::string& passwordHash, std::int64_t now);
    std::optional<Account> FindAccountByLogin(const std::string& nameOrMail);
    std::optional<Account> GetAccount(std::int64_t id);
    void UpdateUserRecord(const Account& account);

    void CreateSession(const std::string& digest, std::int64_t accountId, std::int64_t expires, std::int64_t now);
    std::optional<std::int64_t> SessionAccount(const std::string& digest, std::int64_t now);
    void DeleteSession(const std::string& digest);

    // False when `key` was taken before: the counts are then not added again.
    bool AddOfflineResult(std::int64_t pid, int gameType, int year, int month, std::int64_t won, std::int64_t lost,
                          const std::string& key, std::int64_t now);
    std::optional<StatisticRow> ReadStatistics(std::int64_t pid, int gameType, int mpType, int year, int month);
    // False when the game id was recorded before.
    bool RecordGame(const GameResult& game, std::int64_t now);
    Rating CurrentRating(std::int64_t pid, int variant);

    void RegisterDevice(const std::string& regid, std::int64_t accountId, bool sendInvitation,
                        const std::string& package, const std::string& osRelease, const std::string& verCode,
                        std::int64_t now);
    void RecordRoom(std::int64_t pid, const std::string& room, std::int64_t now, int gameType = 0);
    std::optional<OwnRoom> LatestRoom(std::int64_t pid, std::int64_t since);
    // Nothing when this room was already announced or the sender is over `perHour`.
    std::optional<std::int64_t> CreateInvitation(std::int64_t senderPid, const std::string& room,
                                                 const std::string& text, int perHour, std::int64_t now,
                                                 int gameType = 0);
    // The invitations this device has not had yet (created after it registered, not its own
    // account's, no older than `since`); each is handed out once per device.
    std::vector<Invitation> TakeInvitations(const std::string& regid, std::int64_t accountId, std::int64_t since);

    // Adds steps once per key; false when the key was taken before.
    bool IncrementAchievement(std::int64_t pid, int chain, int index, std::int64_t steps, const std::string& key,
                              std::int64_t now);
    std::vector<AchievementState> Achievements(std::int64_t pid);
    void ReportScore(std::int64_t pid, int board, std::int64_t score, bool higherIsBetter, std::int64_t now);
    std::vector<LeaderboardEntry> Leaderboard(int board, bool higherIsBetter, int limit);
    std::optional<LeaderboardEntry> OwnRank(std::int64_t pid, int board, bool higherIsBetter);

private:
    // Runs `work` in a transaction, again after a lock conflict (a few times).
    template <typename F>
    auto InTransaction(bool write, F&& work) -> decltype(work(std::declval<Connection&>()));

    // SQLite has one writer at a time: the writes of all threads are queued, and whichever
    // thread finds no batch under way commits the waiting ones together, each in a savepoint of
    // its own, so one failing write undoes only itself. (PostgreSQL's own group commit did
    // better with a writer per connection.)
    struct QueuedWrite {
        std::function<void(Connection&)> run;
        std::exception_ptr error;
        bool done = false;
    };
    void WriteInBatch(QueuedWrite& write);
    void RunBatch(std::vector<QueuedWrite*>& batch);

    ConnectionPool pool;
    std::mutex sqliteWriter;  // held by the batch and by the checkpointer's restart of the log
    std::mutex queueMutex;
    std::condition_variable batchDone;
    std::vector<QueuedWrite*> queue;
    bool batchRunning = false;
    // SQLite's write-ahead log is folded into the database by this thread.
    std::thread checkpointer;
    std::mutex checkpointMutex;
    std::condition_variable checkpointWake;
    bool stopping = false;
};

}  // namespace varnok::web
