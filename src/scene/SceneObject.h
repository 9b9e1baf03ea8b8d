// A node of the retained scene graph: hierarchy, transform, picture, tint, sorting, hit test.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scene/Color.h"
#include "scene/SceneMath.h"

namespace varnok {

class Scene;
class TextElement;
class Tweens;

// World objects live under the camera in world units (a card picture at 100 pixels per unit);
// Ui objects live on the canvas in reference pixels. Both have the origin at the centre of the
// screen and y growing upwards. An object takes the space of its root.
enum class SceneSpace { World = 0, Ui = 1 };

// A picture is an element of a named picture set ("carddesk_0", 5). An empty set means none.
struct Picture {
    std::string set;
    int index = 0;

    bool Empty() const { return set.empty(); }
    friend bool operator==(const Picture&, const Picture&) = default;
};

// Objects are created and destroyed only through their Scene (Scene::Create / Scene::Destroy);
// a parent owns its children, the scene owns its roots. Pointers stay valid until destroyed.
class SceneObject {
  public:
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    virtual ~SceneObject();

    Scene& GetScene() const { return *scene_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    // Unique, increasing in creation order; the last key of draw order.
    std::uint64_t CreationIndex() const { return creationIndex_; }
    // The space of the object's root; setting it on a child sets nothing until it is a root.
    SceneSpace Space() const;
    void SetSpace(SceneSpace space) { space_ = space; }

    // ---- Hierarchy
    SceneObject* Parent() const { return parent_; }
    std::size_t ChildCount() const { return children_.size(); }
    SceneObject& Child(std::size_t index) const { return *children_.at(index); }
    // Position among its siblings (or among the scene's roots).
    std::size_t SiblingIndex() const;
    // Direct child by name, or a path of names separated by "/"; nullptr when absent.
    SceneObject* Find(std::string_view path) const;
    // Depth-first search of all descendants by name.
    SceneObject* FindDescendant(std::string_view name) const;
    bool IsDescendantOf(const SceneObject& ancestor) const;
    // Moves the object under newParent (nullptr: to the scene's roots), as the last child.
    // With keepWorld the world position, turn and scale are kept where the new parent allows
    // (exactly for parents without shear). A parent that is the object itself or one of its
    // descendants is refused (returns false, nothing changes).
    bool SetParent(SceneObject* newParent, bool keepWorld = false);

    // ---- Transform (local values relative to the parent)
    Vec3 LocalPosition() const {
        Settle();
        return localPosition_;
    }
    // Inline: tweens set positions every frame.
    void SetLocalPosition(Vec3 position) {
        Settle();
        if (position == localPosition_) return;
        if (position.z != localPosition_.z) MarkDrawOrderDirty();
        localPosition_ = position;
        MarkWorldDirty();
    }
    // Euler degrees; z is the turn in the screen plane (positive anticlockwise).
    Vec3 LocalRotation() const { return localRotation_; }
    void SetLocalRotation(Vec3 eulerDegrees);
    float LocalTurn() const { return localRotation_.z; }
    void SetLocalTurn(float degrees);
    Vec3 LocalScale() const {
        Settle();
        return localScale_;
    }
    void SetLocalScale(Vec3 scale);
    void SetLocalScale(float x, float y) {
        Settle();
        SetLocalScale({x, y, localScale_.z});
    }

    // World values through the parent chain.
    const Affine& WorldMatrix() const;
    // A root's translation is its local position, exactly.
    Vec3 Position() const {
        Settle();
        return parent_ ? WorldMatrix().Translation() : localPosition_;
    }
    // Sets the world position (through the inverse of the parent's world matrix).
    void SetPosition(Vec3 worldPosition) {
        Settle();
        if (parent_)
            SetPositionUnderParent(worldPosition);
        else
            SetLocalPosition(worldPosition);
    }
    // Turn of the object's x axis in the screen plane, degrees in (-180, 180].
    float Turn() const;
    // Sets the z turn so that Turn() becomes degrees (parent turns subtracted).
    void SetTurn(float degrees);
    Vec3 TransformPoint(Vec3 local) const { return WorldMatrix().TransformPoint(local); }
    Vec3 InverseTransformPoint(Vec3 world) const;
    // True while the picture's front faces the viewer (false after a y- or x-turn of 180).
    bool IsFrontFacing() const;

    // ---- Visibility
    bool IsActiveSelf() const { return active_; }
    void SetActive(bool active);
    // Active itself and every ancestor active.
    bool IsActive() const;

    // ---- Picture (centred on the pivot; size in the object's local units before scale)
    const Picture& GetPicture() const { return picture_; }
    bool HasPicture() const { return !picture_.Empty(); }
    void SetPicture(std::string set, int index);
    void SetPictureIndex(int index) { picture_.index = index; }
    void ClearPicture();
    Vec2 PictureSize() const { return pictureSize_; }
    void SetPictureSize(Vec2 size) { pictureSize_ = size; }
    // Fraction of the picture at the object's origin; (0.5, 0.5) is the centre.
    Vec2 Pivot() const { return pivot_; }
    void SetPivot(Vec2 pivot) { pivot_ = pivot; }
    // The picture rectangle in local units.
    Rect LocalPictureRect() const;

    // ---- Tint (multiplies the picture; for a TextElement it is the text colour)
    Color Tint() const { return tint_; }
    void SetTint(Color tint) { tint_ = tint; }

    // ---- Sorting: higher layer, then higher order, then nearer (smaller world z), then
    // later creation is drawn on top.
    int SortingLayer() const { return sortingLayer_; }
    void SetSortingLayer(int layer);
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order);

