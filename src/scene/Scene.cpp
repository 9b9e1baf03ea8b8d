// The scene: object ownership, lookup, draw order and topmost hit tests.
#include "scene/Scene.h"

#include <algorithm>
#include <cassert>
#include <tuple>
#include <utility>

#include "scene/Tween.h"

namespace varnok {

namespace {

std::size_t CountSubtree(const SceneObject& object) {
    std::size_t n = 1;
    for (std::size_t i = 0; i < object.ChildCount(); ++i) n += CountSubtree(object.Child(i));
    return n;
}

bool Draws(const SceneObject& object) {
    if (object.HasPicture()) return true;
    const TextElement* text = object.AsText();
    return text && !text->Text().empty();
}

void CollectDrawn(SceneObject& object, std::vector<SceneObject*>& out) {
    if (!object.IsActiveSelf()) return;
    if (Draws(object)) out.push_back(&object);
    for (std::size_t i = 0; i < object.ChildCount(); ++i) CollectDrawn(object.Child(i), out);
}

bool VisitAll(SceneObject& object, const std::function<void(SceneObject&)>& visit) {
    visit(object);
    for (std::size_t i = 0; i < object.ChildCount(); ++i) VisitAll(object.Child(i), visit);
    return true;
}

SceneObject* FindByName(SceneObject& object, std::string_view name) {
    if (object.Name() == name) return &object;
    return object.FindDescendant(name);
}

}  // namespace

Scene::Scene() : sortingLayers_{"Default"} {}

Scene::~Scene() { Clear(); }

void Scene::Adopt(std::unique_ptr<SceneObject> object, std::string name, SceneObject* parent) {
    assert(&object->GetScene() == this);
    if (parent && &parent->GetScene() != this) parent = nullptr;
    object->name_ = std::move(name);
    object->creationIndex_ = nextCreationIndex_++;
    object->parent_ = parent;
    if (parent) {
        // A parent with children has no held-back tween values (see Tweens).
        parent->Settle();
        object->sortingLayer_ = parent->sortingLayer_;
        object->space_ = parent->Space();
        parent->children_.push_back(std::move(object));
    } else {
        roots_.push_back(std::move(object));
    }
    ++objectCount_;
    drawOrderDirty_ = true;
}

TextElement& Scene::CreateText(std::string name, SceneObject* parent, std::string text) {
    TextElement& element = Create<TextElement>(std::move(name), parent);
    element.SetText(std::move(text));
    return element;
}

void Scene::Destroy(SceneObject& object) {
    if (&object.GetScene() != this) return;
    auto& list = object.SiblingList();
    auto it = std::find_if(list.begin(), list.end(),
                           [&object](const auto& p) { return p.get() == &object; });
    if (it == list.end()) return;
    objectCount_ -= CountSubtree(object);
    // Take it out of the tree before its destructor runs, so nothing reaches it half-gone.
    std::unique_ptr<SceneObject> doomed = std::move(*it);
    list.erase(it);
    drawOrderDirty_ = true;
    drawOrder_.clear();
    doomed.reset();
}

void Scene::Clear() {
    std::vector<std::unique_ptr<SceneObject>> doomed = std::move(roots_);
    roots_.clear();
    objectCount_ = 0;
    drawOrder_.clear();
    drawOrderDirty_ = true;
    doomed.clear();
}

SceneObject* Scene::Find(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const auto slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (const auto& root : roots_) {
        if (root->Name() != rootName) continue;
        if (slash == std::string_view::npos) return root.get();
        if (SceneObject* found = root->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

SceneObject* Scene::FindAnywhere(std::string_view name) const {
    for (const auto& root : roots_) {
        if (SceneObject* found = FindByName(*root, name)) return found;
    }
    return nullptr;
}

void Scene::ForEach(const std::function<void(SceneObject&)>& visit) const {
    for (const auto& root : roots_) VisitAll(*root, visit);
}

void Scene::SettleTweens() const {
    Tweens* tweens = std::exchange(pendingTweens_, nullptr);
    if (tweens && !pendingTweensAlive_.expired()) tweens->ApplyPending();
    pendingTweensAlive_.reset();
}

const std::vector<SceneObject*>& Scene::DrawOrder() const {
    if (pendingTweens_) SettleTweens();
    if (!drawOrderDirty_) return drawOrder_;
    drawOrder_.clear();
    for (const auto& root : roots_) CollectDrawn(*root, drawOrder_);
    sortKeys_.clear();
    sortKeys_.reserve(drawOrder_.size());
    for (SceneObject* o : drawOrder_) {
        // Farther (greater z) first: the camera looks along +z.
        sortKeys_.push_back({static_cast<int>(o->Space()), o->SortingLayer(), o->SortingOrder(),
                             -o->Position().z, o->CreationIndex(), o});
    }
    std::sort(sortKeys_.begin(), sortKeys_.end(), [](const DrawKey& a, const DrawKey& b) {
        return std::tie(a.space, a.layer, a.order, a.depth, a.creation) <
               std::tie(b.space, b.layer, b.order, b.depth, b.creation);
    });
    for (std::size_t i = 0; i < sortKeys_.size(); ++i) drawOrder_[i] = sortKeys_[i].object;
    drawOrderDirty_ = false;
    return drawOrder_;
}

SceneObject* Scene::HitTest(Vec2 point, SceneSpace space) const {
    const auto& order = DrawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        SceneObject* o = *it;
        if (o->Space() == space && o->IsPointerTarget() && o->HitTest(point)) return o;
    }
    return nullptr;
}

std::vector<SceneObject*> Scene::HitTestAll(Vec2 point, SceneSpace space) const {
    std::vector<SceneObject*> hits;
    const auto& order = DrawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        SceneObject* o = *it;
        if (o->Space() == space && o->IsPointerTarget() && o->HitTest(point)) hits.push_back(o);
    }
    return hits;
}

int Scene::DefineSortingLayer(std::string_view name) {
    const int existing = SortingLayerId(name);
    if (existing >= 0) return existing;
    sortingLayers_.emplace_back(name);
    return static_cast<int>(sortingLayers_.size()) - 1;
}

int Scene::SortingLayerId(std::string_view name) const {
    for (std::size_t i = 0; i < sortingLayers_.size(); ++i) {
        if (sortingLayers_[i] == name) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace varnok
