// The chat of an online table: the lines received, an input field, open and close buttons.
// Offline there is nobody to talk to: the box stays closed and a typed line is only logged.
#pragma once

#include <memory>
#include <string>

#include "dialogs/DialogContext.h"
#include "ui/UiButton.h"
#include "ui/UiPopup.h"
#include "ui/UiScrollList.h"
#include "ui/UiTextField.h"

namespace varnok {

class RequestSink;

class ChatBoxController {
public:
    static constexpr float WIDTH = 420.0f;
    static constexpr float HEIGHT = 300.0f;
    static constexpr std::size_t MAX_MESSAGE = 120;  // characters
    // What the game server takes of one chat message ("26," name, line feed, text).
    static constexpr std::size_t MAX_MESSAGE_BYTES = 500;
    // The picture set the carpet loads its avatars into, by screen position.
    static constexpr const char* AVATAR_PICTURES = "avatars";

    explicit ChatBoxController(const DialogContext& context);
    ~ChatBoxController();

    // The game-server connection's line of a sender (player id 0 or more: a seat's player).
    void AddMessageItem(const std::string& userName, const std::string& message, int playerId);
    // Request 26 goes here; without a game server (offline) a line is only logged.
    void SetGameServer(RequestSink* server) { gameServer = server; }
    // Sends the input field's text, if any, and empties the field.
    void Submit();
    void Open();
    void Close();

    UiButton& OpenButton() const { return *openButton; }
    UiButton& CloseButton() const { return *closeButton; }
    UiTextField& Input() const { return *input; }
    UiScrollList& Lines() const { return *lines; }
    UiPopup& Panel() const { return *panel; }

private:
    DialogContext context;
    RequestSink* gameServer = nullptr;
    std::unique_ptr<UiPopup> panel;
    std::unique_ptr<UiScrollList> lines;
    std::unique_ptr<UiTextField> input;
    std::unique_ptr<UiButton> closeButton;
    std::unique_ptr<UiButton> openButton;
};

}  // namespace varnok
