// The widgets of one scene: pointer and key routing, the focus, the open pop-ups, the safe area.
#include "ui/UiLayer.h"

#include <algorithm>

#include "scene/Scene.h"
#include "ui/UiPopup.h"
#include "ui/UiWidget.h"

namespace varnok {

UiLayer::UiLayer(Scene& uiScene, FrameLoop& frameLoop) : scene(uiScene), loop(frameLoop) {
    root = &scene.Create("UiRoot");
    root->SetSpace(SceneSpace::Ui);
    root->SetPointerTarget(false);
}

UiLayer::~UiLayer() = default;

Rect UiLayer::VisibleRect() const {
    const SceneCamera& camera = scene.Camera();
    const int w = camera.PixelWidth(), h = camera.PixelHeight();
    const Vec2 a = scene.Canvas().ScreenToCanvas({0.0f, 0.0f}, w, h);
    const Vec2 b = scene.Canvas().ScreenToCanvas({static_cast<float>(w), static_cast<float>(h)}, w, h);
    return {a.x, a.y, b.x, b.y};
}

Rect UiLayer::SafeRect() const {
    const SceneCamera& camera = scene.Camera();
    const int w = camera.PixelWidth(), h = camera.PixelHeight();
    const Rect safe = camera.SafeArea();
    const Vec2 a = scene.Canvas().ScreenToCanvas({safe.xMin, safe.yMin}, w, h);
    const Vec2 b = scene.Canvas().ScreenToCanvas({safe.xMax, safe.yMax}, w, h);
    return {a.x, a.y, b.x, b.y};
}

UiPopup* UiLayer::TopPopup() const { return open.empty() ? nullptr : open.back(); }

bool UiLayer::HasModalOpen() const {
    return std::any_of(open.begin(), open.end(), [](const UiPopup* p) { return p->IsModal(); });
}

bool UiLayer::InScope(const UiWidget& widget) const {
    if (!widget.TakesInput()) return false;
    // Under a modal pop-up only the top modal one's widgets count.
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        if (!(*it)->IsModal()) continue;
        for (const UiPopup* p = widget.Popup(); p; p = p->Popup())
            if (p == *it) return true;
        return false;
    }
    return true;
}

UiWidget* UiLayer::WidgetAt(Vec2 canvas) const {
    // Later widgets are drawn above earlier ones.
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
        UiWidget* widget = *it;
        if (InScope(*widget) && widget->Contains(canvas)) return widget;
    }
    return nullptr;
}

bool UiLayer::IsOverUi(Vec2 canvas) const {
    for (const UiPopup* p : open)
        if (p->IsShown() && p->Contains(canvas)) return true;
    for (const UiWidget* widget : widgets)
        if (widget->IsShown() && widget->IsEnabled() && widget->Contains(canvas)) return true;
    return false;
}

bool UiLayer::OnPointer(UiPointerPhase phase, int pointer, Vec2 canvas) {
    switch (phase) {
        case UiPointerPhase::Press: {
            if (pressed) return true;  // one pointer at a time
            UiWidget* widget = WidgetAt(canvas);
            if (!widget) return HasModalOpen() || IsOverUi(canvas);
            if (focusVisible) {
                focusVisible = false;
                Refresh(focused);
            }
            if (!widget->OnPress(canvas)) return true;
            pressed = widget;
            pressedPointer = pointer;
            if (widget->WantsFocus()) Focus(widget);
            return true;
        }
        case UiPointerPhase::Drag:
            if (!pressed || pointer != pressedPointer) return pressed != nullptr;
            pressed->OnDrag(canvas);
            return true;
        case UiPointerPhase::Release: {
            if (!pressed || pointer != pressedPointer) return pressed != nullptr;
            UiWidget* widget = pressed;
            pressed = nullptr;
            widget->OnRelease(canvas, widget->TakesInput() && widget->Contains(canvas));
            return true;
        }
    }
    return false;
}

bool UiLayer::OnWheel(Vec2 canvas, int steps) {
    if (pressed) return true;
    UiWidget* widget = WidgetAt(canvas);
    return widget ? widget->OnWheel(steps) : false;
}

