// Where a room writes what it accepted, in order, so another node can rebuild its game: the
// game's settings with the seed, who sits where, and each accepted request. `afterSeconds` is
// the game time that passed (its own pauses) since the record before.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace varnok::server {

class RoomJournal {
public:
    virtual ~RoomJournal() = default;
    // A new room of that name begins: its records start after whatever a former room left.
    virtual void Begin(const std::string& room) = 0;
    // From the room's strand, in the order the room accepted them.
    virtual void Append(const std::string& room, const nlohmann::json& record) = 0;
};

}  // namespace varnok::server
