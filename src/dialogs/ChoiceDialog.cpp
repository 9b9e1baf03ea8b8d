// A modal chooser: a header, one row of choice buttons and a close button.
#include "dialogs/ChoiceDialog.h"

#include "ui/UiLook.h"

namespace varnok {

namespace {
float WidthFor(int choices, float choiceWidth) { return choices * choiceWidth + (choices + 1) * UiLook::PADDING; }
}  // namespace

ChoiceDialog::ChoiceDialog(UiLayer& uiLayer, const char* name, int choices, float choiceWidth)
    : DialogPanel(uiLayer, name, {WidthFor(choices, choiceWidth), HEIGHT}, {0.0f, 40.0f}, true) {
    const float width = WidthFor(choices, choiceWidth);
    for (int i = 0; i < choices; ++i) {
        const float x = -width / 2 + UiLook::PADDING + choiceWidth / 2 + i * (choiceWidth + UiLook::PADDING);
        UiButton& button = AddButton("ChoiceButton", {x, 12.0f}, {choiceWidth, UiLook::BUTTON_HEIGHT + 14.0f});
        button.onClick = [this, i](UiButton&) {
            Answer([this, i] {
                if (onChoice) onChoice(i);
            });
        };
        choiceButtons.push_back(&button);
    }
    closeButton = &AddButton("CloseButton", {0.0f, -HEIGHT / 2 + UiLook::PADDING + UiLook::BUTTON_HEIGHT / 2},
                             {CHOICE_WIDTH, UiLook::BUTTON_HEIGHT});
    const auto close = [this] {
        Answer([this] {
            if (onClose) onClose();
        });
    };
    closeButton->onClick = [close](UiButton&) { close(); };
    popup->onCancel = close;
    popup->HideNow();
}

void ChoiceDialog::SetTexts(const std::string& heading, const std::vector<std::string>& choices,
                            const std::string& close) {
    header->SetText(heading);
    for (std::size_t i = 0; i < choiceButtons.size() && i < choices.size(); ++i) choiceButtons[i]->SetText(choices[i]);
    closeButton->SetText(close);
}

void ChoiceDialog::Show() {
    FitLabels();
    if (onOpenChanged) onOpenChanged(true);
    popup->Open();
}

void ChoiceDialog::Hide() {
    if (!popup->IsShown()) return;
    popup->Close([this] {
        if (onOpenChanged) onOpenChanged(false);
    });
}

void ChoiceDialog::Answer(std::function<void()> action) {
    if (!popup->IsSettledOpen()) return;
    popup->Close([this, action = std::move(action)] {
        if (onOpenChanged) onOpenChanged(false);
        action();
    });
}

}  // namespace varnok