void UiLayer::MoveFocus(int step) {
    std::vector<UiWidget*> candidates;
    for (UiWidget* widget : widgets)
        if (widget->WantsFocus() && InScope(*widget)) candidates.push_back(widget);
    if (candidates.empty()) return;
    auto at = std::find(candidates.begin(), candidates.end(), focused);
    int index = 0;
    if (at == candidates.end()) {
        index = step > 0 ? 0 : static_cast<int>(candidates.size()) - 1;
    } else {
        const int n = static_cast<int>(candidates.size());
        index = ((static_cast<int>(at - candidates.begin()) + step) % n + n) % n;
    }
    focusVisible = true;
    Focus(candidates[index]);
}

bool UiLayer::OnKey(UiKey key) {
    if (focused && !InScope(*focused)) Focus(nullptr);
    if (focused) {
        if (!focusVisible && key != UiKey::Escape) {
            focusVisible = true;
            Refresh(focused);
        }
        if (focused->OnKey(key)) return true;
    }
    switch (key) {
        case UiKey::Tab:
        case UiKey::Right:
        case UiKey::Down: {
            UiWidget* before = focused;
            MoveFocus(1);
            return focused != nullptr || before != nullptr;
        }
        case UiKey::BackTab:
        case UiKey::Left:
        case UiKey::Up: {
            UiWidget* before = focused;
            MoveFocus(-1);
            return focused != nullptr || before != nullptr;
        }
        case UiKey::Escape:
            for (auto it = open.rbegin(); it != open.rend(); ++it) {
                if (!(*it)->IsSettledOpen()) return true;  // a moving pop-up takes no key
                if ((*it)->onCancel) {
                    (*it)->onCancel();
                    return true;
                }
                if ((*it)->IsModal()) return true;
            }
            return false;
        default: return HasModalOpen();
    }
}

bool UiLayer::OnText(std::string_view utf8) {
    if (!focused || !InScope(*focused)) return false;
    return focused->OnText(utf8);
}

void UiLayer::Focus(UiWidget* widget) {
    if (widget == focused) return;
    UiWidget* before = focused;
    focused = widget;
    Refresh(before);
    Refresh(focused);
    const bool wantsText = focused && focused->WantsTextInput();
    if (wantsText != textInput) {
        textInput = wantsText;
        if (onTextInput) onTextInput(textInput);
    }
}

void UiLayer::Refresh(UiWidget* widget) {
    if (widget) widget->Refresh();
}

void UiLayer::Register(UiWidget& widget) { widgets.push_back(&widget); }

void UiLayer::Unregister(UiWidget& widget) {
    Forget(widget);
    widgets.erase(std::remove(widgets.begin(), widgets.end(), &widget), widgets.end());
}

void UiLayer::Forget(UiWidget& widget) {
    if (pressed == &widget) {
        pressed = nullptr;
        widget.OnCancel();
    }
    if (focused == &widget) Focus(nullptr);
}

void UiLayer::RegisterPopup(UiPopup& popup) { popups.push_back(&popup); }

void UiLayer::UnregisterPopup(UiPopup& popup) {
    popups.erase(std::remove(popups.begin(), popups.end(), &popup), popups.end());
    open.erase(std::remove(open.begin(), open.end(), &popup), open.end());
}

UiPopup* UiLayer::PopupOf(const SceneObject* object) const {
    for (const SceneObject* o = object; o; o = o->Parent())
        for (UiPopup* p : popups)
            if (&p->Object() == o) return p;
    return nullptr;
}

void UiLayer::PopupOpened(UiPopup& popup) {
    open.erase(std::remove(open.begin(), open.end(), &popup), open.end());
    open.push_back(&popup);
    // A pop-up that takes the keys starts without a focus; Tab or an arrow gives one.
    if (popup.IsModal() && focused && !InScope(*focused)) Focus(nullptr);
}

void UiLayer::PopupClosing(UiPopup& popup) {
    open.erase(std::remove(open.begin(), open.end(), &popup), open.end());
    if (focused) {
        for (const UiPopup* p = focused->Popup(); p; p = p->Popup())
            if (p == &popup) {
                Focus(nullptr);
                break;
            }
    }
    if (pressed && pressed->Popup() == &popup) {
        UiWidget* widget = pressed;
        pressed = nullptr;
        widget->OnCancel();
    }
}

}  // namespace varnok
