// The widgets of one scene: pointer and key routing, the focus, the open pop-ups, the safe area.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "scene/SceneMath.h"
#include "ui/UiInput.h"

namespace varnok {

class FrameLoop;
class Scene;
class SceneObject;
class UiPopup;
class UiWidget;

// Input comes in canvas pixels. While a modal pop-up is open only its widgets take input;
// a pop-up that opens or closes takes none. Tab and the arrow keys move the focus through the
// widgets that take input (in creation order), Enter presses the focused one, Escape cancels
// the top pop-up where it has a cancel.
class UiLayer {
public:
    // Scene and loop must outlive the layer; the layer's root is a canvas root of the scene.
    UiLayer(Scene& scene, FrameLoop& loop);
    ~UiLayer();
    UiLayer(const UiLayer&) = delete;
    UiLayer& operator=(const UiLayer&) = delete;

    Scene& GetScene() const { return scene; }
    FrameLoop& Loop() const { return loop; }
    SceneObject& Root() const { return *root; }

    // The part of the canvas the window shows, and the part of it inside the safe area.
    Rect VisibleRect() const;
    Rect SafeRect() const;

    // ---- Input; each returns whether the kit used it.
    bool OnPointer(UiPointerPhase phase, int pointer, Vec2 canvas);
    bool OnKey(UiKey key);
    bool OnText(std::string_view utf8);
    // The wheel goes to the widget under the pointer that scrolls.
    bool OnWheel(Vec2 canvas, int steps);
    // The point lies on a shown widget or an open pop-up (a touch there is not a table touch).
    bool IsOverUi(Vec2 canvas) const;
    bool HasModalOpen() const;
    UiPopup* TopPopup() const;

    UiWidget* Focused() const { return focused; }
    void Focus(UiWidget* widget);
    // The focus ring shows after a key has moved the focus, not after a press.
    bool FocusVisible() const { return focusVisible; }
    // Asked to start (true) or stop typed-text input, as the focus reaches or leaves a field.
    std::function<void(bool)> onTextInput;

    // ---- Bookkeeping of the widgets and pop-ups themselves
    void Register(UiWidget& widget);
    void Unregister(UiWidget& widget);
    // The widget can no longer take the focus or the pointer (hidden, disabled).
    void Forget(UiWidget& widget);
    void RegisterPopup(UiPopup& popup);
    void UnregisterPopup(UiPopup& popup);
    UiPopup* PopupOf(const SceneObject* object) const;
    void PopupOpened(UiPopup& popup);
    void PopupClosing(UiPopup& popup);

private:
    bool InScope(const UiWidget& widget) const;
    UiWidget* WidgetAt(Vec2 canvas) const;
    void MoveFocus(int step);
    void Refresh(UiWidget* widget);

    Scene& scene;
    FrameLoop& loop;
    SceneObject* root = nullptr;
    std::vector<UiWidget*> widgets;  // creation order
    std::vector<UiPopup*> popups;
    std::vector<UiPopup*> open;  // opening order
    UiWidget* focused = nullptr;
    UiWidget* pressed = nullptr;
    int pressedPointer = 0;
    bool focusVisible = false;
    bool textInput = false;
};

}  // namespace varnok
