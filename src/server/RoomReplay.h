// A room's game rebuilt from its records on another node: the authority is deterministic, so the
// same settings and seed, the same accepted requests, time-outs and pauses, in the same order,
// give the same game.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/RoomGame.h"

namespace varnok::server {

struct ReplayedSeat {
    bool person = false;
    std::string name;         // as the table shows it
    std::string login;        // the person's login name
    std::int64_t pid = 0;
    std::string tokenHash;    // of the session's resume token, so the person can come back
    std::uint64_t lastRequest = 0;  // the last of its requests the room carried out
};

struct ReplayedRoom {
    bool started = false;
    bool stopped = false;
    std::array<ReplayedSeat, 4> seats;
    std::string passwordHash;
};

// The game's settings from the records' "game" record; none without one.
std::optional<RoomGameSettings> ReplaySettings(const std::vector<nlohmann::json>& records);

// Plays `records` into `game` (made from ReplaySettings); the room advances its game in steps of
// `paceStep` seconds, and so does the replay.
ReplayedRoom Replay(RoomGame& game, const std::vector<nlohmann::json>& records, double paceStep);

// The hex SHA-256 of a text (a resume token, a salted room password): kept in the records in
// place of the text.
std::string HashHex(const std::string& text);

}  // namespace varnok::server
