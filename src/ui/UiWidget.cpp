// The base of every widget: a box on the canvas that can be shown, enabled, focused and pressed.
#include "ui/UiWidget.h"

#include "scene/Scene.h"
#include "ui/UiLayer.h"
#include "ui/UiLook.h"
#include "ui/UiPopup.h"

namespace varnok {

UiWidget::UiWidget(UiLayer& uiLayer, SceneObject* parent, std::string widgetName, Vec2 widgetSize)
    : layer(uiLayer), name(std::move(widgetName)), size(widgetSize) {
    root = &layer.GetScene().Create(name, parent ? parent : &layer.Root());
    root->SetPointerTarget(false);
    popup = layer.PopupOf(root);
    layer.Register(*this);
}

UiWidget::~UiWidget() { layer.Unregister(*this); }

Scene& UiWidget::GetScene() const { return layer.GetScene(); }

void UiWidget::SetPosition(Vec2 centre) { root->SetLocalPosition({centre.x, centre.y, 0.0f}); }

Vec2 UiWidget::Position() const { return root->LocalPosition().XY(); }

void UiWidget::SetSize(Vec2 newSize) {
    size = newSize;
    Refresh();
}

void UiWidget::Show() {
    root->SetActive(true);
    Refresh();
}

void UiWidget::Hide() {
    root->SetActive(false);
    layer.Forget(*this);
}

bool UiWidget::IsShown() const { return root->IsActive(); }

void UiWidget::SetEnabled(bool on) {
    if (enabled == on) return;
    enabled = on;
    if (!enabled) layer.Forget(*this);
    Refresh();
}

bool UiWidget::HasFocus() const { return layer.Focused() == this; }

bool UiWidget::Contains(Vec2 canvas) const {
    const Vec3 local = root->InverseTransformPoint({canvas.x, canvas.y, 0.0f});
    return local.x >= -size.x / 2 && local.x <= size.x / 2 && local.y >= -size.y / 2 && local.y <= size.y / 2;
}

bool UiWidget::TakesInput() const {
    if (!enabled || !IsShown()) return false;
    return !popup || popup->IsSettledOpen();
}

TextElement& UiWidget::CreateText(const char* objectName, SceneObject* parent, int fontSize) {
    TextElement& text = GetScene().CreateText(objectName, parent ? parent : root);
    text.SetFontSize(fontSize);
    text.SetCharacterSize(UiLook::CHARACTER_SIZE);
    text.SetAlignment(TextAlignment::Center);
    text.SetVerticalAnchor(TextVerticalAnchor::Middle);
    text.SetColor(UiLook::TEXT);
    text.SetPointerTarget(false);
    return text;
}

}  // namespace varnok
