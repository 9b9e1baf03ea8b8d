// A button with a picture, a text or both; pressed, disabled, chosen and focused looks.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/UiBox.h"
#include "ui/UiWidget.h"

namespace varnok {

// Clicked by a press and a release on it, or by Enter while focused.
class UiButton : public UiWidget {
public:
    UiButton(UiLayer& layer, SceneObject* parent, std::string name, Vec2 size, std::string text = {},
             int fontSize = 0);
    ~UiButton() override;

    void SetSize(Vec2 newSize) override;
    void SetText(std::string text);
    const std::string& Text() const;
    TextElement& Label() const { return *label; }
    // A picture above the text (or in the middle without one).
    void SetPicture(std::string set, int index, Vec2 pictureSize);
    SceneObject& PictureObject() const { return *picture; }
    // The chosen one of a group (the sign the player picked).
    void SetChosen(bool on);
    bool IsChosen() const { return chosen; }
    bool IsPressed() const { return pressed; }
    // The width a text may take inside the button.
    float TextRoom() const;

    // The click as a press and release would make it; nothing while it takes no input.
    void Click();
    std::function<void(UiButton&)> onClick;

    bool OnPress(Vec2 canvas) override;
    void OnRelease(Vec2 canvas, bool inside) override;
    void OnCancel() override;
    bool OnKey(UiKey key) override;
    void Refresh() override;

private:
    void Layout();

    std::unique_ptr<UiBox> ring;
    std::unique_ptr<UiBox> box;
    SceneObject* picture = nullptr;
    TextElement* label = nullptr;
    bool pressed = false;
    bool chosen = false;
};

}  // namespace varnok
