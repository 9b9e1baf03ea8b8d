// A room's game on a headless table: the authority with its own table client, whose seat 0 and
// the other three seats take the room's people's requests after the same checks the
// local-network host makes.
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
class FrameLoop;
class Localisation;
class Preferences;
class TableScene;
}  // namespace varnok

namespace varnok::server {

class TableRoomGame : public RoomGame, public MessageSink, public RequestSink {
public:
    TableRoomGame(const RoomGameSettings& settings, RoomGameOutput& output, double stepSeconds);
    ~TableRoomGame() override;

    std::optional<std::string> Request(int seat, int number, const std::string& payload) override;
    std::optional<std::string> Start() override;
    void SetPerson(int seat, bool person, const std::string& name) override;
    std::optional<int> AwaitedSeat() const override;
    void DecideFor(int seat) override;
    std::vector<std::pair<int, std::string>> RestoreFor(int seat) override;
    void Advance(double seconds) override;
    bool Started() const override { return started; }
    bool Finished() const override { return finished; }

    // The authority's messages: to the table's own client and to the room.
    void ProcessServerRequest(int messageType, const std::string& message) override;

    // The own client's requests that a host sends through its transport (its seat 0's card).
    void HandleGameRequest(int messageId, const std::string& message) override;

    static RoomGameFactory Factory(double stepSeconds);

private:
    void Relay(int messageType, const std::string& message);
    std::optional<std::string> PlayCard(int seat, CardId card);
    std::optional<CardId> CardAt(int seat, int position) const;
    void Touch(int seat);

    RoomGameSettings settings;
    RoomGameOutput& output;
    double stepSeconds;
    std::unique_ptr<FrameLoop> loop;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<TableScene> table;
    std::array<bool, 4> person{};
    std::array<std::vector<CardId>, 4> hands;  // as each seat's client holds them
    std::optional<int> awaited;                // the seat asked to decide
    int awaitedKind = 0;                       // 19, 20 or 29
    std::optional<int> touchSeat;              // a touch is due from this seat
    double touchIn = 0;
    double idle = 0;                           // how long the computer's seat has been asked
    bool started = false;
    bool finished = false;
    int rounds = 0;
};

}  // namespace varnok::server
