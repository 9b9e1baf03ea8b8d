// A table dialog's pop-up with its header and the labels it lays out, each with the room it has.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scene/Color.h"
#include "scene/SceneMath.h"
#include "scene/TextElement.h"
#include "ui/UiButton.h"
#include "ui/UiPopup.h"

namespace varnok {

class UiLayer;

// A label and the width its text may take (what a check of overflowing texts measures).
struct DialogLabel {
    TextElement* text = nullptr;
    float room = 0.0f;
    int fontSize = 0;  // the size it is laid out with; Fit may go below it
};

class DialogPanel {
public:
    DialogPanel(UiLayer& layer, std::string name, Vec2 size, Vec2 centre, bool modal);
    virtual ~DialogPanel();

    UiPopup& Popup() const { return *popup; }
    TextElement& Header() const { return *header; }
    bool IsShowing() const { return popup->IsShown(); }
    // Every label and button text with its room.
    std::vector<DialogLabel> Labels() const;
    // Makes every label fit its room: a text too wide (a long name) is drawn smaller, down to
    // MIN_FONT, and beyond that cut with an ellipsis.
    void FitLabels();
    static void Fit(TextElement& text, float room, int fontSize);
    static constexpr int MIN_FONT = 14;
    // An upright window is as narrow as the widest panel: every panel stands in its middle, at
    // the given height (canvas pixels). Without one it goes back where it was made.
    void StandUpright(std::optional<float> centreY);

protected:
    // A text at a place of the panel (its alignment point), taking at most `room` pixels.
    TextElement& AddLabel(const char* name, Vec2 at, float room, int fontSize,
                          TextAlignment alignment = TextAlignment::Center);
    UiButton& AddButton(const char* name, Vec2 at, Vec2 size, std::string text = {});
    // Columns of labels, one row: every label starts empty.
    std::vector<TextElement*> AddRow(const char* name, float y, const std::vector<float>& columns,
                                     const std::vector<float>& rooms, int fontSize);
    static void Paint(const std::vector<TextElement*>& row, Color color);

    UiLayer& layer;
    Vec2 homeCentre;
    std::unique_ptr<UiPopup> popup;
    TextElement* header = nullptr;
    std::vector<DialogLabel> labels;
    std::vector<std::unique_ptr<UiButton>> buttons;
};

}  // namespace varnok
