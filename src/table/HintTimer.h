// Points at the card the computer would play when the player of an offline game hesitates.
#pragma once

#include "table/AutoContinueTimer.h"

namespace varnok {

class GameController;

// Resumed with five seconds on the player's turn; once it has pointed it resumes itself with
// the repeat time, so the pointing recurs until a card is played (every play pauses it).
class HintTimer : public SecondsCounter {
public:
    HintTimer(FrameLoop& loop, GameController& client, SecondsTimer* echo = nullptr);

protected:
    void Act() override;

private:
    FrameLoop& loop;
    GameController& client;
};

}  // namespace varnok
