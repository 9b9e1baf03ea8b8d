// Tweens timed on the frame loop's clock: eased moves and scales, punches, plain values.
#include "scene/Tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "scene/FrameLoop.h"
#include "scene/Scene.h"
#include "scene/SceneObject.h"

namespace varnok {

enum class TweenKind { Move, MoveLocal, Scale, Punch, Value };

struct TweenEntry {
    std::uint64_t id = 0;
    TweenKind kind = TweenKind::Value;
    SceneObject* target = nullptr;
    std::weak_ptr<void> life;
    Vec3 from{};
    Vec3 to{};
    float duration = 0.0f;
    Ease ease = Ease::Linear;
    int swings = 2;
    float elasticity = 1.0f;
    std::function<void(float)> apply;
    std::function<void()> onComplete;
    std::function<void()> onRewind;
    // Elapsed time is baseElapsed + direction * (now - baseTime), clamped to the duration.
    double baseTime = 0.0;
    double baseElapsed = 0.0;
    int direction = 1;
    std::uint64_t createdFrame = 0;
    bool dead = false;
    // The clock of the last frame that moved it, while that value is held back (Tweens::Step).
    bool pending = false;
    double pendingNow = 0.0;
};

float EaseValue(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    constexpr float PI = std::numbers::pi_v<float>;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InOutSine:
            return -(std::cos(PI * t) - 1.0f) * 0.5f;
        case Ease::InSine:
            return 1.0f - std::cos(t * PI * 0.5f);
        case Ease::OutSine:
            return std::sin(t * PI * 0.5f);
        case Ease::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
    }
    return t;
}

// ---- Tween handle

TweenEntry* Tween::Find() const {
    if (!owner_ || ownerAlive_.expired()) return nullptr;
    return owner_->Find(id_);
}

bool Tween::IsActive() const { return Find() != nullptr; }
bool Tween::IsPlaying() const { return Find() != nullptr; }

float Tween::Duration() const {
    const TweenEntry* e = Find();
    return e ? e->duration : 0.0f;
}

float Tween::Elapsed() const {
    const TweenEntry* e = Find();
    return e ? static_cast<float>(owner_->ElapsedOf(*e)) : 0.0f;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (TweenEntry* e = Find()) e->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnRewind(std::function<void()> callback) {
    if (TweenEntry* e = Find()) e->onRewind = std::move(callback);
    return *this;
}

Tween& Tween::SetEase(Ease ease) {
    if (TweenEntry* e = Find()) {
        owner_->ApplyPending();  // held-back values keep the ease they were computed with
        e->ease = ease;
    }
    return *this;
}

void Tween::Kill(bool complete) {
    if (TweenEntry* e = Find()) owner_->Finish(*e, complete, complete);
}

void Tween::Rewind() {
    if (TweenEntry* e = Find()) owner_->FinishRewind(*e);
}

void Tween::SmoothRewind() {
    TweenEntry* e = Find();
    if (!e || e->direction < 0) return;
    owner_->ApplyPending();  // held-back values belong to the forward run
    e->baseElapsed = owner_->ElapsedOf(*e);
    e->baseTime = owner_->clock_.Now();
    e->direction = -1;
}

// ---- Tweens

Tweens::Tweens(const FrameLoop& clock) : clock_(clock) {}

Tweens::~Tweens() { ApplyPending(); }

Tween Tweens::Add(TweenEntry entry) {
    entry.id = nextId_++;
    entry.baseTime = clock_.Now();
    entry.createdFrame = clock_.FrameCount();
    entry.duration = std::max(entry.duration, 0.0f);
    if (entry.target) entry.life = entry.target->LifeToken();
    if (spare_.empty()) {
        entries_.push_back(std::make_unique<TweenEntry>(std::move(entry)));
    } else {
        *spare_.back() = std::move(entry);
        entries_.push_back(std::move(spare_.back()));
        spare_.pop_back();
    }
    return Tween(this, alive_, entries_.back()->id);
}

namespace {
TweenEntry Between(TweenKind kind, SceneObject& object, Vec3 from, Vec3 to, float duration, Ease ease) {
    TweenEntry e;
    e.kind = kind;
    e.target = &object;
    e.from = from;
    e.to = to;
    e.duration = duration;
    e.ease = ease;
    return e;
}
}  // namespace

Tween Tweens::Move(SceneObject& object, Vec3 target, float duration, Ease ease) {
    return Add(Between(TweenKind::Move, object, object.Position(), target, duration, ease));
}

Tween Tweens::MoveLocal(SceneObject& object, Vec3 target, float duration, Ease ease) {
    return Add(Between(TweenKind::MoveLocal, object, object.LocalPosition(), target, duration, ease));
}

Tween Tweens::ScaleTo(SceneObject& object, Vec3 target, float duration, Ease ease) {
    return Add(Between(TweenKind::Scale, object, object.LocalScale(), target, duration, ease));
}

Tween Tweens::PunchScale(SceneObject& object, Vec3 punch, float duration, int vibrato,
                         float elasticity) {
    TweenEntry e;
    e.kind = TweenKind::Punch;
    e.target = &object;
    e.from = object.LocalScale();
    e.to = punch;
    e.duration = duration;
    // Half-swings over the whole punch: vibrato per second, at least out and back once.
    e.swings = std::max(2, static_cast<int>(static_cast<float>(vibrato) * duration));
    e.elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    return Add(std::move(e));
}

Tween Tweens::Value(float duration, std::function<void(float)> apply, Ease ease) {
    TweenEntry e;
    e.kind = TweenKind::Value;
    e.apply = std::move(apply);
    e.duration = duration;
    e.ease = ease;
    return Add(std::move(e));
}

TweenEntry* Tweens::Find(std::uint64_t id) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const auto& e, std::uint64_t v) { return e->id < v; });
    if (it == entries_.end() || (*it)->id != id || (*it)->dead) return nullptr;
    return it->get();
}

