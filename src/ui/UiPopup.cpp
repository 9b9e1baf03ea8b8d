// A panel that opens by growing from the middle and closes by shrinking back: the kit's one motion.
#include "ui/UiPopup.h"

#include "scene/FrameLoop.h"
#include "scene/Scene.h"
#include "ui/UiLayer.h"
#include "ui/UiLook.h"

namespace varnok {

UiPopup::UiPopup(UiLayer& uiLayer, std::string popupName, Vec2 popupSize, bool isModal)
    : UiWidget(uiLayer, nullptr, std::move(popupName), popupSize), modal(isModal) {
    const Vec2 edgeSize{size.x + 2 * UiLook::EDGE_WIDTH, size.y + 2 * UiLook::EDGE_WIDTH};
    edge = std::make_unique<UiBox>(GetScene(), root, "Edge", edgeSize, UiLook::PANEL_EDGE,
                                   UiLook::CORNER_RADIUS + UiLook::EDGE_WIDTH);
    fill = std::make_unique<UiBox>(GetScene(), root, "Fill", size, UiLook::PANEL, UiLook::CORNER_RADIUS);
    layer.RegisterPopup(*this);
    root->SetActive(false);
}

UiPopup::~UiPopup() {
    motion.Kill();
    layer.UnregisterPopup(*this);
}

void UiPopup::SetSize(Vec2 newSize) {
    size = newSize;
    edge->SetSize({size.x + 2 * UiLook::EDGE_WIDTH, size.y + 2 * UiLook::EDGE_WIDTH});
    fill->SetSize(size);
}

void UiPopup::SetScale(float scale) { root->SetLocalScale({scale, scale, 1.0f}); }

void UiPopup::Play(float from, float to, std::function<void()> done) {
    motion.Kill();
    SetScale(from);
    const float seconds = UiLook::POPUP_SECONDS * (to > from ? to - from : from - to) / (1.0f - UiLook::POPUP_START_SCALE);
    motion = layer.Loop().GetTweens().Value(
        seconds, [this, from, to](float t) { SetScale(from + (to - from) * t); }, Ease::OutQuad);
    if (done) motion.OnComplete(std::move(done));
}

void UiPopup::Open() {
    if (IsOpen()) return;
    const float from = IsShown() ? root->LocalScale().x : UiLook::POPUP_START_SCALE;
    closing = false;
    root->SetActive(true);
    layer.PopupOpened(*this);
    Play(from, 1.0f, {});
}

void UiPopup::Close(std::function<void()> done) {
    if (!IsShown() || closing) return;
    closing = true;
    layer.PopupClosing(*this);
    Play(root->LocalScale().x, UiLook::POPUP_START_SCALE, [this, done = std::move(done)] {
        closing = false;
        root->SetActive(false);
        SetScale(1.0f);
        if (done) done();
        if (onClosed) onClosed();
    });
}

void UiPopup::HideNow() {
    motion.Kill();
    if (IsShown()) layer.PopupClosing(*this);
    closing = false;
    root->SetActive(false);
    SetScale(1.0f);
}

bool UiPopup::OnPress(Vec2 /*canvas*/) { return false; }

}  // namespace varnok
