// A square button of the menu with a symbol above its label; pressing it gives a short punch.
#pragma once

#include <string>

#include "scene/Tween.h"
#include "ui/UiButton.h"

namespace varnok {

class IconButton : public UiButton {
public:
    static constexpr Vec2 PRESS_OFFSET{4.0f, -4.0f};
    static constexpr int SYMBOL_FONT = 36;

    // name: "IconButtonSettings", ...; the label is the localised text of the name.
    IconButton(UiLayer& layer, SceneObject* parent, std::string name, Vec2 size, std::string symbol,
               std::string label);

    TextElement& Symbol() const { return *symbol; }
    void SetLabel(std::string text);

    bool OnPress(Vec2 canvas) override;
    void OnRelease(Vec2 canvas, bool inside) override;
    void OnCancel() override;
    void Refresh() override;

private:
    void Lift();

    TextElement* symbol = nullptr;
    Vec2 restingAt{};
    bool down = false;
    Tween punch;
};

}  // namespace varnok