double Tweens::ElapsedOf(const TweenEntry& e) const {
    const double t = e.baseElapsed + e.direction * (clock_.Now() - e.baseTime);
    return std::clamp(t, 0.0, static_cast<double>(e.duration));
}

void Tweens::Apply(TweenEntry& e, float t) {
    if (e.target && e.life.expired()) return;
    if (e.kind == TweenKind::Punch) {
        Vec3 scale = e.from;
        if (t > 0.0f && t < 1.0f) {
            float swing = std::sin(std::numbers::pi_v<float> * static_cast<float>(e.swings) * t);
            if (swing < 0.0f) swing *= e.elasticity;
            scale = e.from + e.to * (swing * (1.0f - t));
        }
        e.target->SetLocalScale(scale);
        return;
    }
    const float u = EaseValue(e.ease, t);
    const Vec3 v = t >= 1.0f ? e.to : (t <= 0.0f ? e.from : Vec3::Lerp(e.from, e.to, u));
    switch (e.kind) {
        case TweenKind::Move:
            e.target->SetPosition(v);
            break;
        case TweenKind::MoveLocal:
            e.target->SetLocalPosition(v);
            break;
        case TweenKind::Scale:
            e.target->SetLocalScale(v);
            break;
        case TweenKind::Value:
            if (e.apply) e.apply(t >= 1.0f ? 1.0f : u);
            break;
        case TweenKind::Punch:
            break;
    }
}

void Tweens::Finish(TweenEntry& e, bool applyEnd, bool runComplete) {
    if (e.dead) return;
    ApplyPending();
    if (applyEnd) Apply(e, 1.0f);
    e.dead = true;
    hasDead_ = true;
    std::function<void()> callback = std::move(e.onComplete);
    e.onRewind = nullptr;
    e.apply = nullptr;
    if (runComplete && callback) callback();
}

void Tweens::FinishRewind(TweenEntry& e) {
    if (e.dead) return;
    ApplyPending();
    Apply(e, 0.0f);
    e.dead = true;
    hasDead_ = true;
    std::function<void()> callback = std::move(e.onRewind);
    e.onComplete = nullptr;
    e.apply = nullptr;
    if (callback) callback();
}

