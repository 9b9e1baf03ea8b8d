// Where the server looks up which room and login names are taken beyond its own process, and
// the rooms other nodes list. The local one is a single process's: nothing beyond it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "online/Wire.h"

namespace varnok::server {

class RoomDirectory {
public:
    virtual ~RoomDirectory() = default;
    // `key` is the lower-case login name; false when another node holds it.
    virtual bool ClaimUser(const std::string& key) = 0;
    virtual void ReleaseUser(const std::string& key) = 0;
    // `room` is the room as the lobby lists it; false when another node holds the name.
    virtual bool ClaimRoom(const std::string& name, const wire::Value& room) = 0;
    virtual void UpdateRoom(const std::string& name, const wire::Value& room) = 0;
    virtual void ReleaseRoom(const std::string& name) = 0;
    // Rooms other nodes list, as they come, go (null `room`) and change; from any thread.
    using RemoteChange = std::function<void(const std::string& name, const wire::Value* room)>;
    virtual void WatchRemote(RemoteChange changed) = 0;
    // A room whose node died and that this node now holds (one node wins it): `room` is the
    // listing it had. From any thread; the server rebuilds it or releases the name.
    using Orphan = std::function<void(const std::string& name, const wire::Value& room)>;
    virtual void WatchOrphans(Orphan) {}
    // A session that moved here from another node brings its name along: this node holds it now.
    virtual bool TakeUser(const std::string& key) { return ClaimUser(key); }
    // The node hosting a room of another node and where clients reach it; nothing when none does.
    struct Location {
        std::string node, address;
    };
    virtual std::optional<Location> Locate(const std::string& /*name*/) { return std::nullopt; }
};

class LocalRoomDirectory final : public RoomDirectory {
public:
    bool ClaimUser(const std::string&) override { return true; }
    void ReleaseUser(const std::string&) override {}
    bool ClaimRoom(const std::string&, const wire::Value&) override { return true; }
    void UpdateRoom(const std::string&, const wire::Value&) override {}
    void ReleaseRoom(const std::string&) override {}
    void WatchRemote(RemoteChange) override {}
};

}  // namespace varnok::server
