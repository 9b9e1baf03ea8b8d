// Plays for the local player of an online game when his allowance runs out.
#pragma once

#include "scene/FrameLoop.h"
#include "table/TableSceneParts.h"

namespace varnok {

class GameController;

// One step a second on the table's loop. While resumed it counts the allowance down on the
// state line and, once it has run out, takes the decision the computer would take for the own
// seat. Running out shortens the next allowance by ten seconds (not below ten); acting in time
// restores the full one.
class AutoPlayTimer : public AutoPlayControl {
public:
    static constexpr int DEFAULT_TIME_LIMIT = 31;
    static constexpr int LIMIT_STEP = 10;

    // `echo` (may be null) is told every Resume and Pause (the table's record of them).
    AutoPlayTimer(FrameLoop& loop, GameController& client, AutoPlayControl* echo = nullptr);
    ~AutoPlayTimer() override;
    AutoPlayTimer(const AutoPlayTimer&) = delete;
    AutoPlayTimer& operator=(const AutoPlayTimer&) = delete;

    // The allowance the table starts with (the remote time limit); values below 1 are refused.
    void SetTimeLimit(int seconds);
    // The allowance starts afresh and the per-second routine runs (first step at once); the
    // game runs at normal speed.
    void StartTimer();
    void StopTimer();
    bool Running() const { return routine.IsPending(); }

    void Resume() override;
    void Pause() override;

    // One step of the routine (what the loop runs every second).
    void Step();

    int timer = DEFAULT_TIME_LIMIT;
    int timeLimit = DEFAULT_TIME_LIMIT;
    int fullTimeLimit = DEFAULT_TIME_LIMIT;
    bool paused = true;
    int player = 0;

private:
    void Act();
    bool OwnHandAtRest();

    FrameLoop& loop;
    GameController& client;
    AutoPlayControl* echo;
    Routine routine;
};

}  // namespace varnok
