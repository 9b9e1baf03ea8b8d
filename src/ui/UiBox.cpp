// A filled rectangle with rounded corners, made of two plain rectangles and four discs.
#include "ui/UiBox.h"

#include <algorithm>

#include "scene/Scene.h"
#include "ui/UiLook.h"

namespace varnok {

UiBox::UiBox(Scene& scene, SceneObject* parent, const char* name, Vec2 boxSize, Color boxColor, float boxRadius)
    : size(boxSize), color(boxColor), radius(boxRadius) {
    root = &scene.Create(name, parent);
    root->SetPointerTarget(false);
    for (auto& bar : bars) {
        bar = &scene.Create("Bar", root);
        bar->SetPicture(UiLook::WHITE_SET, 0);
        bar->SetPointerTarget(false);
    }
    for (auto& corner : corners) {
        corner = &scene.Create("Corner", root);
        corner->SetPicture(UiLook::DISC_SET, 0);
        corner->SetPointerTarget(false);
    }
    Layout();
}

void UiBox::SetSize(Vec2 boxSize) {
    size = boxSize;
    Layout();
}

void UiBox::SetColor(Color boxColor) {
    color = boxColor;
    for (auto* bar : bars) bar->SetTint(color);
    for (auto* corner : corners) corner->SetTint(color);
}

void UiBox::SetActive(bool active) { root->SetActive(active); }

void UiBox::SetPosition(Vec2 centre) { root->SetLocalPosition({centre.x, centre.y, 0.0f}); }

void UiBox::Layout() {
    const float r = std::clamp(radius, 0.0f, std::min(size.x, size.y) / 2);
    // Wide bar over the full width between the corners, tall bar over the full height.
    bars[0]->SetPictureSize({size.x, std::max(size.y - 2 * r, 0.0f)});
    bars[1]->SetPictureSize({std::max(size.x - 2 * r, 0.0f), size.y});
    bars[1]->SetActive(r > 0);
    const float dx = size.x / 2 - r, dy = size.y / 2 - r;
    const Vec2 at[4] = {{-dx, dy}, {dx, dy}, {dx, -dy}, {-dx, -dy}};
    for (int i = 0; i < 4; ++i) {
        corners[i]->SetPictureSize({2 * r, 2 * r});
        corners[i]->SetLocalPosition({at[i].x, at[i].y, 0.0f});
        corners[i]->SetActive(r > 0);
    }
    SetColor(color);
}

}  // namespace varnok
