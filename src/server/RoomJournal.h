// Where a room writes what it accepted, in order, so another node can rebuild its game: the
// game's settings with the seed, who sits where, and each accepted request. `afterSeconds` is
// the game time that passed (its own pauses) since the record before.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace varnok::server {

class RoomJournal {
public:
    // From any thread: true once the record is stored, false when it never will be (another node
    // took the room, or the store is out of reach): the room must not show what it accepted.
    using Written = std::function<void(bool written)>;
    // From any thread: the room's records from its beginning on, once this node writes after them;
    // none when there is no room to take or its records cannot be read.
    using Adopted = std::function<void(std::optional<std::vector<nlohmann::json>> records)>;

    virtual ~RoomJournal() = default;
    // A new room of that name begins: its records start after whatever a former room left.
    virtual void Begin(const std::string& room) = 0;
    // From the room's strand, in the order the room accepted them; written in that order.
    virtual void Append(const std::string& room, const nlohmann::json& record, Written done = {}) = 0;
    // Another node held the room: from now on this node writes it and the other is refused.
    virtual void Adopt(const std::string& room, Adopted done) { done(std::nullopt); }
    // The room is gone here: nothing more is written for it (what is queued still is).
    virtual void Forget(const std::string&) {}
};

}  // namespace varnok::server
