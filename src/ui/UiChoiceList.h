// One choice out of a few, shown side by side; the chosen one is lit.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/UiBox.h"
#include "ui/UiWidget.h"

namespace varnok {

class UiChoiceList : public UiWidget {
public:
    UiChoiceList(UiLayer& layer, SceneObject* parent, std::string name, Vec2 size,
                 std::vector<std::string> options, int chosen = 0);

    int Chosen() const { return chosen; }
    int OptionCount() const { return static_cast<int>(labels.size()); }
    const std::string& Option(int index) const;
    TextElement& OptionLabel(int index) const { return *labels.at(index); }
    // The width an option's text may take.
    float OptionRoom() const;
    // Out-of-range indexes are ignored; onChange is not told.
    void SetChosen(int index);
    std::function<void(int)> onChange;

    bool OnPress(Vec2 canvas) override;
    void OnRelease(Vec2 canvas, bool inside) override;
    // Left and Right choose the neighbour.
    bool OnKey(UiKey key) override;
    void Refresh() override;

private:
    int OptionAt(Vec2 canvas) const;
    void Change(int index);

    std::unique_ptr<UiBox> ring;
    std::vector<std::unique_ptr<UiBox>> segments;
    std::vector<TextElement*> labels;
    int chosen;
    int pressedOption = -1;
};

}  // namespace varnok
