// A button with a picture, a text or both; pressed, disabled, chosen and focused looks.
#include "ui/UiButton.h"

#include "scene/Scene.h"
#include "ui/UiLayer.h"
#include "ui/UiLook.h"

namespace varnok {

UiButton::UiButton(UiLayer& uiLayer, SceneObject* parent, std::string buttonName, Vec2 buttonSize,
                   std::string text, int fontSize)
    : UiWidget(uiLayer, parent, std::move(buttonName), buttonSize) {
    ring = std::make_unique<UiBox>(GetScene(), root, "FocusRing", size, UiLook::FOCUS, UiLook::CORNER_RADIUS);
    box = std::make_unique<UiBox>(GetScene(), root, "Face", size, UiLook::BUTTON, UiLook::CORNER_RADIUS);
    picture = &GetScene().Create("Picture", root);
    picture->SetPointerTarget(false);
    picture->SetActive(false);
    label = &CreateText("Label", root, fontSize > 0 ? fontSize : UiLook::BUTTON_FONT);
    label->SetText(std::move(text));
    Layout();
    Refresh();
}

UiButton::~UiButton() = default;

void UiButton::SetSize(Vec2 newSize) {
    size = newSize;
    Layout();
    Refresh();
}

void UiButton::SetText(std::string text) {
    label->SetText(std::move(text));
    Layout();
}

const std::string& UiButton::Text() const { return label->Text(); }

void UiButton::SetPicture(std::string set, int index, Vec2 pictureSize) {
    picture->SetPicture(std::move(set), index);
    picture->SetPictureSize(pictureSize);
    picture->SetActive(true);
    Layout();
}

void UiButton::SetChosen(bool on) {
    chosen = on;
    Refresh();
}

float UiButton::TextRoom() const { return size.x - 2 * UiLook::TEXT_MARGIN; }

void UiButton::Layout() {
    const Vec2 ringSize{size.x + 2 * UiLook::FOCUS_RING, size.y + 2 * UiLook::FOCUS_RING};
    ring->SetSize(ringSize);
    box->SetSize(size);
    const bool hasPicture = picture->IsActiveSelf();
    const bool hasText = !label->Text().empty();
    if (hasPicture && hasText) {
        const float textHeight = static_cast<float>(label->EffectiveFontSize()) * 1.2f;
        picture->SetLocalPosition({0.0f, textHeight / 2, 0.0f});
        label->SetLocalPosition({0.0f, -size.y / 2 + textHeight * 0.6f + UiLook::TEXT_MARGIN / 2, 0.0f});
    } else {
        picture->SetLocalPosition({0.0f, 0.0f, 0.0f});
        label->SetLocalPosition({0.0f, 0.0f, 0.0f});
    }
}

void UiButton::Refresh() {
    ring->SetActive(HasFocus() && layer.FocusVisible() && enabled);
    Color face = UiLook::BUTTON;
    if (!enabled) face = UiLook::BUTTON_DISABLED;
    else if (pressed) face = UiLook::BUTTON_PRESSED;
    else if (chosen) face = UiLook::BUTTON_CHOSEN;
    box->SetColor(face);
    label->SetColor(enabled ? UiLook::TEXT : UiLook::TEXT_DISABLED);
    const float shade = enabled ? (pressed ? 0.8f : 1.0f) : 0.45f;
    picture->SetTint({shade, shade, shade, 1.0f});
}

void UiButton::Click() {
    if (!TakesInput()) return;
    if (onClick) onClick(*this);
}

bool UiButton::OnPress(Vec2 /*canvas*/) {
    pressed = true;
    Refresh();
    return true;
}

void UiButton::OnRelease(Vec2 /*canvas*/, bool inside) {
    pressed = false;
    Refresh();
    if (inside) Click();
}

void UiButton::OnCancel() {
    pressed = false;
    Refresh();
}

bool UiButton::OnKey(UiKey key) {
    if (key != UiKey::Enter) return false;
    Click();
    return true;
}

}  // namespace varnok
