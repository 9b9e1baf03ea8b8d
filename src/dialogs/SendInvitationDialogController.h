// The invitation of an online room: the creator asks the web service to tell the players who
// agreed to receive invitations that his room waits for them.
#pragma once

#include <functional>
#include <string>

#include "dialogs/DialogContext.h"
#include "dialogs/DialogPanel.h"
#include "table/TableSceneParts.h"

namespace varnok {

// Send builds the text from "InvitationText" ({0} seat 0's name, {1} the room's), hands it to
// the poster, closes the dialog and hides the invite button: one invitation per room, whatever
// the service answers. Without a poster (no web service, or nobody signed in to send from) the
// dialog says what invitations need and offers only to close. While it is open the table ignores touches.
class SendInvitationDialogController : public TableWidget, public DialogPanel {
public:
    static constexpr float WIDTH = 680.0f;
    static constexpr float HEIGHT = 320.0f;

    // Sends the invitation's text with this device's push token (possibly empty).
    using Poster = std::function<void(const std::string& message, const std::string& fcmToken)>;

    explicit SendInvitationDialogController(const DialogContext& context);

    void SetPoster(Poster post) { poster = std::move(post); }
    bool CanSend() const { return static_cast<bool>(poster); }
    // The text key the dialog shows while it cannot send (no service; not signed in).
    void SetUnavailableText(std::string key) { unavailableKey = std::move(key); }
    // The room the invitation names (the joined room's name).
    std::function<std::string()> roomName;
    // The button that opened the dialog; hidden once an invitation went out.
    TableWidget* inviteButton = nullptr;

    void Show() override;
    void Hide() override;
    void OnSendButtonClicked();
    // The invitation's text as it would be sent now.
    std::string InvitationText() const;

    UiButton& SendButton() const { return *sendButton; }
    UiButton& CloseButton() const { return *closeButton; }
    TextElement& Message() const { return *dialogMessage; }

private:
    DialogContext context;
    TextElement* dialogMessage = nullptr;
    UiButton* sendButton = nullptr;
    UiButton* closeButton = nullptr;
    Poster poster;
    std::string unavailableKey = "inviteNeedsService";
};

}  // namespace varnok
