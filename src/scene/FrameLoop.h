// The one frame loop: clock, per-frame and fixed-step callbacks, delayed routines, tweens.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "scene/Tween.h"

namespace varnok {

class FrameLoop;

// Every duration the table and menus wait or animate for, in game seconds, in one place.
// speedFactor speeds up animations only (Animation()); rule timers are never scaled.
struct Durations {
    float speedFactor = 1.0f;

    float sceneTransition = 0.6f;          // fade when the scene changes
    float dealCardPause = 0.05f;           // between the cards of a hand fanning out
    float autoContinue = 3.5f;             // waiting for a touch after a trick
    float autoContinueAfterSpiel = 10.0f;  // waiting for a touch after a round
    float hintFirst = 5.0f;                // before the hint points at a card
    float hintRepeat = 3.0f;               // between hints
    float timerTick = 1.0f;                // the per-second timers
    float heartbeat = 15.0f;               // game-server heartbeat

    // An animation's duration after the speed factor.
    float Animation(float seconds) const {
        return speedFactor > 0.0f ? seconds / speedFactor : seconds;
    }
};

// Keeps a frame or fixed-step callback registered; unregisters when reset or destroyed.
// Harmless if the loop is gone first.
class Subscription {
  public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept { *this = std::move(other); }
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset();
    bool Active() const;

  private:
    friend class FrameLoop;
    Subscription(FrameLoop* loop, std::weak_ptr<int> alive, std::uint64_t id)
        : loop_(loop), alive_(std::move(alive)), id_(id) {}
    FrameLoop* loop_ = nullptr;
    std::weak_ptr<int> alive_;
    std::uint64_t id_ = 0;
};

// Handle of a delayed or repeating routine; copying shares the routine. Dropping the handle
// does not cancel it.
class Routine {
  public:
    Routine() = default;
    void Cancel();
    // Still waiting to run (a repeating routine until it is cancelled).
    bool IsPending() const;

  private:
    friend class FrameLoop;
    Routine(FrameLoop* loop, std::weak_ptr<int> alive, std::uint64_t id)
        : loop_(loop), alive_(std::move(alive)), id_(id) {}
    FrameLoop* loop_ = nullptr;
    std::weak_ptr<int> alive_;
    std::uint64_t id_ = 0;
};

// One thread, one clock. Who drives it decides whether time is real or virtual: a window's
// loop calls Step(realDelta) every frame; tests and tools call Advance or Jump. Game code only
// reads Now()/DeltaTime() and registers callbacks, routines and tweens.
//
// A frame of dt: the clock moves on by dt; the fixed steps that fall due run (each with Now()
// at its own time, FixedStep() apart, counted from 0); the frame callbacks run; the routines
// due by now run in order of due time, then of creation; the tweens move. Work added during a
// frame first runs in the next frame. Time is kept in whole nanoseconds, so 0.02-second
// steps add up exactly.
class FrameLoop {
  public:
    static constexpr double TICKS_PER_SECOND = 1e9;
    static constexpr double DEFAULT_FRAME_TIME = 0.02;
    static constexpr double DEFAULT_FIXED_STEP = 0.02;

    FrameLoop();
    ~FrameLoop();
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    // ---- Clock
    // Game seconds since the start; inside a fixed-step callback, that step's time.
    double Now() const { return readSeconds_; }
    // Seconds of the current frame, or FixedStep() inside a fixed-step callback.
    float DeltaTime() const { return readDeltaSeconds_; }
    std::uint64_t FrameCount() const { return frameCount_; }
    std::uint64_t FixedStepCount() const { return fixedCount_; }
    bool InFixedStep() const { return inFixedStep_; }

    double FixedStep() const;
    void SetFixedStep(double seconds);  // ignored unless > 0
    // The frame length Advance() uses.
    double FrameTime() const;
    void SetFrameTime(double seconds);  // ignored unless > 0
    // Multiplies the real deltas given to Step(); 1 is normal speed, 0 stops game time.
    double TimeScale() const { return timeScale_; }
    void SetTimeScale(double scale);
    // Longest game time one Step() may cover (a window that hung does not replay seconds of
    // fixed steps); 0 means no limit. Default 0.25 s. Advance and Jump ignore it.
    void SetMaxStep(double seconds) { maxStep_ = seconds; }

    Durations& GetDurations() { return durations_; }
    const Durations& GetDurations() const { return durations_; }
    Tweens& GetTweens() { return *tweens_; }

