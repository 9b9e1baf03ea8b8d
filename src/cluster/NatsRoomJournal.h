// Every room's accepted requests in one JetStream stream, a subject per room name. Each append
// names the sequence it follows, so a node that lost a room to another cannot write into it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "cluster/Nats.h"
#include "server/RoomJournal.h"

namespace varnok::cluster {

inline constexpr const char* ROOMS_STREAM = "VARNOK_ROOMS";
std::string RoomLogSubject(const std::string& room);

class NatsRoomJournal final : public server::RoomJournal {
public:
    static Result<std::shared_ptr<NatsRoomJournal>> Open(const ConnectOptions& options, const std::string& nodeId,
                                                          std::function<void(const std::string&)> log = {});

    void Begin(const std::string& room) override;
    void Append(const std::string& room, const nlohmann::json& record) override;

    // A room's records from its last beginning on (its "room" record first), in order.
    Result<std::vector<nlohmann::json>> Records(const std::string& room);

private:
    NatsRoomJournal() = default;
    struct Place {
        std::uint64_t last = 0;
        bool fenced = false;   // another writer moved the subject on: this node writes no more
    };
    void Write(const std::string& room, Place& place, const nlohmann::json& record);

    std::unique_ptr<Connection> connection_;
    std::unique_ptr<Stream> stream_;
    std::string node_;
    std::function<void(const std::string&)> log_;
    std::mutex mutex_;
    std::map<std::string, Place> places_;
};

}  // namespace varnok::cluster
