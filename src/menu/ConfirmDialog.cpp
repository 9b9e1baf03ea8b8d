// A modal yes/no question of the menu (the table's questions belong to a table and its client).
#include "menu/ConfirmDialog.h"

#include "dialogs/MessageBoxController.h"
#include "dialogs/QuestionDialogController.h"
#include "ui/UiLook.h"

namespace varnok {

ConfirmDialog::ConfirmDialog(UiLayer& uiLayer, const char* name)
    : DialogPanel(uiLayer, name, {WIDTH, HEIGHT}, {0.0f, 20.0f}, true) {
    message = &AddLabel("Message", {0.0f, 20.0f}, WIDTH - 2 * UiLook::PADDING, UiLook::BODY_FONT);
    const float y = -HEIGHT / 2 + UiLook::PADDING + UiLook::BUTTON_HEIGHT / 2;
    yesButton = &AddButton("YesButton", {-WIDTH / 4 + 10, y}, {240.0f, UiLook::BUTTON_HEIGHT});
    noButton = &AddButton("NoButton", {WIDTH / 4 - 10, y}, {240.0f, UiLook::BUTTON_HEIGHT});
    yesButton->onClick = [this](UiButton&) { Answer(onYes); };
    noButton->onClick = [this](UiButton&) { Answer(onNo); };
    popup->onCancel = [this] { Answer(onCancel ? onCancel : onNo); };
    popup->HideNow();
}

void ConfirmDialog::Show(const std::string& title, const std::string& text, const std::string& yes,
                         const std::string& no) {
    header->SetText(QuestionDialogController::Upper(title));
    message->SetText(MessageBoxController::Wrap(text, UiLook::BODY_FONT, WIDTH - 2 * UiLook::PADDING));
    yesButton->SetText(QuestionDialogController::Upper(yes));
    noButton->SetText(QuestionDialogController::Upper(no));
    popup->Open();
}

void ConfirmDialog::Hide() {
    if (popup->IsShown()) popup->Close();
}

void ConfirmDialog::Answer(const std::function<void()>& action) {
    if (!popup->IsSettledOpen()) return;
    popup->Close([action] {
        if (action) action();
    });
}

}  // namespace varnok
