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

std::size_t NextCharacter(const std::string& s, std::size_t i) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    return std::min(i, s.size());
}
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
    probe = &CreateText("Probe", root, fontSize);
    probe->SetActive(false);
    Refresh();
}

std::vector<std::string> UiScrollList::Wrap(const std::string& text, float room) const {
    const auto fits = [&](const std::string& piece) {
        probe->SetText(piece);
        return probe->GetWidth() <= room;
    };
    std::vector<std::string> pieces;
    std::string current;
    std::size_t i = 0;
    while (i < text.size()) {
        // The next word with the blanks in front of it.
        std::size_t end = i;
        while (end < text.size() && text[end] == ' ') ++end;
        while (end < text.size() && text[end] != ' ') ++end;
        const std::string word = text.substr(i, end - i);
        i = end;
        if (fits(current + word)) {
            current += word;
            continue;
        }
        if (!current.empty()) {
            pieces.push_back(current);
            current.clear();
        }
        // A new line starts without the blanks that parted it from the last.
        std::string rest = word.substr(std::min(word.find_first_not_of(' '), word.size()));
        while (!rest.empty() && !fits(rest)) {
            // The longest start of the word that fits, in whole characters (at least one).
            std::size_t cut = NextCharacter(rest, 0);
            for (std::size_t next = NextCharacter(rest, cut); next < rest.size() && fits(rest.substr(0, next));
                 next = NextCharacter(rest, next))
                cut = next;
            pieces.push_back(rest.substr(0, cut));
            rest = rest.substr(cut);
        }
        current = rest;
    }
    if (!current.empty() || pieces.empty()) pieces.push_back(current);
    return pieces;
}

TextElement& UiScrollList::AddWrappedLines(const std::string& text, Color color, float indent) {
    // Every piece gets the room of a continued line, which stands a little in, so a reader
    // tells a new line from the rest of the last.
    const std::vector<std::string> pieces = Wrap(text, LineRoom() - indent - HANGING_INDENT - THUMB_WIDTH);
    TextElement& firstLine = AddLine(pieces.front(), color, indent);
    for (std::size_t k = 1; k < pieces.size(); ++k) AddLine(pieces[k], color, indent + HANGING_INDENT);
    return firstLine;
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
