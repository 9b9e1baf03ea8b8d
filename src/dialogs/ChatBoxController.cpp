// The chat of an online table: the lines received, an input field, open and close buttons.
// Offline there is nobody to talk to: the box stays closed and a typed line is only logged.
#include "dialogs/ChatBoxController.h"

#include "authority/GameLink.h"
#include "authority/MessageTable.h"
#include "platform/Debug.h"
#include "platform/PreferenceKeys.h"
#include "platform/Preferences.h"
#include "scene/Scene.h"
#include "scoring/ScoreBoardModel.h"
#include "table/GameController.h"
#include "ui/UiLayer.h"
#include "ui/UiLook.h"

namespace varnok {

namespace {
constexpr float LINE_HEIGHT = 26.0f;
constexpr float FIELD_HEIGHT = 44.0f;
}  // namespace

ChatBoxController::ChatBoxController(const DialogContext& dialogContext) : context(dialogContext) {
    UiLayer& layer = context.layer;
    const Rect safe = layer.SafeRect();
    panel = std::make_unique<UiPopup>(layer, "ChatBox", Vec2{WIDTH, HEIGHT}, false);
    panel->SetPosition({safe.xMin + WIDTH / 2 + UiLook::SPACING, safe.yMin + HEIGHT / 2 + UiLook::SPACING});
    const float inner = WIDTH - 2 * UiLook::SPACING;
    const float listHeight = HEIGHT - FIELD_HEIGHT - 3 * UiLook::SPACING;
    lines = std::make_unique<UiScrollList>(layer, &panel->Content(), "ChatLines", Vec2{inner, listHeight}, LINE_HEIGHT,
                                           UiLook::SMALL_FONT);
    lines->SetPosition({0.0f, HEIGHT / 2 - UiLook::SPACING - listHeight / 2});
    const float fieldWidth = inner - FIELD_HEIGHT - UiLook::SPACING;
    input = std::make_unique<UiTextField>(layer, &panel->Content(), "ChatInput", Vec2{fieldWidth, FIELD_HEIGHT},
                                          MAX_MESSAGE);
    input->SetPosition({-inner / 2 + fieldWidth / 2, -HEIGHT / 2 + UiLook::SPACING + FIELD_HEIGHT / 2});
    input->SetScrolls(true);
    input->onSubmit = [this](const std::string&) { Submit(); };
    closeButton = std::make_unique<UiButton>(layer, &panel->Content(), "ChatClose", Vec2{FIELD_HEIGHT, FIELD_HEIGHT},
                                             "\xE2\x9C\x95");
    closeButton->SetPosition({inner / 2 - FIELD_HEIGHT / 2, -HEIGHT / 2 + UiLook::SPACING + FIELD_HEIGHT / 2});
    closeButton->onClick = [this](UiButton&) { Close(); };
    openButton = std::make_unique<UiButton>(layer, nullptr, "ChatOpen", Vec2{64.0f, 64.0f}, "\xE2\x80\xA6",
                                            UiLook::TITLE_FONT);
    openButton->SetPosition({safe.xMin + 32.0f + UiLook::SPACING, safe.yMin + 32.0f + UiLook::SPACING});
    openButton->onClick = [this](UiButton&) { Open(); };
    panel->HideNow();
    // A table starts with the open button hidden; the game-server connection shows it.
    openButton->Hide();
}

ChatBoxController::~ChatBoxController() = default;

void ChatBoxController::AddMessageItem(const std::string& userName, const std::string& message, int playerId) {
    const std::string text = userName.empty() ? message : userName + ": " + message;
    const bool withAvatar = playerId >= 0 && context.preferences.Get(Keys::SHOW_AVATAR);
    // A long line goes on below, so nothing runs out of the box; the avatar stands at its first.
    TextElement& line = lines->AddWrappedLines(text, UiLook::TEXT, withAvatar ? LINE_HEIGHT : 0.0f);
    if (withAvatar) {
        // The carpet's avatar of the sender's place at the table: room player p sits at seat p - 1.
        const int position = ((playerId - 1 - context.client.myPlayerNumber) % 4 + 4) % 4;
        SceneObject& avatar = context.layer.GetScene().Create("ChatAvatar", &line);
        avatar.SetPicture(AVATAR_PICTURES, position);
        avatar.SetPictureSize({LINE_HEIGHT - 4.0f, LINE_HEIGHT - 4.0f});
        avatar.SetLocalPosition({-LINE_HEIGHT / 2, 0.0f, 0.0f});
        avatar.SetTint(Colors::WHITE);
        avatar.SetSortingLayer(line.SortingLayer());
        avatar.SetSortingOrder(line.SortingOrder());
        avatar.SetPointerTarget(false);
    }
    lines->ScrollToEnd();
}

void ChatBoxController::Submit() {
    const std::string text = input->Text();
    if (text.empty()) return;
    const std::string& name = context.board.playerNames[context.client.myPlayerNumber & 3];
    // The server takes no longer message: the text stays in the field to be shortened.
    if (std::to_string(MessageNumber(MessageType::Chat)).size() + 2 + name.size() + text.size() > MAX_MESSAGE_BYTES) {
        lines->AddWrappedLines(context.Text("chatTooLong"), UiLook::HIGHLIGHT);
        lines->ScrollToEnd();
        return;
    }
    input->SetText("");
    if (!gameServer) {
        Debug::Log("ChatBox (offline): " + name + ": " + text);
        return;
    }
    // The own line comes back from the server like everyone else's.
    gameServer->HandleGameRequest(MessageNumber(MessageType::Chat), name + "\n" + text);
}

void ChatBoxController::Open() {
    openButton->Hide();
    closeButton->Show();
    panel->Open();
    context.layer.Focus(input.get());
}

void ChatBoxController::Close() {
    panel->Close();
    openButton->Show();
}

}  // namespace varnok
