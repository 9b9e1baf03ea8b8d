// A value between a minimum and a maximum in fixed steps, set by dragging or by the arrow keys.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/UiBox.h"
#include "ui/UiWidget.h"

namespace varnok {

class UiSlider : public UiWidget {
public:
    // The range must not be empty and the step must be above 0.
    UiSlider(UiLayer& layer, SceneObject* parent, std::string name, Vec2 size, float min, float max, float step,
             float value);

    float Value() const { return value; }
    float Min() const { return min; }
    float Max() const { return max; }
    // Clamped to the range and put on a step; without telling onChange.
    void SetValue(float newValue);
    std::function<void(float)> onChange;

    // Left takes a step off, Right adds one, Home and End go to the ends; Up and Down move on.
    bool OnKey(UiKey key) override;
    bool OnPress(Vec2 canvas) override;
    void OnDrag(Vec2 canvas) override;
    void Refresh() override;

private:
    float Snap(float raw) const;
    void Change(float newValue);
    void SetFromPoint(Vec2 canvas);
    float TrackLength() const { return size.x - size.y; }

    std::unique_ptr<UiBox> ring;
    std::unique_ptr<UiBox> track;
    std::unique_ptr<UiBox> fill;
    std::unique_ptr<UiBox> knob;
    float min, max, step, value;
};

}  // namespace varnok
