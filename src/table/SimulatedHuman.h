// Seat 0 of a simulated game played as a human seat: the auto-play timer decides for it.
#pragma once

#include <functional>
#include <string>

namespace varnok {

class TableScene;

// The table's own seat stays a human seat: the authority asks it (19, 20, 29) and the client's
// auto-play timer answers each question (52, 53, 57) once its allowance has run out on the
// table's clock, as it would for a player who does nothing. With `undoEvery` K > 0 the undo
// button takes back every K-th trick of the run when it is first completed.
class SimulatedHuman {
public:
    // The table must outlive this; `note` (may be empty) is told of every undo, with its round
    // and trick, before the undo's messages.
    SimulatedHuman(TableScene& table, int undoEvery, std::function<void(const std::string&)> note);

    // After the client has applied a message.
    void AfterMessage(int number);
    // The table waits for a touch: true when the simulation must not touch it in this frame
    // (a trick has just been taken back, or is waiting for the cards to come to rest).
    bool HoldsTouch();

    int undone = 0;    // tricks taken back
    int refused = 0;   // undos due that could not be made (the ninth trick of a round)

private:
    TableScene& table;
    int undoEvery;
    std::function<void(const std::string&)> note;
    int reached = 0;              // the most tricks this round has held at a trick's end
    int completed = 0;            // tricks completed for the first time in the run
    bool due = false;
};

}  // namespace varnok
