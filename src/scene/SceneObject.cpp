// Scene objects: hierarchy bookkeeping, cached world transforms, pictures and hit tests.
#include "scene/SceneObject.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "scene/Scene.h"
#include "scene/TextElement.h"
#include "scene/Tween.h"

namespace varnok {

namespace {

float NormaliseDegrees(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d <= -180.0f) d += 360.0f;
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float ColumnLength(const Affine& m, int column) {
    return std::sqrt(m.m[0][column] * m.m[0][column] + m.m[1][column] * m.m[1][column] +
                     m.m[2][column] * m.m[2][column]);
}

}  // namespace

SceneObject::SceneObject(Scene& scene) : scene_(&scene) {}

SceneObject::~SceneObject() = default;

void SceneObject::SettleTweens() const { pendingTweens_->ApplyPending(); }

SceneSpace SceneObject::Space() const {
    const SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o->space_;
}

std::vector<std::unique_ptr<SceneObject>>& SceneObject::SiblingList() const {
    return parent_ ? parent_->children_ : scene_->roots_;
}

std::size_t SceneObject::SiblingIndex() const {
    const auto& list = SiblingList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == this) return i;
    }
    assert(false && "object missing from its sibling list");
    return list.size();
}

SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* at = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const SceneObject* next = nullptr;
        for (const auto& child : at->children_) {
            if (child->name_ == part) {
                next = child.get();
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
    }
    return at == this ? nullptr : const_cast<SceneObject*>(at);
}

SceneObject* SceneObject::FindDescendant(std::string_view name) const {
    for (const auto& child : children_) {
        if (child->name_ == name) return child.get();
        if (SceneObject* found = child->FindDescendant(name)) return found;
    }
    return nullptr;
}

bool SceneObject::IsDescendantOf(const SceneObject& ancestor) const {
    for (const SceneObject* p = parent_; p; p = p->parent_) {
        if (p == &ancestor) return true;
    }
    return false;
}

bool SceneObject::SetParent(SceneObject* newParent, bool keepWorld) {
    if (newParent == parent_) return true;
    Settle();
    if (newParent) newParent->Settle();
    if (newParent &&
        (newParent == this || newParent->IsDescendantOf(*this) || newParent->scene_ != scene_)) {
        return false;
    }
    const Vec3 worldPosition = Position();
    const float worldTurn = Turn();
    const Affine& w = WorldMatrix();
    const Vec3 worldScale{ColumnLength(w, 0), ColumnLength(w, 1), ColumnLength(w, 2)};

    auto& from = SiblingList();
    auto it =
        std::find_if(from.begin(), from.end(), [this](const auto& p) { return p.get() == this; });
    std::unique_ptr<SceneObject> self = std::move(*it);
    from.erase(it);
    parent_ = newParent;
    SiblingList().push_back(std::move(self));
    MarkWorldDirty();
    MarkDrawOrderDirty();

    if (keepWorld) {
        Vec3 parentScale{1, 1, 1};
        if (parent_) {
            const Affine& pw = parent_->WorldMatrix();
            parentScale = {ColumnLength(pw, 0), ColumnLength(pw, 1), ColumnLength(pw, 2)};
        }
        auto ratio = [](float a, float b) { return b != 0.0f ? a / b : a; };
        const Vec3 oldScale = localScale_;
        // Lengths lose the sign; keep the one the object had.
        auto sign = [](float v) { return v < 0.0f ? -1.0f : 1.0f; };
        localScale_ = {sign(oldScale.x) * ratio(worldScale.x, parentScale.x),
                       sign(oldScale.y) * ratio(worldScale.y, parentScale.y),
                       sign(oldScale.z) * ratio(worldScale.z, parentScale.z)};
        SetTurn(worldTurn);
        SetPosition(worldPosition);
    }
    return true;
}

void SceneObject::MarkSubtreeDirty() const {
    worldDirty_ = true;
    for (const auto& child : children_) child->MarkWorldDirty();
}

void SceneObject::MarkDrawOrderDirty() const { scene_->MarkDrawOrderDirty(); }

void SceneObject::SetLocalRotation(Vec3 eulerDegrees) {
    Settle();
    if (eulerDegrees == localRotation_) return;
    // Turns out of the screen plane move the children's depth.
    if (eulerDegrees.x != localRotation_.x || eulerDegrees.y != localRotation_.y) {
        MarkDrawOrderDirty();
    }
    localRotation_ = eulerDegrees;
    MarkWorldDirty();
}

