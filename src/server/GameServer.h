// varnok-server: the zone, its room groups, the rooms with their game, chat, user variables and
// the sessions that survive a dropped connection for a grace period.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/ResultSink.h"
#include "server/RoomDirectory.h"
#include "server/RoomJournal.h"
#include "server/RoomGame.h"
#include "server/SessionDirectory.h"
#include "server/Token.h"

namespace varnok::server {

struct ServerConfig {
    int port = 9933;             // 0: any free port
    std::string bindAddress;     // empty: the loopback without a certificate, every interface with one
    std::string dataDir = ".";
    int threads = 4;
    int maxConnections = 20000;
    double graceSeconds = 60;
    std::string certFile, keyFile;   // TLS when both are set
    bool log = false;
    // A person's time for a decision (the remote "timelimit") and what the server adds before the
    // computer decides for the seat.
    double timeLimitSeconds = 31;
    double timeMarginSeconds = 5;
    double loginTimeoutSeconds = 10;
    double silenceSeconds = 45;      // no frame for this long: the connection counts as dropped
    double stepSeconds = 0.8;        // how long the server lets a full trick or a meld be seen
    int maxRoomsPerUser = 2;
    std::size_t maxFrameBytes = 16 * 1024;
    std::size_t maxChatBytes = 500;
    int chatPerTenSeconds = 10;
    int requestsPerSecond = 50;      // sustained; twice as many in a burst
    int loginsPerAddressPerMinute = 60;
    std::size_t maxReplayFrames = 4096;  // frames kept for a resume
    std::shared_ptr<TokenVerifier> tokens;  // none: guests only
    std::shared_ptr<ResultSink> results;    // none: results.jsonl in the data folder
    RoomGameFactory games;                  // none: rooms cannot start a game
    // The web service's part (none without one): a signed-in player's new room with its
    // game_type (0–6), and his trust level for a variant (0, 5, 6), handed to `done` from any thread.
    std::function<void(std::int64_t pid, const std::string& room, int gameType)> roomCreated;
    std::function<void(std::int64_t pid, int variant, std::function<void(int)> done)> trustOf;
    std::function<void(const std::string&)> logLine;  // none: stderr
    // Room and login names beyond this process and the rooms other nodes list; none: this
    // process alone.
    std::shared_ptr<RoomDirectory> directory;
    std::shared_ptr<RoomJournal> journal;   // none: rooms keep no record
    // A resume of a session another node began waits this long for its room to be taken over.
    double takeoverWaitSeconds = 15;
    // Sessions known on every node (a resume on another node, a redirect to a room's node);
    // none: a resume token is known on its own node only.
    std::shared_ptr<SessionDirectory> sessions;
};

struct ServerStats {
    std::uint64_t connections = 0;
    std::uint64_t sessions = 0;
    std::uint64_t rooms = 0;
    std::uint64_t gamesFinished = 0;
    std::uint64_t framesIn = 0;
    std::uint64_t framesOut = 0;
    std::uint64_t refused = 0;
};

class GameServer {
public:
    explicit GameServer(ServerConfig config);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Binds, listens and starts the threads; false and `error` when it cannot.
    bool Start(std::string& error);
    int Port() const;
    bool UsesTls() const;
    // Tells every room and session, closes every connection and the files, joins the threads.
    void Stop();
    ServerStats Stats() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl;
};

}  // namespace varnok::server
