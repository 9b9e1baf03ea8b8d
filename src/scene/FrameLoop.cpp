// The frame loop: nanosecond clock, fixed-step accumulation, callbacks, routines and tweens.
#include "scene/FrameLoop.h"

#include <algorithm>
#include <cmath>

namespace varnok {

namespace {

constexpr double TICKS_PER_SECOND = FrameLoop::TICKS_PER_SECOND;

std::int64_t ToTicks(double seconds) {
    if (!(seconds > 0.0)) return 0;  // negatives and NaN
    const double ticks = std::round(seconds * TICKS_PER_SECOND);
    // About 292 years: far beyond any wait, and safe against overflow.
    return ticks >= 9.2e18 ? INT64_MAX / 2 : static_cast<std::int64_t>(ticks);
}

}  // namespace

// ---- Subscription and Routine handles

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        Reset();
        loop_ = std::exchange(other.loop_, nullptr);
        alive_ = std::move(other.alive_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void Subscription::Reset() {
    if (loop_ && !alive_.expired()) loop_->Unregister(id_);
    loop_ = nullptr;
    alive_.reset();
    id_ = 0;
}

bool Subscription::Active() const {
    if (!loop_ || alive_.expired()) return false;
    for (const auto* list : {&loop_->frameCallbacks_, &loop_->fixedCallbacks_}) {
        for (const auto& c : *list) {
            if (c->id == id_) return !c->removed;
        }
    }
    return false;
}

void Routine::Cancel() {
    if (loop_ && !alive_.expired()) loop_->Cancel(id_);
}

bool Routine::IsPending() const { return loop_ && !alive_.expired() && loop_->IsPending(id_); }

// ---- FrameLoop

FrameLoop::FrameLoop()
    : fixedTicks_(ToTicks(DEFAULT_FIXED_STEP)),
      frameTicks_(ToTicks(DEFAULT_FRAME_TIME)),
      tweens_(std::make_unique<Tweens>(*this)) {}

FrameLoop::~FrameLoop() {
    // Tween and routine callbacks may hold objects that call back; drop them first.
    tweens_->KillAll();
    routines_.clear();
    routineDue_.clear();
}

double FrameLoop::FixedStep() const { return static_cast<double>(fixedTicks_) / TICKS_PER_SECOND; }

void FrameLoop::SetFixedStep(double seconds) {
    if (const std::int64_t t = ToTicks(seconds); t > 0) fixedTicks_ = t;
}

double FrameLoop::FrameTime() const { return static_cast<double>(frameTicks_) / TICKS_PER_SECOND; }

void FrameLoop::SetFrameTime(double seconds) {
    if (const std::int64_t t = ToTicks(seconds); t > 0) frameTicks_ = t;
}

void FrameLoop::SetTimeScale(double scale) {
    timeScale_ = std::isfinite(scale) && scale > 0.0 ? scale : 0.0;
}

void FrameLoop::Step(double realSeconds) {
    double game = (std::isfinite(realSeconds) ? std::max(realSeconds, 0.0) : 0.0) * timeScale_;
    if (maxStep_ > 0.0) game = std::min(game, maxStep_);
    RunFrame(ToTicks(game));
}

void FrameLoop::Advance(double seconds) {
    for (std::int64_t left = ToTicks(seconds); left > 0;) {
        const std::int64_t d = std::min(frameTicks_, left);
        RunFrame(d);
        left -= d;
    }
}

void FrameLoop::Jump(double seconds) { RunFrame(ToTicks(seconds)); }

bool FrameLoop::AdvanceUntil(const std::function<bool()>& done, double maxSeconds) {
    std::int64_t left = ToTicks(maxSeconds);
    while (!done()) {
        if (left <= 0) return false;
        const std::int64_t d = std::min(frameTicks_, left);
        RunFrame(d);
        left -= d;
    }
    return true;
}

void FrameLoop::RunCallbacks(std::vector<std::unique_ptr<Callback>>& list, float dt, int& depth,
                             bool& dirty, std::vector<std::unique_ptr<Callback>>& spare) {
    ++depth;
    // Callbacks added meanwhile land past n and first run next frame.
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        Callback& c = *list[i];
        if (!c.removed) c.fn(dt);
    }
    if (depth == 1) {
        // Cards wake and sleep all game long: keep the entries for the next registrations.
        // Still counted as running: a dying callable that unregisters only marks.
        while (dirty) {
            dirty = false;
            std::size_t kept = 0;
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (list[i]->removed)
                    Recycle(spare, std::move(list[i]));
                else
                    list[kept++] = std::move(list[i]);
            }
            list.resize(kept);
        }
    }
    --depth;
}

void FrameLoop::Recycle(std::vector<std::unique_ptr<Callback>>& spare,
                        std::unique_ptr<Callback> callback) {
    // What the callable captured goes now, as it would with the entry.
    std::function<void(float)> dying = std::move(callback->fn);
    callback->fn = nullptr;
    if (spare.size() < MAX_SPARE_CALLBACKS) spare.push_back(std::move(callback));
}

