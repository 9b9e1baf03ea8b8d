// The send-log dialog: the player adds a comment to the game log and asks for it to be sent.
#include "dialogs/SendLogDialogController.h"

#include <fstream>
#include <sstream>

#include "dialogs/MessageBoxController.h"
#include "dialogs/QuestionDialogController.h"
#include "platform/Debug.h"
#include "scene/TextElement.h"
#include "table/GameController.h"
#include "ui/UiLayer.h"
#include "ui/UiLook.h"
#include "ui/UiTextField.h"

namespace varnok {

namespace {
constexpr float BUTTON_WIDTH = 220.0f;
constexpr float FIELD_HEIGHT = 48.0f;
constexpr float ROOM = SendLogDialogController::WIDTH - 2 * UiLook::PADDING;

// Blanks around a comment say nothing; one inside it stays.
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}
}  // namespace

SendLogDialogController::SendLogDialogController(const DialogContext& dialogContext, GameLog& log)
    : DialogPanel(dialogContext.layer, "SendLogDialog", {WIDTH, HEIGHT}, {0.0f, 40.0f}, true),
      context(dialogContext),
      gameLog(log) {
    const float top = HEIGHT / 2 - UiLook::PADDING - UiLook::TITLE_FONT;
    dialogMessage = &AddLabel("Message", {0.0f, top - 62.0f}, ROOM, UiLook::BODY_FONT);
    const float fieldY = top - 140.0f;
    inputField = std::make_unique<UiTextField>(layer, &popup->Content(), "Comment", Vec2{ROOM, FIELD_HEIGHT},
                                               MAX_COMMENT);
    inputField->SetPosition({0.0f, fieldY});
    inputField->onChange = [this](const std::string& text) { placeholder->SetActive(text.empty()); };
    inputField->onSubmit = [this](const std::string&) { OnSendButtonClicked(); };
    placeholder = &AddLabel("Placeholder", {-ROOM / 2 + UiLook::TEXT_MARGIN, fieldY},
                            ROOM - 2 * UiLook::TEXT_MARGIN, UiLook::BODY_FONT, TextAlignment::Left);
    placeholder->SetColor(UiLook::TEXT_DISABLED);
    statusLine = &AddLabel("StatusLine", {0.0f, fieldY - 90.0f}, ROOM, UiLook::SMALL_FONT);
    statusLine->SetColor(UiLook::HIGHLIGHT);
    const float y = -HEIGHT / 2 + UiLook::PADDING + UiLook::BUTTON_HEIGHT / 2;
    sendButton = &AddButton("SendButton", {-WIDTH / 4 + 10, y}, {BUTTON_WIDTH, UiLook::BUTTON_HEIGHT});
    closeButton = &AddButton("CloseButton", {WIDTH / 4 - 10, y}, {BUTTON_WIDTH, UiLook::BUTTON_HEIGHT});
    sendButton->onClick = [this](UiButton&) { OnSendButtonClicked(); };
    closeButton->onClick = [this](UiButton&) { Hide(); };
    popup->onCancel = [this] { Hide(); };
    popup->HideNow();
}

SendLogDialogController::~SendLogDialogController() {
    inputField.reset();
}

void SendLogDialogController::Show() {
    if (popup->IsShown()) return;
    header->SetText(QuestionDialogController::Upper(context.Text("sendLogDialogHeader")));
    dialogMessage->SetText(MessageBoxController::Wrap(context.Text("sendLogDialogMessage"), UiLook::BODY_FONT, ROOM));
    placeholder->SetText(context.Text("sendLogDialogDefault"));
    inputField->SetText("");
    placeholder->SetActive(true);
    statusLine->SetText("");
    sendButton->SetText(QuestionDialogController::Upper(context.Text("sendButton")));
    closeButton->SetText(QuestionDialogController::Upper(context.Text("closeButton")));
    appended.reset();
    context.client.isDialogActive = true;
    FitLabels();
    popup->Open();
    layer.Focus(inputField.get());
}

void SendLogDialogController::Hide() {
    if (!popup->IsShown()) return;
    popup->Close([this] { context.client.isDialogActive = false; });
}

void SendLogDialogController::OnSendButtonClicked() {
    if (!popup->IsSettledOpen()) return;
    const std::string comment = Trimmed(inputField->Text());
    // The comment is the log's last line; pressing again while nothing went out adds it once.
    if (!comment.empty() && appended != comment) {
        gameLog.Append(comment);
        appended = comment;
    }
    UploadFile();
}

std::string SendLogDialogController::ProgressText(std::uint64_t sent, std::uint64_t total) {
    return "Progress: " + std::to_string(sent) + " of " + std::to_string(total) + " bytes transferred.";
}

void SendLogDialogController::UploadFile() {
    if (uploader && logFile) {
        if (uploading) return;  // one upload at a time
        std::ifstream in(*logFile, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (!in) {
            statusLine->SetText(MessageBoxController::Wrap(logFile->string() + ": cannot be read", UiLook::SMALL_FONT, ROOM));
            return;
        }
        uploading = true;
        sendButton->SetEnabled(false);
        statusLine->SetText(ProgressText(0, text.str().size()));
        const std::weak_ptr<int> alive = life;
        uploader(
            text.str(),
            [this, alive](std::uint64_t sent, std::uint64_t total) {
                if (alive.lock()) statusLine->SetText(ProgressText(sent, total));
            },
            [this, alive](bool ok, const std::string& error) {
                if (!alive.lock()) return;
                uploading = false;
                sendButton->SetEnabled(true);
                if (ok) {
                    appended.reset();
                    Hide();
                    return;
                }
                statusLine->SetText(MessageBoxController::Wrap(error, UiLook::SMALL_FONT, ROOM));
            });
        return;
    }
    // Nothing is sent: the web service the log would go to is not part of this build.
    Debug::Log("SendLogDialogController: no web service to send the game log to");
    const std::string text =
        logFile ? DialogContext::Fill(context.Text("sendLogNotBuilt"), logFile->string())
                : context.Text("sendLogNotBuiltNoFile");
    statusLine->SetText(MessageBoxController::Wrap(text, UiLook::SMALL_FONT, ROOM));
}

}  // namespace varnok
