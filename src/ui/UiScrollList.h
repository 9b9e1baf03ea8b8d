// Lines of text in a box too small for all of them: dragged or moved by the arrow keys.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scene/Color.h"
#include "ui/UiBox.h"
#include "ui/UiLook.h"
#include "ui/UiWidget.h"

namespace varnok {

// Only lines wholly inside the box are shown. The first line is at the top; the view starts
// there and follows AddLine to the end when asked.
class UiScrollList : public UiWidget {
public:
    UiScrollList(UiLayer& layer, SceneObject* parent, std::string name, Vec2 size, float lineHeight,
                 int fontSize);

    // `indent`: room in front of the text (a picture the caller puts there).
    TextElement& AddLine(std::string text, Color color, float indent = 0.0f);
    // A text wider than a line goes on as many lines as it needs, broken between words (a word
    // wider than a line between characters), the lines after the first further in by
    // HANGING_INDENT. Returns the first.
    static constexpr float HANGING_INDENT = 14.0f;
    TextElement& AddWrappedLines(const std::string& text, Color color, float indent = 0.0f);
    // The pieces a text is broken into for a line of `room` pixels.
    std::vector<std::string> Wrap(const std::string& text, float room) const;
    void Clear();
    int LineCount() const { return static_cast<int>(lines.size()); }
    TextElement& Line(int index) const { return *lines.at(index); }
    // Lines that fit in the box.
    int VisibleLines() const;
    // Index of the first line shown.
    int FirstVisible() const { return first; }
    void ScrollTo(int firstLine);
    void ScrollToEnd();
    // The bar at the right edge that shows where the view is; only while there is more than fits.
    const UiBox& Thumb() const { return *thumb; }
    bool ThumbShown() const { return LineCount() > VisibleLines(); }
    // The width a line may take.
    float LineRoom() const { return size.x - 2 * UiLook::TEXT_MARGIN; }

    bool OnPress(Vec2 canvas) override;
    void OnDrag(Vec2 canvas) override;
    // Up and Down move by a line while there is somewhere to go, the page keys by a box less one
    // line.
    bool OnKey(UiKey key) override;
    // Three lines a step, as text views do.
    bool OnWheel(int steps) override;
    void Refresh() override;

private:
    void Layout();

    std::unique_ptr<UiBox> ring;
    std::unique_ptr<UiBox> box;
    std::unique_ptr<UiBox> thumb;
    std::vector<TextElement*> lines;
    std::vector<float> indents;  // one per line
    TextElement* probe = nullptr;  // measures, never shown
    float lineHeight;
    int fontSize;
    int first = 0;
    float dragStartY = 0.0f;
    int dragStartFirst = 0;
};

}  // namespace varnok