void FrameLoop::RunFrame(std::int64_t ticks) {
    ++frameCount_;
    nowTicks_ += ticks;

    // 1. Fixed steps that fall due by now, each at its own time.
    if (fixedCallbacks_.empty()) {
        // Nothing runs in them (and so nothing can register): only count them.
        if (fixedTimeTicks_ + fixedTicks_ <= nowTicks_) {
            const std::int64_t steps = (nowTicks_ - fixedTimeTicks_) / fixedTicks_;
            fixedTimeTicks_ += steps * fixedTicks_;
            fixedCount_ += static_cast<std::uint64_t>(steps);
        }
    } else {
        inFixedStep_ = true;
        while (fixedTimeTicks_ + fixedTicks_ <= nowTicks_) {
            fixedTimeTicks_ += fixedTicks_;
            ++fixedCount_;
            SetReadTime(fixedTimeTicks_, fixedTicks_);
            RunCallbacks(fixedCallbacks_, DeltaTime(), fixedDepth_, fixedDirty_, spareCallbacks_);
        }
        inFixedStep_ = false;
    }
    SetReadTime(nowTicks_, ticks);

    // 2. Frame callbacks.
    if (!frameCallbacks_.empty())
        RunCallbacks(frameCallbacks_, DeltaTime(), frameDepth_, frameDirty_, spareCallbacks_);

    // 3. Routines due by now, in due order, that were not created in this frame.
    if (routines_.empty() || routines_.begin()->first.first > nowTicks_) {
        tweens_->Update();
        return;
    }
    dueBuffer_.clear();
    for (const auto& [key, entry] : routines_) {
        if (key.first > nowTicks_) break;
        if (entry.armedFrame < frameCount_) dueBuffer_.push_back(key);
    }
    for (const RoutineKey& key : dueBuffer_) {
        auto it = routines_.find(key);
        if (it == routines_.end()) continue;  // cancelled by an earlier routine
        RoutineEntry entry = std::move(it->second);
        routines_.erase(it);
        const std::uint64_t id = key.second;
        if (entry.interval < 0) {
            routineDue_.erase(id);
            entry.fn();
            continue;
        }
        entry.fn();
        auto due = routineDue_.find(id);
        if (due == routineDue_.end()) continue;  // it cancelled itself
        const std::int64_t next = entry.interval > 0 ? key.first + entry.interval : nowTicks_;
        entry.armedFrame = frameCount_;
        due->second = next;
        routines_.emplace(RoutineKey{next, id}, std::move(entry));
    }

    // 4. Tweens.
    tweens_->Update();
}

Subscription FrameLoop::Register(std::vector<std::unique_ptr<Callback>>& list,
                                 std::function<void(float)> fn) {
    const std::uint64_t id = nextId_++;
    if (spareCallbacks_.empty()) {
        list.push_back(std::make_unique<Callback>(Callback{id, std::move(fn), false}));
    } else {
        std::unique_ptr<Callback> c = std::move(spareCallbacks_.back());
        spareCallbacks_.pop_back();
        c->id = id;
        c->fn = std::move(fn);
        c->removed = false;
        list.push_back(std::move(c));
    }
    return Subscription(this, alive_, id);
}

Subscription FrameLoop::OnFrame(std::function<void(float)> callback) {
    return Register(frameCallbacks_, std::move(callback));
}

Subscription FrameLoop::OnFixedStep(std::function<void(float)> callback) {
    return Register(fixedCallbacks_, std::move(callback));
}

void FrameLoop::Unregister(std::uint64_t id) {
    auto remove = [this, id](std::vector<std::unique_ptr<Callback>>& list, int depth, bool& dirty) {
        for (auto it = list.begin(); it != list.end(); ++it) {
            if ((*it)->id != id) continue;
            if (depth > 0) {
                // Running: the callable may be the one executing; erase after the pass.
                (*it)->removed = true;
                dirty = true;
            } else {
                std::unique_ptr<Callback> c = std::move(*it);
                list.erase(it);
                Recycle(spareCallbacks_, std::move(c));
            }
            return true;
        }
        return false;
    };
    if (!remove(frameCallbacks_, frameDepth_, frameDirty_)) {
        remove(fixedCallbacks_, fixedDepth_, fixedDirty_);
    }
}

Routine FrameLoop::Schedule(std::int64_t delay, std::int64_t interval, std::function<void()> fn) {
    const std::uint64_t id = nextId_++;
    // Inside a fixed step the wait counts from that step's time.
    const std::int64_t due = readTicks_ + delay;
    routines_.emplace(RoutineKey{due, id}, RoutineEntry{std::move(fn), interval, frameCount_});
    routineDue_.emplace(id, due);
    return Routine(this, alive_, id);
}

Routine FrameLoop::Delay(double seconds, std::function<void()> fn) {
    return Schedule(ToTicks(seconds), -1, std::move(fn));
}

Routine FrameLoop::Repeat(double interval, std::function<void()> fn) {
    const std::int64_t ticks = ToTicks(interval);
    return Schedule(ticks, ticks, std::move(fn));
}

void FrameLoop::Cancel(std::uint64_t id) {
    auto due = routineDue_.find(id);
    if (due == routineDue_.end()) return;
    routines_.erase(RoutineKey{due->second, id});
    routineDue_.erase(due);
}

bool FrameLoop::IsPending(std::uint64_t id) const { return routineDue_.count(id) != 0; }

void FrameLoop::CancelAllRoutines() {
    routines_.clear();
    routineDue_.clear();
}

}  // namespace varnok
