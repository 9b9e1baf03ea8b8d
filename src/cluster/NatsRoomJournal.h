// Every room's accepted requests in one JetStream stream, a subject per room name. Each append
// names the sequence it follows, so a node that lost a room to another cannot write into it.
// The writes run on a few threads of the journal's own, one room's in order, so a slow round trip
// to NATS holds up that room only; records that queue up meanwhile go out as one message.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cluster/Nats.h"
#include "server/RoomJournal.h"

namespace varnok::cluster {

inline constexpr const char* ROOMS_STREAM = "VARNOK_ROOMS";
std::string RoomLogSubject(const std::string& room);

class NatsRoomJournal final : public server::RoomJournal {
public:
    static Result<std::shared_ptr<NatsRoomJournal>> Open(const ConnectOptions& options, const std::string& nodeId,
                                                          std::function<void(const std::string&)> log = {},
                                                          int writers = 4);
    ~NatsRoomJournal() override;

    void Begin(const std::string& room) override;
    void Append(const std::string& room, const nlohmann::json& record, Written done = {}) override;
    void Adopt(const std::string& room, Adopted done) override;
    void Forget(const std::string& room) override;

    // A room's records from its last beginning on (its "room" record first), in order, after
    // this node's queued writes for it.
    Result<std::vector<nlohmann::json>> Records(const std::string& room);

private:
    NatsRoomJournal() = default;
    struct Task {
        enum class Kind { Begin, Append, Adopt, Forget } kind = Kind::Append;
        nlohmann::json record;
        Written written;
        Adopted adopted;
    };
    struct Lane {
        std::uint64_t last = 0;
        bool fenced = false;   // another writer moved the subject on: this node writes no more
        bool busy = false;     // a writer thread has it
        std::deque<Task> tasks;
    };
    void Enqueue(const std::string& room, Task task);
    void Work();
    void Run(const std::string& room, Lane& lane, std::vector<Task>& tasks);
    bool Write(const std::string& room, Lane& lane, const std::string& data);
    Result<std::vector<nlohmann::json>> Read(const std::string& room, std::uint64_t* last);

    std::unique_ptr<Connection> connection_;
    std::unique_ptr<Stream> stream_;
    std::string node_;
    std::function<void(const std::string&)> log_;
    std::mutex mutex_;
    std::condition_variable ready_, drained_;
    std::map<std::string, Lane> lanes_;
    std::deque<std::string> runnable_;
    bool stopping_ = false;
    std::vector<std::thread> writers_;
};

}  // namespace varnok::cluster