    // ---- Pointer
    // Whether Scene::HitTest may return this object (default true).
    bool IsPointerTarget() const { return pointerTarget_; }
    void SetPointerTarget(bool on) { pointerTarget_ = on; }
    // A point in the object's space (world units or canvas pixels) inside its picture
    // rectangle, with turn and scale applied. No picture, an inactive object or a picture
    // turned edge-on never hits.
    bool HitTest(Vec2 point) const;

    // ---- Kind and user data
    virtual bool IsText() const { return false; }
    TextElement* AsText();
    const TextElement* AsText() const;
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }
    void* UserData() const { return userData_; }
    void SetUserData(void* data) { userData_ = data; }

    // Expires when the object is destroyed; lets deferred work (tweens) notice.
    std::weak_ptr<void> LifeToken() const;

  protected:
    explicit SceneObject(Scene& scene);
    // A change that may alter draw order (z, layer, order, activity, picture, text).
    void MarkDrawOrderDirty() const;

  private:
    friend class Scene;
    friend class Tweens;

    // A tween may hold back values nothing has looked at yet (see Tweens); every read or write
    // of the transform first brings them in.
    void Settle() const {
        if (pendingTweens_) SettleTweens();
    }
    void SettleTweens() const;

    // A clean object always has clean ancestors, so a dirty one has only dirty descendants.
    void MarkWorldDirty() const {
        if (!worldDirty_) MarkSubtreeDirty();
    }
    void MarkSubtreeDirty() const;
    void SetPositionUnderParent(Vec3 worldPosition);
    std::vector<std::unique_ptr<SceneObject>>& SiblingList() const;

    Scene* scene_;
    std::string name_;
    std::uint64_t creationIndex_ = 0;
    SceneSpace space_ = SceneSpace::World;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;

    Vec3 localPosition_{};
    Vec3 localRotation_{};
    Vec3 localScale_{1.0f, 1.0f, 1.0f};
    mutable Affine world_{};
    mutable bool worldDirty_ = true;

    bool active_ = true;
    bool pointerTarget_ = true;
    Picture picture_;
    Vec2 pictureSize_{1.0f, 1.0f};
    Vec2 pivot_{0.5f, 0.5f};
    Color tint_{};
    int sortingLayer_ = 0;
    int sortingOrder_ = 0;
    int tag_ = 0;
    void* userData_ = nullptr;
    mutable std::shared_ptr<int> lifeToken_;
    Tweens* pendingTweens_ = nullptr;
};

}  // namespace varnok