void Tweens::Update() {
    if (entries_.empty()) return;
    updating_ = true;
    const std::uint64_t frame = clock_.FrameCount();
    // Read again after every callback: it may have moved the clock.
    double now = clock_.Now();
    // Entries added by callbacks land past n and first move next frame.
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        TweenEntry& e = *entries_[i];
        if (e.dead || e.createdFrame == frame) continue;
        if (e.target && e.life.expired()) {
            // The object is gone: end quietly, nothing of it may be touched.
            e.dead = true;
            hasDead_ = true;
            if (e.pending) {
                e.pending = false;
                --pendingCount_;
            }
            continue;
        }
        const double elapsed = std::clamp(e.baseElapsed + e.direction * (now - e.baseTime), 0.0,
                                          static_cast<double>(e.duration));
        if (e.direction > 0) {
            if (elapsed >= e.duration) {
                Finish(e, true, true);
                now = clock_.Now();
            } else if (e.pending) {
                e.pendingNow = now;
            } else {
                Step(e, now, elapsed);
            }
        } else {
            if (elapsed <= 0.0) {
                FinishRewind(e);
                now = clock_.Now();
            } else if (e.pending) {
                e.pendingNow = now;
            } else {
                Step(e, now, elapsed);
            }
        }
    }
    updating_ = false;
    Compact();
}

void Tweens::Step(TweenEntry& e, double now, double elapsed) {
    SceneObject* target = e.target;
    // Held back only where applying later gives the very same result: the value depends on
    // nothing but the time (no parent's matrix), and no child caches a world matrix built on
    // it. While held back this stays so: a parent or a child comes only through SetParent or
    // Scene::Create, which settle the object first.
    const bool holdBack = target && e.kind != TweenKind::Value && target->ChildCount() == 0 &&
                          (e.kind != TweenKind::Move || target->Parent() == nullptr) &&
                          (target->GetScene().pendingTweens_ == nullptr ||
                           target->GetScene().pendingTweens_ == this);
    if (!holdBack) {
        // Whatever runs now sees every earlier value in place.
        ApplyPending();
        Apply(e, static_cast<float>(elapsed / e.duration));
        return;
    }
    e.pendingNow = now;
    e.pending = true;
    ++pendingCount_;
    target->pendingTweens_ = this;
    Scene& scene = target->GetScene();
    if (scene.pendingTweens_ != this) {
        scene.pendingTweens_ = this;
        scene.pendingTweensAlive_ = alive_;
    }
}

void Tweens::ApplyPending() {
    if (pendingCount_ == 0) return;
    pendingCount_ = 0;
    // Unmark first: applying goes through the objects' setters, which would settle again.
    for (const auto& p : entries_) {
        TweenEntry& e = *p;
        if (!e.pending || e.life.expired()) continue;
        e.target->pendingTweens_ = nullptr;
        e.target->GetScene().pendingTweens_ = nullptr;
    }
    for (const auto& p : entries_) {
        TweenEntry& e = *p;
        if (!e.pending) continue;
        e.pending = false;
        // The very value that frame computed (the same sums on the same numbers).
        const double elapsed = std::clamp(e.baseElapsed + e.direction * (e.pendingNow - e.baseTime),
                                          0.0, static_cast<double>(e.duration));
        Apply(e, static_cast<float>(elapsed / e.duration));  // skips an object that is gone
    }
}

void Tweens::Compact() {
    if (updating_ || !hasDead_) return;
    constexpr std::size_t MAX_SPARE = 64;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        std::unique_ptr<TweenEntry>& e = entries_[i];
        if (e->dead) {
            if (spare_.size() < MAX_SPARE) {
                // What the callbacks hold is let go now, as if the entry were destroyed.
                e->apply = nullptr;
                e->onComplete = nullptr;
                e->onRewind = nullptr;
                e->life.reset();
                spare_.push_back(std::move(e));
            } else {
                e.reset();
            }
            continue;
        }
        if (kept != i) entries_[kept] = std::move(e);
        ++kept;
    }
    entries_.resize(kept);
    hasDead_ = false;
}

bool Tweens::IsTweening(const SceneObject& object) const {
    return std::any_of(entries_.begin(), entries_.end(), [&object](const auto& e) {
        return !e->dead && e->target == &object && !e->life.expired();
    });
}

int Tweens::Kill(const SceneObject& object, bool complete) {
    int killed = 0;
    // Index loop: completion callbacks may add tweens.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        TweenEntry& e = *entries_[i];
        if (e.dead || e.target != &object) continue;
        Finish(e, complete && !e.life.expired(), complete);
        ++killed;
    }
    return killed;
}

void Tweens::KillAll() {
    ApplyPending();
    for (auto& e : entries_) e->dead = true;
    hasDead_ = !entries_.empty();
    Compact();
}

std::size_t Tweens::ActiveCount() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->dead; }));
}

}  // namespace varnok
