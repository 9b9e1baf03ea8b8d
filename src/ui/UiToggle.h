// A switch that is on or off.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/UiBox.h"
#include "ui/UiWidget.h"

namespace varnok {

// A click, Enter, or Left (off) and Right (on) while focused change it.
class UiToggle : public UiWidget {
public:
    UiToggle(UiLayer& layer, SceneObject* parent, std::string name, Vec2 size, bool on = false);

    bool IsOn() const { return on; }
    // Sets the value without telling onChange.
    void SetOn(bool value);
    std::function<void(bool)> onChange;

    bool OnPress(Vec2 canvas) override;
    void OnRelease(Vec2 canvas, bool inside) override;
    bool OnKey(UiKey key) override;
    void Refresh() override;

private:
    void Change(bool value);

    std::unique_ptr<UiBox> ring;
    std::unique_ptr<UiBox> track;
    std::unique_ptr<UiBox> knob;
    bool on;
};

}  // namespace varnok
