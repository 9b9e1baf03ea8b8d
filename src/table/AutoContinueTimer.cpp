// Touches the table for the player of an offline game when the game has waited long enough.
#include "table/AutoContinueTimer.h"

namespace varnok {

SecondsCounter::SecondsCounter(FrameLoop& loop, SecondsTimer* echoTo) : echo(echoTo) {
    loop.SetTimeScale(1.0);
    // Created paused, so the step due at the start itself would do nothing; the later steps
    // keep that phase.
    routine = loop.Repeat(loop.GetDurations().timerTick, [this] { Step(); });
}

SecondsCounter::~SecondsCounter() { routine.Cancel(); }

void SecondsCounter::Resume(float time) {
    if (echo) echo->Resume(time);
    paused = false;
    timeLimit = time;
}

void SecondsCounter::Pause() {
    if (echo) echo->Pause();
    paused = true;
    timer = 0.0f;
}

void SecondsCounter::Step() {
    if (paused) return;
    if (timer >= timeLimit) {
        Pause();
        Act();
        return;
    }
    timer += 1.0f;
}

void AutoContinueTimer::Act() {
    if (touch) touch();
}

}  // namespace varnok
