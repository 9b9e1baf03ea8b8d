// A value between a minimum and a maximum in fixed steps, set by dragging or by the arrow keys.
#include "ui/UiSlider.h"

#include <algorithm>
#include <cmath>

#include "scene/SceneObject.h"
#include "ui/UiLayer.h"
#include "ui/UiLook.h"

namespace varnok {

namespace {
constexpr float TRACK_THICKNESS = 10.0f;
}

UiSlider::UiSlider(UiLayer& uiLayer, SceneObject* parent, std::string sliderName, Vec2 sliderSize, float minimum,
                   float maximum, float stepSize, float initial)
    : UiWidget(uiLayer, parent, std::move(sliderName), sliderSize),
      min(minimum),
      max(std::max(maximum, minimum)),
      step(stepSize > 0 ? stepSize : 1.0f),
      value(minimum) {
    ring = std::make_unique<UiBox>(GetScene(), root, "FocusRing",
                                   Vec2{size.x + 2 * UiLook::FOCUS_RING, size.y + 2 * UiLook::FOCUS_RING},
                                   UiLook::FOCUS, size.y / 2 + UiLook::FOCUS_RING);
    track = std::make_unique<UiBox>(GetScene(), root, "Track", Vec2{TrackLength(), TRACK_THICKNESS}, UiLook::TRACK,
                                    TRACK_THICKNESS / 2);
    fill = std::make_unique<UiBox>(GetScene(), root, "Fill", Vec2{0, TRACK_THICKNESS}, UiLook::BUTTON_CHOSEN,
                                   TRACK_THICKNESS / 2);
    knob = std::make_unique<UiBox>(GetScene(), root, "Knob", Vec2{size.y - 6, size.y - 6}, UiLook::TEXT,
                                   (size.y - 6) / 2);
    value = Snap(initial);
    Refresh();
}

float UiSlider::Snap(float raw) const {
    if (!std::isfinite(raw)) return min;
    const float steps = std::round((std::clamp(raw, min, max) - min) / step);
    return std::min(min + steps * step, max);
}

void UiSlider::SetValue(float newValue) {
    value = Snap(newValue);
    Refresh();
}

void UiSlider::Change(float newValue) {
    const float snapped = Snap(newValue);
    if (snapped == value || !TakesInput()) return;
    value = snapped;
    Refresh();
    if (onChange) onChange(value);
}

void UiSlider::SetFromPoint(Vec2 canvas) {
    const Vec3 local = root->InverseTransformPoint({canvas.x, canvas.y, 0.0f});
    const float length = TrackLength();
    const float fraction = length > 0 ? (local.x + length / 2) / length : 0.0f;
    Change(min + std::clamp(fraction, 0.0f, 1.0f) * (max - min));
}

bool UiSlider::OnPress(Vec2 canvas) {
    SetFromPoint(canvas);
    return true;
}

void UiSlider::OnDrag(Vec2 canvas) { SetFromPoint(canvas); }

bool UiSlider::OnKey(UiKey key) {
    switch (key) {
        case UiKey::Left: Change(value - step); return true;
        case UiKey::Right: Change(value + step); return true;
        case UiKey::Home: Change(min); return true;
        case UiKey::End: Change(max); return true;
        // Ten steps at a time: an announcement of 0 to 157 by single points is a long walk.
        case UiKey::PageUp: Change(value + 10 * step); return true;
        case UiKey::PageDown: Change(value - 10 * step); return true;
        default: return false;
    }
}

void UiSlider::Refresh() {
    ring->SetActive(HasFocus() && layer.FocusVisible());
    const float length = TrackLength();
    const float fraction = max > min ? (value - min) / (max - min) : 0.0f;
    const float x = -length / 2 + fraction * length;
    fill->SetSize({std::max(fraction * length, TRACK_THICKNESS), TRACK_THICKNESS});
    fill->SetPosition({-length / 2 + std::max(fraction * length, TRACK_THICKNESS) / 2, 0.0f});
    knob->SetPosition({x, 0.0f});
    knob->SetColor(enabled ? UiLook::TEXT : UiLook::TEXT_DISABLED);
}

}  // namespace varnok