    // ---- Driving
    // One frame of realSeconds, times TimeScale(), capped by the max step.
    void Step(double realSeconds);
    // Frames of FrameTime() game seconds (the last one shorter) until `seconds` have passed.
    void Advance(double seconds);
    // One frame of `seconds`; every fixed step in it still runs.
    void Jump(double seconds);
    // Advances frame by frame until done() holds (checked before each frame) or maxSeconds
    // have passed; returns whether done() held.
    bool AdvanceUntil(const std::function<bool()>& done, double maxSeconds);

    // ---- Callbacks (argument: DeltaTime())
    [[nodiscard]] Subscription OnFrame(std::function<void(float)> callback);
    [[nodiscard]] Subscription OnFixedStep(std::function<void(float)> callback);
    // Runs fn once, in the first frame at or after Now() + seconds (the next frame for 0).
    Routine Delay(double seconds, std::function<void()> fn);
    // Runs fn every `interval` seconds (first after one interval) until cancelled; due times
    // do not drift. An interval of 0 or less runs it every frame.
    Routine Repeat(double interval, std::function<void()> fn);
    std::size_t PendingRoutines() const { return routines_.size(); }
    void CancelAllRoutines();

  private:
    friend class Subscription;
    friend class Routine;

    struct Callback {
        std::uint64_t id;
        std::function<void(float)> fn;
        bool removed = false;
    };
    struct RoutineEntry {
        std::function<void()> fn;
        std::int64_t interval = -1;  // ticks; < 0 runs once
        std::uint64_t armedFrame = 0;
    };
    using RoutineKey = std::pair<std::int64_t, std::uint64_t>;  // due tick, id

    void RunFrame(std::int64_t ticks);
    Subscription Register(std::vector<std::unique_ptr<Callback>>& list,
                          std::function<void(float)> fn);
    void Unregister(std::uint64_t id);
    static constexpr std::size_t MAX_SPARE_CALLBACKS = 64;
    static void RunCallbacks(std::vector<std::unique_ptr<Callback>>& list, float dt, int& depth,
                             bool& dirty, std::vector<std::unique_ptr<Callback>>& spare);
    static void Recycle(std::vector<std::unique_ptr<Callback>>& spare,
                        std::unique_ptr<Callback> callback);
    void Cancel(std::uint64_t id);
    bool IsPending(std::uint64_t id) const;
    Routine Schedule(std::int64_t delay, std::int64_t interval, std::function<void()> fn);

    std::int64_t nowTicks_ = 0;
    std::int64_t readTicks_ = 0;  // what Now() reports (fixed-step time inside fixed steps)
    // Now() and DeltaTime() in seconds, converted once per step: every moving card reads them.
    double readSeconds_ = 0.0;
    float readDeltaSeconds_ = 0.0f;
    void SetReadTime(std::int64_t ticks, std::int64_t deltaTicks) {
        readTicks_ = ticks;
        readSeconds_ = static_cast<double>(ticks) / TICKS_PER_SECOND;
        readDeltaTicks_ = deltaTicks;
        readDeltaSeconds_ = static_cast<float>(static_cast<double>(deltaTicks) / TICKS_PER_SECOND);
    }
    std::int64_t readDeltaTicks_ = 0;
    std::int64_t fixedTimeTicks_ = 0;
    std::int64_t fixedTicks_;
    std::int64_t frameTicks_;
    double timeScale_ = 1.0;
    double maxStep_ = 0.25;
    std::uint64_t frameCount_ = 0;
    std::uint64_t fixedCount_ = 0;
    bool inFixedStep_ = false;

    std::uint64_t nextId_ = 1;
    std::vector<std::unique_ptr<Callback>> frameCallbacks_;
    std::vector<std::unique_ptr<Callback>> fixedCallbacks_;
    std::vector<std::unique_ptr<Callback>> spareCallbacks_;  // unregistered, ready for reuse
    int frameDepth_ = 0;
    int fixedDepth_ = 0;
    bool frameDirty_ = false;
    bool fixedDirty_ = false;
    std::map<RoutineKey, RoutineEntry> routines_;
    std::map<std::uint64_t, std::int64_t> routineDue_;  // id -> due tick
    std::vector<RoutineKey> dueBuffer_;

    Durations durations_;
    std::unique_ptr<Tweens> tweens_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace varnok