void SceneObject::SetLocalTurn(float degrees) {
    SetLocalRotation({localRotation_.x, localRotation_.y, degrees});
}

void SceneObject::SetLocalScale(Vec3 scale) {
    Settle();
    if (scale == localScale_) return;
    if (scale.z != localScale_.z) MarkDrawOrderDirty();
    localScale_ = scale;
    MarkWorldDirty();
}

const Affine& SceneObject::WorldMatrix() const {
    Settle();
    if (worldDirty_) {
        const Affine local = Affine::Trs(localPosition_, localRotation_, localScale_);
        world_ = parent_ ? parent_->WorldMatrix() * local : local;
        worldDirty_ = false;
    }
    return world_;
}

void SceneObject::SetPositionUnderParent(Vec3 worldPosition) {
    Affine inverse;
    if (parent_->WorldMatrix().Inverse(&inverse)) {
        SetLocalPosition(inverse.TransformPoint(worldPosition));
    }
}

float SceneObject::Turn() const {
    float sum = 0.0f;
    for (const SceneObject* o = this; o; o = o->parent_) sum += o->localRotation_.z;
    return NormaliseDegrees(sum);
}

void SceneObject::SetTurn(float degrees) {
    const float parentTurn = parent_ ? parent_->Turn() : 0.0f;
    SetLocalTurn(NormaliseDegrees(degrees - parentTurn));
}

Vec3 SceneObject::InverseTransformPoint(Vec3 world) const {
    Affine inverse;
    if (!WorldMatrix().Inverse(&inverse)) return {};
    return inverse.TransformPoint(world);
}

bool SceneObject::IsFrontFacing() const {
    const Affine& w = WorldMatrix();
    return w.m[0][0] * w.m[1][1] - w.m[0][1] * w.m[1][0] >= 0.0f;
}

void SceneObject::SetActive(bool active) {
    if (active == active_) return;
    active_ = active;
    MarkDrawOrderDirty();
}

bool SceneObject::IsActive() const {
    for (const SceneObject* o = this; o; o = o->parent_) {
        if (!o->active_) return false;
    }
    return true;
}

void SceneObject::SetPicture(std::string set, int index) {
    if (set.empty() != picture_.set.empty()) MarkDrawOrderDirty();
    picture_.set = std::move(set);
    picture_.index = index;
}

void SceneObject::ClearPicture() { SetPicture({}, 0); }

Rect SceneObject::LocalPictureRect() const {
    const float w = pictureSize_.x, h = pictureSize_.y;
    return {-pivot_.x * w, -pivot_.y * h, (1.0f - pivot_.x) * w, (1.0f - pivot_.y) * h};
}

void SceneObject::SetSortingLayer(int layer) {
    if (layer == sortingLayer_) return;
    sortingLayer_ = layer;
    MarkDrawOrderDirty();
}

void SceneObject::SetSortingOrder(int order) {
    if (order == sortingOrder_) return;
    sortingOrder_ = order;
    MarkDrawOrderDirty();
}

bool SceneObject::HitTest(Vec2 point) const {
    Settle();
    if (!HasPicture() || !IsActive()) return false;
    // Invert the part of the world matrix that maps the picture plane onto the screen plane.
    const Affine& w = WorldMatrix();
    const double a = w.m[0][0], b = w.m[0][1], c = w.m[1][0], d = w.m[1][1];
    const double det = a * d - b * c;
    if (std::fabs(det) < 1e-9) return false;
    const double px = point.x - w.m[0][3], py = point.y - w.m[1][3];
    const Vec2 local{static_cast<float>((d * px - b * py) / det),
                     static_cast<float>((-c * px + a * py) / det)};
    return LocalPictureRect().Contains(local);
}

TextElement* SceneObject::AsText() { return IsText() ? static_cast<TextElement*>(this) : nullptr; }

const TextElement* SceneObject::AsText() const {
    return IsText() ? static_cast<const TextElement*>(this) : nullptr;
}

std::weak_ptr<void> SceneObject::LifeToken() const {
    if (!lifeToken_) lifeToken_ = std::make_shared<int>(0);
    return lifeToken_;
}

}  // namespace varnok
