// The invitation of an online room.
#include "dialogs/SendInvitationDialogController.h"

#include "dialogs/MessageBoxController.h"
#include "dialogs/QuestionDialogController.h"
#include "platform/PreferenceKeys.h"
#include "platform/Preferences.h"
#include "scene/TextElement.h"
#include "scoring/ScoreBoardModel.h"
#include "table/GameController.h"
#include "ui/UiLayer.h"
#include "ui/UiLook.h"

namespace varnok {

namespace {
constexpr float BUTTON_WIDTH = 220.0f;
constexpr float ROOM = SendInvitationDialogController::WIDTH - 2 * UiLook::PADDING;
}  // namespace

SendInvitationDialogController::SendInvitationDialogController(const DialogContext& dialogContext)
    : DialogPanel(dialogContext.layer, "SendInvitationDialog", {WIDTH, HEIGHT}, {0.0f, 40.0f}, true),
      context(dialogContext) {
    const float top = HEIGHT / 2 - UiLook::PADDING - UiLook::TITLE_FONT;
    dialogMessage = &AddLabel("Message", {0.0f, top - 80.0f}, ROOM, UiLook::BODY_FONT);
    const float y = -HEIGHT / 2 + UiLook::PADDING + UiLook::BUTTON_HEIGHT / 2;
    sendButton = &AddButton("SendButton", {-WIDTH / 4 + 10, y}, {BUTTON_WIDTH, UiLook::BUTTON_HEIGHT});
    closeButton = &AddButton("CloseButton", {WIDTH / 4 - 10, y}, {BUTTON_WIDTH, UiLook::BUTTON_HEIGHT});
    sendButton->onClick = [this](UiButton&) { OnSendButtonClicked(); };
    closeButton->onClick = [this](UiButton&) { Hide(); };
    popup->onCancel = [this] { Hide(); };
    popup->HideNow();
}

std::string SendInvitationDialogController::InvitationText() const {
    const std::string room = roomName ? roomName() : std::string();
    return DialogContext::Fill(context.Text("InvitationText"), context.board.playerNames[0], room);
}

void SendInvitationDialogController::Show() {
    if (popup->IsShown()) return;
    header->SetText(QuestionDialogController::Upper(context.Text("inviteDialogHeader")));
    const std::string message = context.Text(CanSend() ? "inviteDialogMessage" : unavailableKey);
    dialogMessage->SetText(MessageBoxController::Wrap(message, UiLook::BODY_FONT, ROOM));
    sendButton->SetText(QuestionDialogController::Upper(context.Text("sendButton")));
    closeButton->SetText(QuestionDialogController::Upper(context.Text("closeButton")));
    // Alone, the close button stands in the middle.
    const float y = -HEIGHT / 2 + UiLook::PADDING + UiLook::BUTTON_HEIGHT / 2;
    if (CanSend()) sendButton->Show();
    else sendButton->Hide();
    closeButton->SetPosition({CanSend() ? WIDTH / 4 - 10 : 0.0f, y});
    context.client.isDialogActive = true;
    FitLabels();
    popup->Open();
    layer.Focus(CanSend() ? sendButton : closeButton);
}

void SendInvitationDialogController::Hide() {
    if (!popup->IsShown()) return;
    popup->Close([this] { context.client.isDialogActive = false; });
}

void SendInvitationDialogController::OnSendButtonClicked() {
    if (!popup->IsSettledOpen() || !poster) return;
    poster(InvitationText(), context.preferences.Get(Keys::FCM_TOKEN));
    Hide();
    if (inviteButton) inviteButton->Hide();
}

}  // namespace varnok
