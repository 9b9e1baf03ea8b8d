// Touches the table for the player of an offline game when the game has waited long enough.
#pragma once

#include <functional>

#include "scene/FrameLoop.h"
#include "table/TableSceneParts.h"

namespace varnok {

// One step a second on the table's loop for the table's whole life. The count starts at 0 and
// is compared before it grows, so a limit L acts on the first step after the count reaches L
// (3.5 on the fifth step after the resume, 10 on the eleventh).
class SecondsCounter : public SecondsTimer {
public:
    // `echo` (may be null) is told every Resume and Pause (the table's record of them).
    SecondsCounter(FrameLoop& loop, SecondsTimer* echo);
    ~SecondsCounter() override;
    SecondsCounter(const SecondsCounter&) = delete;
    SecondsCounter& operator=(const SecondsCounter&) = delete;

    void Resume(float time) override;
    void Pause() override;
    // One step of the routine (what the loop runs every second).
    void Step();

    float timer = 0.0f;
    float timeLimit = 0.0f;
    bool paused = true;

protected:
    virtual void Act() = 0;

private:
    SecondsTimer* echo;
    Routine routine;
};

class AutoContinueTimer : public SecondsCounter {
public:
    // `touch` is what a touch of the screen does (the client's ScreenTouched).
    AutoContinueTimer(FrameLoop& loop, std::function<void()> touch, SecondsTimer* echo = nullptr)
        : SecondsCounter(loop, echo), touch(std::move(touch)) {}

protected:
    void Act() override;

private:
    std::function<void()> touch;
};

}  // namespace varnok
