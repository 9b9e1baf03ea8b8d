// A room's game on GameTable: the authority, its board and its own computer players without a
// scene. The room's people reach it only through Request, after the room's own checks.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "authority/GameLink.h"
#include "rules/Types.h"
#include "server/RoomGame.h"

namespace varnok {
class GameTable;
struct GameOutcome;
}  // namespace varnok

namespace varnok::server {

class GameTableRoomGame : public RoomGame {
public:
    GameTableRoomGame(const RoomGameSettings& settings, RoomGameOutput& output, double stepSeconds);
    ~GameTableRoomGame() override;

    std::optional<std::string> Request(int seat, int number, const std::string& payload) override;
    std::optional<std::string> Start() override;
    void SetPerson(int seat, bool person, const std::string& name) override;
    std::optional<int> AwaitedSeat() const override;
    void DecideFor(int seat) override;
    std::vector<std::pair<int, std::string>> RestoreFor(int seat) override;
    std::vector<std::pair<int, std::string>> RedrawFor(int seat) override;
    void Advance(double seconds) override;
    bool Started() const override { return started; }
    bool Finished() const override { return finished; }

    static RoomGameFactory Factory(double stepSeconds);

private:
    class SeatOutlet;
    void OnSeatMessage(int seat, int messageType, const std::string& message);
    void OnOutcome(const GameOutcome& outcome);
    void Run();

    RoomGameSettings settings;
    RoomGameOutput& output;
    double stepSeconds;
    std::unique_ptr<GameTable> table;
    std::array<std::unique_ptr<SeatOutlet>, 4> outlets;
    std::array<std::vector<CardId>, 4> hands;  // as each seat's client holds them
    std::array<std::string, 4> names;
    std::optional<int> awaited;
    int awaitedKind = 0;
    double touchWait = 0;
    bool started = false;
    bool finished = false;
    bool deciding = false;  // a seat taken over for one decision is no abandoned seat
    std::vector<std::pair<int, std::string>> returned;
};

}  // namespace varnok::server
