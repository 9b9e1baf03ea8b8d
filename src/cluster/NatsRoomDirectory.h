// The room directory and the login names of every node, in two key-value buckets all nodes
// share and watch.
#pragma once

#include <memory>
#include <string>

#include "cluster/Nats.h"
#include "server/RoomDirectory.h"

namespace varnok::cluster {

inline constexpr const char* ROOMS_BUCKET = "varnok_rooms";
inline constexpr const char* USERS_BUCKET = "varnok_users";
inline constexpr const char* NODES_BUCKET = "varnok_nodes";

// How a node shows it is alive: it puts its key every `renewMs`; one not renewed for `timeoutMs`
// is dead and its rooms are taken over, its login names freed.
struct LeaseSettings {
    int renewMs = 1000;
    int timeoutMs = 3000;
    int checkMs = 250;
};

// Keys and subjects may hold only some characters; names may hold any.
std::string HexName(const std::string& name);
std::string UnhexName(const std::string& hex);  // empty when not hex

class NatsRoomDirectory final : public server::RoomDirectory {
public:
    // Joins the cluster as `nodeId` (clients reach it at `advertise`); entries a former run of
    // this node left behind are removed.
    static Result<std::shared_ptr<NatsRoomDirectory>> Open(const ConnectOptions& options, const std::string& nodeId,
                                                            const std::string& advertise,
                                                            LeaseSettings lease = {});
    ~NatsRoomDirectory() override;

    bool ClaimUser(const std::string& key) override;
    void ReleaseUser(const std::string& key) override;
    bool ClaimRoom(const std::string& name, const wire::Value& room) override;
    void UpdateRoom(const std::string& name, const wire::Value& room) override;
    void ReleaseRoom(const std::string& name) override;
    void WatchRemote(RemoteChange changed) override;
    void WatchOrphans(Orphan adopt) override;
    bool TakeUser(const std::string& key) override;
    std::optional<Location> Locate(const std::string& name) override;

    struct Impl;

private:
    explicit NatsRoomDirectory(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace varnok::cluster
