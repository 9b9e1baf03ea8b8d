// A filled rectangle with rounded corners, made of two plain rectangles and four discs.
#pragma once

#include <array>

#include "scene/Color.h"
#include "scene/SceneMath.h"

namespace varnok {

class Scene;
class SceneObject;

// The parts overlap, so the fill must be opaque to look even; translucent boxes (shades) take
// radius 0, which draws one rectangle.
class UiBox {
public:
    UiBox(Scene& scene, SceneObject* parent, const char* name, Vec2 size, Color color, float radius);

    void SetSize(Vec2 size);
    Vec2 Size() const { return size; }
    void SetColor(Color color);
    Color GetColor() const { return color; }
    void SetActive(bool active);
    // Moves the box's centre within its parent.
    void SetPosition(Vec2 centre);
    SceneObject& Object() const { return *root; }

private:
    void Layout();

    SceneObject* root = nullptr;
    std::array<SceneObject*, 2> bars{};
    std::array<SceneObject*, 4> corners{};
    Vec2 size;
    Color color;
    float radius;
};

}  // namespace varnok
