// The base of every widget: a box on the canvas that can be shown, enabled, focused and pressed.
#pragma once

#include <string>
#include <string_view>

#include "scene/SceneMath.h"
#include "ui/UiInput.h"

namespace varnok {

class Scene;
class SceneObject;
class TextElement;
class UiLayer;
class UiPopup;

// Widgets are laid out in canvas pixels (1280 x 720 reference, origin at the centre, y up).
// A widget belongs to the pop-up it was created in (or to none), which decides whether it
// takes input while a pop-up is open. The layer must outlive its widgets.
class UiWidget {
public:
    UiWidget(UiLayer& layer, SceneObject* parent, std::string name, Vec2 size);
    virtual ~UiWidget();
    UiWidget(const UiWidget&) = delete;
    UiWidget& operator=(const UiWidget&) = delete;

    SceneObject& Object() const { return *root; }
    UiLayer& Layer() const { return layer; }
    const std::string& Name() const { return name; }
    // The centre within the parent.
    void SetPosition(Vec2 centre);
    Vec2 Position() const;
    Vec2 Size() const { return size; }
    virtual void SetSize(Vec2 newSize);

    void Show();
    void Hide();
    // Shown itself and every parent shown.
    bool IsShown() const;
    void SetEnabled(bool on);
    bool IsEnabled() const { return enabled; }
    // Whether Tab and the arrow keys may stop here.
    virtual bool WantsFocus() const { return true; }
    bool HasFocus() const;
    // The pop-up it lives in; nullptr for a widget on the bare canvas.
    UiPopup* Popup() const { return popup; }

    // The point (canvas pixels) lies on the widget as drawn, with every parent's scale.
    bool Contains(Vec2 canvas) const;
    // Takes input now: shown, enabled, and its pop-up (if any) neither opening nor closing.
    bool TakesInput() const;

    // ---- Input, called by the layer. Press returns whether the widget takes the pointer.
    virtual bool OnPress(Vec2 /*canvas*/) { return false; }
    virtual void OnDrag(Vec2 /*canvas*/) {}
    // `inside`: the release is on the widget.
    virtual void OnRelease(Vec2 /*canvas*/, bool /*inside*/) {}
    // The pointer left the widget without a release (the press was cancelled).
    virtual void OnCancel() {}
    // A key while focused; false lets the layer use it (focus moves).
    virtual bool OnKey(UiKey /*key*/) { return false; }
    // The mouse wheel over the widget; steps > 0 up. Whether it was used.
    virtual bool OnWheel(int /*steps*/) { return false; }
    virtual bool OnText(std::string_view /*utf8*/) { return false; }
    // Focus and enabled changes redraw the look.
    virtual void Refresh() {}
    // A text field: the window should send typed text while it has the focus.
    virtual bool WantsTextInput() const { return false; }

protected:
    // A text in the kit's look: one font pixel per canvas pixel.
    TextElement& CreateText(const char* objectName, SceneObject* parent, int fontSize);
    Scene& GetScene() const;

    UiLayer& layer;
    SceneObject* root = nullptr;
    UiPopup* popup = nullptr;
    std::string name;
    Vec2 size;
    bool enabled = true;
};

}  // namespace varnok
