// A modal question with a title, a message and two buttons: the new-game and the quit dialogs.
#include "dialogs/QuestionDialogController.h"

#include "table/GameController.h"
#include "ui/UiLayer.h"
#include "ui/UiLook.h"

namespace varnok {

namespace {
constexpr float BUTTON_WIDTH = 220.0f;
}

std::string QuestionDialogController::Upper(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 'a' && c <= 'z') {
            out += static_cast<char>(c - 32);
        } else if (c == 0xC3 && i + 1 < utf8.size()) {
            // Latin-1 letters à..þ (but ÷) have their capital 0x20 below; ß stays.
            const auto d = static_cast<unsigned char>(utf8[i + 1]);
            out += static_cast<char>(c);
            out += static_cast<char>(d >= 0xA0 && d <= 0xBE && d != 0xB7 ? d - 0x20 : d);
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

QuestionDialogController::QuestionDialogController(const DialogContext& dialogContext, const char* name,
                                                   const char* title, const char* messageText)
    : DialogPanel(dialogContext.layer, name, {WIDTH, HEIGHT}, {0.0f, 40.0f}, true),
      context(dialogContext),
      titleKey(title),
      messageKey(messageText) {
    message = &AddLabel("Message", {0.0f, 20.0f}, WIDTH - 2 * UiLook::PADDING, UiLook::BODY_FONT);
    const float y = -HEIGHT / 2 + UiLook::PADDING + UiLook::BUTTON_HEIGHT / 2;
    leftButton = &AddButton("LeftButton", {-WIDTH / 4 + 10, y}, {BUTTON_WIDTH, UiLook::BUTTON_HEIGHT});
    rightButton = &AddButton("RightButton", {WIDTH / 4 - 10, y}, {BUTTON_WIDTH, UiLook::BUTTON_HEIGHT});
    leftButton->onClick = [this](UiButton&) { Answer(onLeft); };
    rightButton->onClick = [this](UiButton&) { Answer(onRight); };
    popup->onCancel = [this] { Answer(onRight); };
    popup->HideNow();
}

void QuestionDialogController::Show() {
    header->SetText(Upper(context.Text(titleKey)));
    message->SetText(context.Text(messageKey));
    leftButton->SetText(Upper(context.Text("yesButton")));
    rightButton->SetText(Upper(context.Text("noButton")));
    context.client.isDialogActive = true;
    FitLabels();
    popup->Open();
    if (focusRightFirst) context.layer.Focus(rightButton);
}

void QuestionDialogController::Hide() {
    if (!popup->IsShown()) return;
    popup->Close([this] { context.client.isDialogActive = false; });
}

void QuestionDialogController::Answer(const std::function<void()>& action) {
    if (!popup->IsSettledOpen()) return;
    if (onAnswer) onAnswer();
    popup->Close([this, action] {
        context.client.isDialogActive = false;
        if (action) action();
    });
}

}  // namespace varnok
