// Lines of text in a box too small for all of them: dragged or moved by the arrow keys.
#include "ui/UiScrollList.h"

#include <algorithm>
#include <cmath>

#include "scene/Scene.h"
#include "ui/UiLayer.h"
#include "ui/UiLook.h"

namespace varnok {

namespace {
// Inside the text margin, so no line runs under it.
constexpr float THUMB_WIDTH = 5.0f;
}  // namespace

UiScrollList::UiScrollList(UiLayer& uiLayer, SceneObject* parent, std::string listName, Vec2 listSize,
                           float height, int font)
    : UiWidget(uiLayer, parent, std::move(listName), listSize), lineHeight(height), fontSize(font) {
    ring = std::make_unique<UiBox>(GetScene(), root, "FocusRing",
                                   Vec2{size.x + 2 * UiLook::FOCUS_RING, size.y + 2 * UiLook::FOCUS_RING},
                                   UiLook::FOCUS, UiLook::CORNER_RADIUS / 2 + UiLook::FOCUS_RING);
    box = std::make_unique<UiBox>(GetScene(), root, "Box", size, UiLook::BUTTON_PRESSED, UiLook::CORNER_RADIUS / 2);
    thumb = std::make_unique<UiBox>(GetScene(), root, "Thumb", Vec2{THUMB_WIDTH, size.y}, UiLook::TEXT_DIM,
                                    THUMB_WIDTH / 2);
    Refresh();
}

int UiScrollList::VisibleLines() const { return std::max(1, static_cast<int>(size.y / lineHeight)); }

TextElement& UiScrollList::AddLine(std::string text, Color color, float indent) {
    TextElement& line = CreateText("Line", root, fontSize);
    line.SetAlignment(TextAlignment::Left);
    line.SetText(std::move(text));
    line.SetColor(color);
    lines.push_back(&line);
    indents.push_back(indent);
    Layout();
    return line;
}

void UiScrollList::Clear() {
    for (TextElement* line : lines) GetScene().Destroy(*line);
    lines.clear();
    indents.clear();
    first = 0;
    Layout();
}

void UiScrollList::ScrollTo(int firstLine) {
    first = std::clamp(firstLine, 0, std::max(0, LineCount() - VisibleLines()));
    Layout();
}

void UiScrollList::ScrollToEnd() { ScrollTo(LineCount()); }

bool UiScrollList::OnPress(Vec2 canvas) {
    dragStartY = canvas.y;
    dragStartFirst = first;
    return true;
}

void UiScrollList::OnDrag(Vec2 canvas) {
    // Dragging up shows later lines.
    const float scale = std::max(root->WorldMatrix().TransformVector({0, 1, 0}).y, 0.01f);
    const int moved = static_cast<int>(std::lround((canvas.y - dragStartY) / (lineHeight * scale)));
    ScrollTo(dragStartFirst + moved);
}

bool UiScrollList::OnKey(UiKey key) {
    const int before = first;
    if (key == UiKey::Down) ScrollTo(first + 1);
    else if (key == UiKey::Up) ScrollTo(first - 1);
    else if (key == UiKey::Home) ScrollTo(0);
    else if (key == UiKey::End) ScrollToEnd();
    else if (key == UiKey::PageDown) ScrollTo(first + std::max(1, VisibleLines() - 1));
    else if (key == UiKey::PageUp) ScrollTo(first - std::max(1, VisibleLines() - 1));
    else return false;
    // At an end the arrow moves the focus on; a page key stays.
    return first != before || (key != UiKey::Up && key != UiKey::Down);
}

bool UiScrollList::OnWheel(int steps) {
    ScrollTo(first - 3 * steps);
    return true;
}

void UiScrollList::Layout() {
    const int visible = VisibleLines();
    const float top = size.y / 2 - lineHeight / 2;
    for (int i = 0; i < LineCount(); ++i) {
        const int row = i - first;
        TextElement& line = *lines[i];
        line.SetActive(row >= 0 && row < visible);
        line.SetLocalPosition({-size.x / 2 + UiLook::TEXT_MARGIN + indents[i], top - row * lineHeight, 0.0f});
    }
    thumb->SetActive(ThumbShown());
    if (!ThumbShown()) return;
    const float track = size.y - 2 * UiLook::FOCUS_RING;
    const float length = std::max(track * static_cast<float>(visible) / static_cast<float>(LineCount()), 2 * THUMB_WIDTH);
    const float travel = track - length;
    const float along = travel * static_cast<float>(first) / static_cast<float>(LineCount() - visible);
    thumb->SetSize({THUMB_WIDTH, length});
    thumb->SetPosition({size.x / 2 - UiLook::TEXT_MARGIN / 2, track / 2 - length / 2 - along});
}

void UiScrollList::Refresh() {
    ring->SetActive(HasFocus() && layer.FocusVisible());
    box->SetSize(size);
    Layout();
}

}  // namespace varnok
