// A modal message with a title and an OK button (the menu's message box; the window shows
// start-up problems with it).
#include "dialogs/MessageBoxController.h"

#include "ui/UiLook.h"

namespace varnok {

MessageBoxController::MessageBoxController(UiLayer& uiLayer, std::string okText, const char* name)
    : DialogPanel(uiLayer, name, {WIDTH, HEIGHT}, {0.0f, 40.0f}, true) {
    message = &AddLabel("Message", {0.0f, 15.0f}, WIDTH - 2 * UiLook::PADDING, UiLook::SMALL_FONT);
    okButton = &AddButton("OKButton", {0.0f, -HEIGHT / 2 + UiLook::PADDING + UiLook::BUTTON_HEIGHT / 2},
                          {220.0f, UiLook::BUTTON_HEIGHT}, std::move(okText));
    okButton->onClick = [this](UiButton&) { Hide(); };
    popup->onCancel = [this] { Hide(); };
    popup->HideNow();
}

void MessageBoxController::SetMessage(std::string text) { message->SetText(std::move(text)); }

void MessageBoxController::Show() { popup->Open(); }

void MessageBoxController::Hide() {
    if (popup->IsShown()) popup->Close();
}

}  // namespace varnok
