// A table dialog's pop-up with its header and the labels it lays out, each with the room it has.
#include "dialogs/DialogPanel.h"

#include "scene/Scene.h"
#include "ui/UiLayer.h"
#include "ui/UiLook.h"

namespace varnok {

DialogPanel::DialogPanel(UiLayer& uiLayer, std::string name, Vec2 size, Vec2 centre, bool modal)
    : layer(uiLayer), homeCentre(centre) {
    popup = std::make_unique<UiPopup>(layer, std::move(name), size, modal);
    popup->SetPosition(centre);
    header = &AddLabel("Header", {0.0f, size.y / 2 - UiLook::PADDING - UiLook::TITLE_FONT / 2.0f},
                       size.x - 2 * UiLook::PADDING, UiLook::TITLE_FONT);
    header->SetBold(true);
}

void DialogPanel::StandUpright(std::optional<float> centreY) {
    popup->SetPosition(centreY ? Vec2{0.0f, *centreY} : homeCentre);
}

DialogPanel::~DialogPanel() {
    buttons.clear();
    popup.reset();
}

TextElement& DialogPanel::AddLabel(const char* name, Vec2 at, float room, int fontSize, TextAlignment alignment) {
    TextElement& text = layer.GetScene().CreateText(name, &popup->Content());
    text.SetFontSize(fontSize);
    text.SetCharacterSize(UiLook::CHARACTER_SIZE);
    text.SetAlignment(alignment);
    text.SetVerticalAnchor(TextVerticalAnchor::Middle);
    text.SetColor(UiLook::TEXT);
    text.SetPointerTarget(false);
    text.SetLocalPosition({at.x, at.y, 0.0f});
    labels.push_back({&text, room, fontSize});
    return text;
}

UiButton& DialogPanel::AddButton(const char* name, Vec2 at, Vec2 size, std::string text) {
    auto button = std::make_unique<UiButton>(layer, &popup->Content(), name, size, std::move(text));
    button->SetPosition(at);
    labels.push_back({&button->Label(), button->TextRoom(), button->Label().EffectiveFontSize()});
    buttons.push_back(std::move(button));
    return *buttons.back();
}

std::vector<TextElement*> DialogPanel::AddRow(const char* name, float y, const std::vector<float>& columns,
                                              const std::vector<float>& rooms, int fontSize) {
    std::vector<TextElement*> row;
    for (std::size_t i = 0; i < columns.size(); ++i)
        row.push_back(&AddLabel(name, {columns[i], y}, rooms[i], fontSize));
    return row;
}

void DialogPanel::Paint(const std::vector<TextElement*>& row, Color color) {
    for (TextElement* text : row) text->SetColor(color);
}

std::vector<DialogLabel> DialogPanel::Labels() const { return labels; }

void DialogPanel::FitLabels() {
    for (const DialogLabel& label : labels) Fit(*label.text, label.room, label.fontSize);
}

void DialogPanel::Fit(TextElement& text, float room, int fontSize) {
    text.SetFontSize(fontSize);
    auto wide = [&] { return text.GetWidth() > room; };
    for (int size = fontSize - 1; wide() && size >= MIN_FONT; --size) text.SetFontSize(size);
    if (!wide()) return;
    // Cut whole characters off the end until the rest and the ellipsis fit.
    std::string value = text.Text();
    while (!value.empty() && wide()) {
        std::size_t cut = value.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
        value.erase(cut);
        text.SetText(value + "\u2026");
    }
}

}  // namespace varnok
