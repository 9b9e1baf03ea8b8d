// Tweens on scene objects: move, scale, punch-scale and plain values, advanced by the frame loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "scene/SceneMath.h"

namespace varnok {

class FrameLoop;
class SceneObject;
class Tweens;
struct TweenEntry;  // internal state of one tween

enum class Ease { Linear = 0, InOutSine = 1, InSine = 2, OutSine = 3, OutQuad = 4 };

// Eased fraction for t in 0..1 (clamped).
float EaseValue(Ease ease, float t);

// Handle of one tween; cheap to copy. Once the tween has ended (completed, rewound, killed,
// or its object destroyed) every call is a harmless no-op and IsActive() is false.
class Tween {
  public:
    Tween() = default;

    bool IsActive() const;
    // Running forwards, or backwards after SmoothRewind.
    bool IsPlaying() const;
    float Duration() const;
    // Seconds into the tween (runs down again while rewinding).
    float Elapsed() const;

    // Runs once when the tween reaches its end (after the end value is applied).
    Tween& OnComplete(std::function<void()> callback);
    // Runs once when a Rewind or SmoothRewind has brought the tween back to its start.
    Tween& OnRewind(std::function<void()> callback);
    Tween& SetEase(Ease ease);

    // Ends the tween where it is; with complete, the end value is applied and OnComplete runs.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    // Jumps back to the start value, runs OnRewind and ends the tween.
    void Rewind();
    // Plays backwards from where it is to the start, then as Rewind.
    void SmoothRewind();

  private:
    friend class Tweens;
    Tween(Tweens* owner, std::weak_ptr<int> ownerAlive, std::uint64_t id)
        : owner_(owner), ownerAlive_(std::move(ownerAlive)), id_(id) {}
    TweenEntry* Find() const;

    Tweens* owner_ = nullptr;
    std::weak_ptr<int> ownerAlive_;
    std::uint64_t id_ = 0;
};

// Owned by the FrameLoop (FrameLoop::GetTweens()). A tween takes its start value when it is
// created and times itself on the loop's clock, so it ends exactly `duration` seconds later
// (in the first frame at or after that time). Tweens created in a frame first move in the next.
//
// The in-between values of a move, scale or punch on an object without children (and, for a
// world move, without a parent) are held back until something reads or writes that object or
// the scene's draw order, and are then applied as they would have been, in order; so a frame
// in which nothing looks costs almost nothing, and nothing can tell the difference.
class Tweens {
  public:
    explicit Tweens(const FrameLoop& clock);
    ~Tweens();
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    // World position to target.
    Tween Move(SceneObject& object, Vec3 target, float duration, Ease ease = Ease::InOutSine);
    Tween MoveLocal(SceneObject& object, Vec3 target, float duration, Ease ease = Ease::InOutSine);
    Tween ScaleTo(SceneObject& object, Vec3 target, float duration, Ease ease = Ease::InOutSine);
    // Local scale swings by punch around its start value and settles back on it: vibrato
    // swings over the duration (at least one), shrinking to zero; elasticity 0..1 sets how far
    // each swing goes to the opposite side.
    Tween PunchScale(SceneObject& object, Vec3 punch, float duration, int vibrato = 10,
                     float elasticity = 1.0f);
    // Calls apply with the eased fraction 0..1 every frame; bound to no object.
    Tween Value(float duration, std::function<void(float)> apply, Ease ease = Ease::Linear);

    // Any live tween on the object.
    bool IsTweening(const SceneObject& object) const;
    // Ends every tween of the object (see Tween::Kill); returns how many.
    int Kill(const SceneObject& object, bool complete = false);
    void KillAll();
    std::size_t ActiveCount() const;

    // Called once per frame by the FrameLoop.
    void Update();
    // Applies every held-back value now (the objects and the scene do this when read).
    void ApplyPending();

  private:
    friend class Tween;
    Tween Add(TweenEntry entry);
    TweenEntry* Find(std::uint64_t id);
    double ElapsedOf(const TweenEntry& entry) const;
    void Apply(TweenEntry& entry, float t);
    void Finish(TweenEntry& entry, bool applyEnd, bool runComplete);
    void FinishRewind(TweenEntry& entry);
    void Compact();
    // Applies the in-between value of this frame, or holds it back when nothing could tell.
    void Step(TweenEntry& entry, double now, double elapsed);

    const FrameLoop& clock_;
    std::vector<std::unique_ptr<TweenEntry>> entries_;  // in id order
    // Ended entries kept for reuse, so that starting a tween rarely allocates.
    std::vector<std::unique_ptr<TweenEntry>> spare_;
    std::uint64_t nextId_ = 1;
    bool updating_ = false;
    bool hasDead_ = false;  // some entry waits for Compact
    std::size_t pendingCount_ = 0;  // entries with a held-back value
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace varnok
