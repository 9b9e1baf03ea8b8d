// The result of a local-network game as every seat reports it: one JSON line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Fnv1a.h"

namespace varnok {

class TableScene;

struct LanResult {
    int seat = 0;
    std::string name;
    std::string sceneName;
    int rounds = 0;
    int winner = 0;           // a team; a seat in Differenzler
    bool bySeat = false;      // points are the seats' game differences
    std::vector<int> points;  // per team (1, 2), or per seat

    // Read from the table's board once its client has applied the end of the game (18).
    static LanResult Of(TableScene& table, int seat, const std::string& name);
    // {"seat":…,"name":…,"scene":…,"rounds":…,"winnerTeam"|"winnerSeat":…,"teamPoints"|"seatDifferences":[…]}
    std::string ToJson() const;
};

// The messages every device of a game receives from its deal to the game's end (18), folded in
// order (FNV-1a of number and payload): equal counts and digests at the host and a device mean
// nothing was lost, added, altered or reordered on the way.
struct MessageDigest {
    std::uint64_t count = 0;
    std::uint64_t digest = Fnv1a::OFFSET_BASIS;
    bool started = false;
    bool ended = false;

    void Add(int number, const std::string& payload);
};

}  // namespace varnok
