// The computer plays the own seat of a table through its client, as a person would: it answers
// the trump dialog, plays a card when asked and touches the table when a touch is awaited.
#pragma once

#include <string>

#include "scene/FrameLoop.h"

namespace varnok {

class TableScene;

// Headless seats of local-network games (varnok-tool host and join). Each answer comes in the
// frame after the question, like a quick player's.
class ComputerSeat {
public:
    // The table must outlive this; it takes the table's trump dialog callback.
    explicit ComputerSeat(TableScene& table);
    ~ComputerSeat();
    ComputerSeat(const ComputerSeat&) = delete;
    ComputerSeat& operator=(const ComputerSeat&) = delete;

    // Call after the table's client has applied each message.
    void OnMessage(int number, const std::string& payload);
    // Fault tests: as first chooser in Schieber the seat passes the choice to its partner (the
    // computer would decide otherwise). One answer per question either way.
    bool passWhenFirst = false;

    // Nothing moves on this table until a message arrives: the owner may wait for the network
    // instead of running frames.
    bool WaitsForNetwork() const;

private:
    void PlayCard();
    void ChooseTrumpf();

    TableScene& table;
    bool askedFirst = false;  // the last trump question to this seat came before any pass
    Subscription touches;
    Routine pending;
};

}  // namespace varnok
