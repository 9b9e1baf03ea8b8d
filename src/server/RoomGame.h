// What a room needs of the game it hosts: the room checks who may ask (the seat comes from the
// session, start/stop/continue only from the owner), the game checks what is asked.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace varnok::server {

struct RoomGameSettings {
    int gameType = 0;
    int weisSetting = 0;
    int endType = 0;    // 0 points, 1 rounds
    int endPoints = 1000;
    std::vector<int> colorFactors;  // eight factors (Schieber and Coiffeur)
    std::uint64_t seed = 0;
    std::string roomName;
};

// The game's way out: messages to one seat (0..3) or to every seat (-1), and its end.
class RoomGameOutput {
public:
    virtual ~RoomGameOutput() = default;
    virtual void SendToSeat(int seat, int messageType, const std::string& message) = 0;
    // The outcome record of a finished game (the result sink's line).
    virtual void GameFinished(const nlohmann::json& outcome) = 0;
};

class RoomGame {
public:
    virtual ~RoomGame() = default;
    // A request of the person at `seat` (52, 53, 55, 57); a refusal says why, and nothing changed.
    virtual std::optional<std::string> Request(int seat, int number, const std::string& payload) = 0;
    // The room's owner started the game (27).
    virtual std::optional<std::string> Start() = 0;
    // A person took the seat (true) or left it to the computer (false).
    virtual void SetPerson(int seat, bool person, const std::string& name) = 0;
    // The seat the game waits for, when a person is to decide; the room times it.
    virtual std::optional<int> AwaitedSeat() const = 0;
    // That seat did not decide in time: the computer decides for it, once.
    virtual void DecideFor(int seat) = 0;
    // What a seat that comes back needs to redraw its table (62 among them).
    virtual std::vector<std::pair<int, std::string>> RestoreFor(int seat) = 0;
    // What a seat needs to draw the table afresh on a server that took the room over.
    virtual std::vector<std::pair<int, std::string>> RedrawFor(int seat) { return RestoreFor(seat); }
    // Time passes for the game's own pauses (the server shows tricks for a moment).
    virtual void Advance(double seconds) = 0;
    virtual bool Started() const = 0;
    virtual bool Finished() const = 0;
};

using RoomGameFactory = std::function<std::unique_ptr<RoomGame>(const RoomGameSettings&, RoomGameOutput&)>;

}  // namespace varnok::server
