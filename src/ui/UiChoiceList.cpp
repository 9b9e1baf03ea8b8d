// One choice out of a few, shown side by side; the chosen one is lit.
#include "ui/UiChoiceList.h"

#include "scene/Scene.h"
#include "ui/UiLayer.h"
#include "ui/UiLook.h"

namespace varnok {

namespace {
constexpr float GAP = 4.0f;
}

UiChoiceList::UiChoiceList(UiLayer& uiLayer, SceneObject* parent, std::string listName, Vec2 listSize,
                           std::vector<std::string> options, int initial)
    : UiWidget(uiLayer, parent, std::move(listName), listSize), chosen(0) {
    ring = std::make_unique<UiBox>(GetScene(), root, "FocusRing",
                                   Vec2{size.x + 2 * UiLook::FOCUS_RING, size.y + 2 * UiLook::FOCUS_RING},
                                   UiLook::FOCUS, UiLook::CORNER_RADIUS);
    const int n = static_cast<int>(options.size());
    const float width = n > 0 ? (size.x - GAP * (n - 1)) / n : size.x;
    for (int i = 0; i < n; ++i) {
        const float x = -size.x / 2 + width / 2 + i * (width + GAP);
        auto segment = std::make_unique<UiBox>(GetScene(), root, "Option", Vec2{width, size.y}, UiLook::BUTTON,
                                               UiLook::CORNER_RADIUS / 2);
        segment->SetPosition({x, 0.0f});
        TextElement& label = CreateText("OptionLabel", &segment->Object(), UiLook::BODY_FONT);
        label.SetText(std::move(options[i]));
        segments.push_back(std::move(segment));
        labels.push_back(&label);
    }
    if (initial >= 0 && initial < n) chosen = initial;
    Refresh();
}

const std::string& UiChoiceList::Option(int index) const { return labels.at(index)->Text(); }

float UiChoiceList::OptionRoom() const {
    const int n = OptionCount();
    return (n > 0 ? (size.x - GAP * (n - 1)) / n : size.x) - 2 * UiLook::TEXT_MARGIN;
}

void UiChoiceList::SetChosen(int index) {
    if (index < 0 || index >= OptionCount()) return;
    chosen = index;
    Refresh();
}

void UiChoiceList::Change(int index) {
    if (index < 0 || index >= OptionCount() || index == chosen || !TakesInput()) return;
    chosen = index;
    Refresh();
    if (onChange) onChange(chosen);
}

int UiChoiceList::OptionAt(Vec2 canvas) const {
    const Vec3 local = root->InverseTransformPoint({canvas.x, canvas.y, 0.0f});
    const int n = OptionCount();
    if (n == 0) return -1;
    const int index = static_cast<int>((local.x + size.x / 2) / size.x * n);
    return index >= 0 && index < n ? index : -1;
}

bool UiChoiceList::OnPress(Vec2 canvas) {
    pressedOption = OptionAt(canvas);
    return true;
}

void UiChoiceList::OnRelease(Vec2 canvas, bool inside) {
    const int option = OptionAt(canvas);
    if (inside && option == pressedOption) Change(option);
    pressedOption = -1;
}

bool UiChoiceList::OnKey(UiKey key) {
    switch (key) {
        case UiKey::Left: Change(chosen - 1); return true;
        case UiKey::Right: Change(chosen + 1); return true;
        default: return false;
    }
}

void UiChoiceList::Refresh() {
    ring->SetActive(HasFocus() && layer.FocusVisible());
    for (int i = 0; i < OptionCount(); ++i) {
        segments[i]->SetColor(!enabled ? UiLook::BUTTON_DISABLED : i == chosen ? UiLook::BUTTON_CHOSEN : UiLook::BUTTON);
        labels[i]->SetColor(enabled ? UiLook::TEXT : UiLook::TEXT_DISABLED);
    }
}

}  // namespace varnok
