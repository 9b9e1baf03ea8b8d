// A switch that is on or off.
#include "ui/UiToggle.h"

#include "scene/Scene.h"
#include "ui/UiLayer.h"
#include "ui/UiLook.h"

namespace varnok {

UiToggle::UiToggle(UiLayer& uiLayer, SceneObject* parent, std::string toggleName, Vec2 toggleSize, bool value)
    : UiWidget(uiLayer, parent, std::move(toggleName), toggleSize), on(value) {
    const float r = size.y / 2;
    ring = std::make_unique<UiBox>(GetScene(), root, "FocusRing",
                                   Vec2{size.x + 2 * UiLook::FOCUS_RING, size.y + 2 * UiLook::FOCUS_RING},
                                   UiLook::FOCUS, r + UiLook::FOCUS_RING);
    track = std::make_unique<UiBox>(GetScene(), root, "Track", size, UiLook::TRACK, r);
    knob = std::make_unique<UiBox>(GetScene(), root, "Knob", Vec2{size.y - 8, size.y - 8}, UiLook::TEXT,
                                   (size.y - 8) / 2);
    Refresh();
}

void UiToggle::SetOn(bool value) {
    on = value;
    Refresh();
}

void UiToggle::Change(bool value) {
    if (value == on || !TakesInput()) return;
    on = value;
    Refresh();
    if (onChange) onChange(on);
}

bool UiToggle::OnPress(Vec2 /*canvas*/) { return true; }

void UiToggle::OnRelease(Vec2 /*canvas*/, bool inside) {
    if (inside) Change(!on);
}

bool UiToggle::OnKey(UiKey key) {
    switch (key) {
        case UiKey::Enter: Change(!on); return true;
        case UiKey::Left: Change(false); return true;
        case UiKey::Right: Change(true); return true;
        default: return false;
    }
}

void UiToggle::Refresh() {
    ring->SetActive(HasFocus() && layer.FocusVisible());
    track->SetColor(!enabled ? UiLook::BUTTON_DISABLED : on ? UiLook::BUTTON_CHOSEN : UiLook::TRACK);
    const float travel = size.x / 2 - size.y / 2;
    knob->SetPosition({on ? travel : -travel, 0.0f});
    knob->SetColor(enabled ? UiLook::TEXT : UiLook::TEXT_DISABLED);
}

}  // namespace varnok
