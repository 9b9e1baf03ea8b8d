// The retained scene: owns the objects, finds them, hit-tests them and lists them in draw order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scene/SceneCamera.h"
#include "scene/SceneObject.h"
#include "scene/TextElement.h"

namespace varnok {

class Scene {
  public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Creates an object of type T (SceneObject, TextElement or a class derived from them whose
    // constructor takes Scene& first) under parent, or as a root when parent is nullptr.
    // A child takes its parent's sorting layer; a root the given space.
    template <typename T = SceneObject, typename... Args>
    T& Create(std::string name, SceneObject* parent = nullptr, Args&&... args) {
        std::unique_ptr<T> object(new T(*this, std::forward<Args>(args)...));
        T& ref = *object;
        Adopt(std::move(object), std::move(name), parent);
        return ref;
    }
    TextElement& CreateText(std::string name, SceneObject* parent = nullptr, std::string text = {});

    // Destroys the object with all its descendants. Safe to call from callbacks; the object
    // must not be used afterwards.
    void Destroy(SceneObject& object);
    // Destroys everything.
    void Clear();

    std::size_t RootCount() const { return roots_.size(); }
    SceneObject& Root(std::size_t index) const { return *roots_.at(index); }
    std::size_t ObjectCount() const { return objectCount_; }
    // A root by name, or a path "Root/Child/Grandchild"; nullptr when absent.
    SceneObject* Find(std::string_view path) const;
    // First object of that name anywhere (depth-first over the roots in order).
    SceneObject* FindAnywhere(std::string_view name) const;
    // Every object, parents before children.
    void ForEach(const std::function<void(SceneObject&)>& visit) const;

    // Topmost active pointer target with a picture under the point (in that space's units),
    // by the draw order; nullptr when none.
    SceneObject* HitTest(Vec2 point, SceneSpace space = SceneSpace::World) const;
    // All of them, topmost first.
    std::vector<SceneObject*> HitTestAll(Vec2 point, SceneSpace space = SceneSpace::World) const;

    // Active objects that draw something (a picture or a non-empty text), back to front:
    // World before Ui, then sorting layer, order, farther z first, creation order. The list is
    // rebuilt only after a change that can alter it; valid until the next change.
    const std::vector<SceneObject*>& DrawOrder() const;

    // Named sorting layers, numbered in the order they are defined ("Default" is 0).
    int DefineSortingLayer(std::string_view name);
    // -1 when the name is not defined.
    int SortingLayerId(std::string_view name) const;

    SceneCamera& Camera() { return camera_; }
    const SceneCamera& Camera() const { return camera_; }
    UiCanvas& Canvas() { return canvas_; }
    const UiCanvas& Canvas() const { return canvas_; }

  private:
    friend class SceneObject;
    friend class Tweens;

    // Tween values held back on objects of this scene (see Tweens) come in before the draw
    // order is read.
    void SettleTweens() const;

    void Adopt(std::unique_ptr<SceneObject> object, std::string name, SceneObject* parent);
    void Forget(SceneObject& object);  // counts down a destroyed subtree
    void MarkDrawOrderDirty() { drawOrderDirty_ = true; }

    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::uint64_t nextCreationIndex_ = 0;
    std::size_t objectCount_ = 0;
    struct DrawKey {
        int space;
        int layer;
        int order;
        float depth;
        std::uint64_t creation;
        SceneObject* object;
    };
    mutable std::vector<SceneObject*> drawOrder_;
    mutable std::vector<DrawKey> sortKeys_;
    mutable bool drawOrderDirty_ = true;
    mutable Tweens* pendingTweens_ = nullptr;
    mutable std::weak_ptr<int> pendingTweensAlive_;
    std::vector<std::string> sortingLayers_;
    SceneCamera camera_;
    UiCanvas canvas_;
};

}  // namespace varnok
