// A square button of the menu with a symbol above its label; pressing it gives a short punch.
#include "menu/IconButton.h"

#include "scene/FrameLoop.h"
#include "scene/TextElement.h"
#include "ui/UiLayer.h"
#include "ui/UiLook.h"

namespace varnok {

IconButton::IconButton(UiLayer& uiLayer, SceneObject* parent, std::string buttonName, Vec2 buttonSize,
                       std::string symbolText, std::string labelText)
    : UiButton(uiLayer, parent, std::move(buttonName), buttonSize, {}, UiLook::SMALL_FONT) {
    symbol = &CreateText("Symbol", root, SYMBOL_FONT);
    symbol->SetText(std::move(symbolText));
    SetLabel(std::move(labelText));
    Refresh();
}

void IconButton::SetLabel(std::string text) {
    UiButton::SetText(std::move(text));
    symbol->SetLocalPosition({0.0f, 12.0f, 0.0f});
    Label().SetLocalPosition({0.0f, -Size().y / 2 + 20.0f, 0.0f});
}

void IconButton::Refresh() {
    UiButton::Refresh();
    if (symbol) symbol->SetColor(IsEnabled() ? UiLook::PANEL_EDGE : UiLook::TEXT_DISABLED);
}

void IconButton::Lift() {
    if (!down) return;
    down = false;
    SetPosition(restingAt);
}

bool IconButton::OnPress(Vec2 canvas) {
    const bool taken = UiButton::OnPress(canvas);
    if (taken && !down) {
        down = true;
        restingAt = Position();
        SetPosition({restingAt.x + PRESS_OFFSET.x, restingAt.y + PRESS_OFFSET.y});
        punch.Kill(true);
        punch = layer.Loop().GetTweens().PunchScale(Object(), {0.1f, 0.1f, 0.0f}, 0.2f);
    }
    return taken;
}

void IconButton::OnRelease(Vec2 canvas, bool inside) {
    Lift();
    UiButton::OnRelease(canvas, inside);
}

void IconButton::OnCancel() {
    Lift();
    UiButton::OnCancel();
}

}  // namespace varnok
