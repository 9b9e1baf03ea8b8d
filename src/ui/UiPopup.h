// A panel that opens by growing from the middle and closes by shrinking back: the kit's one motion.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "scene/Tween.h"
#include "ui/UiBox.h"
#include "ui/UiWidget.h"

namespace varnok {

// Children go under Content(); they take input only while the pop-up is fully open. A modal
// pop-up takes every pointer and key while it is open.
class UiPopup : public UiWidget {
public:
    UiPopup(UiLayer& layer, std::string name, Vec2 size, bool modal);
    ~UiPopup() override;

    void SetSize(Vec2 newSize) override;
    SceneObject& Content() const { return Object(); }
    bool IsModal() const { return modal; }

    // Shows the panel and plays the opening; at once when it is open already.
    void Open();
    // Plays the closing, then hides the panel and calls `done` and onClosed. A pop-up that is
    // hidden or already closing is left alone (`done` is not called).
    void Close(std::function<void()> done = {});
    // Hides at once, without the motion.
    void HideNow();

    bool IsOpen() const { return IsShown() && !closing; }
    bool IsClosing() const { return IsShown() && closing; }
    bool IsSettledOpen() const { return IsShown() && !closing && !motion.IsActive(); }

    // Escape while open (nothing: Escape is ignored).
    std::function<void()> onCancel;
    std::function<void()> onClosed;

    bool WantsFocus() const override { return false; }
    // A press on the panel between its widgets is taken and does nothing.
    bool OnPress(Vec2 canvas) override;
    void Refresh() override {}

private:
    void Play(float from, float to, std::function<void()> done);
    void SetScale(float scale);

    bool modal;
    bool closing = false;
    std::unique_ptr<UiBox> edge;
    std::unique_ptr<UiBox> fill;
    Tween motion;
};

}  // namespace varnok
