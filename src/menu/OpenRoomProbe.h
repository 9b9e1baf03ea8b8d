// The menu's short look at the game server: how many rooms of each variant have a game under way
// and how many wait for players. The menu knows only this interface; the app gives it one that
// speaks to the server.
#pragma once

#include <array>
#include <functional>
#include <memory>

namespace varnok {

struct OpenRoomCounts {
    // Schieber, Coiffeur, Differenzler (the order of the menu's variant buttons).
    std::array<int, 3> hidden{};   // rooms with people whose game is under way or that are protected
    std::array<int, 3> visible{};  // rooms with people that anyone may join
};

class OpenRoomProbe {
public:
    virtual ~OpenRoomProbe() = default;
    // Starts one look; `done` is called from Poll once it has the counts. A failed look never
    // calls `done`.
    virtual void Start(std::function<void(const OpenRoomCounts&)> done) = 0;
    // Each frame: takes what arrived, never waits.
    virtual void Poll() = 0;
    // A look still under way.
    virtual bool Running() const = 0;
    // Drops a look under way.
    virtual void Stop() = 0;
};

using OpenRoomProbeFactory = std::function<std::unique_ptr<OpenRoomProbe>()>;

}  // namespace varnok
