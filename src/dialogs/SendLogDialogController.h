// The send-log dialog: the player adds a comment to the game log and asks for it to be sent.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "dialogs/DialogContext.h"
#include "dialogs/DialogPanel.h"
#include "table/TableSceneParts.h"

namespace varnok {

class GameLog;
class UiTextField;

// Sending needs the maker's web service, which this build does not have: the comment goes into
// the log as its last line, and the status line says that nothing was sent and where the log
// lies. The dialog then stays open, as after a failed upload. While it is open the table ignores
// touches (the client's isDialogActive).
class SendLogDialogController : public TableWidget, public DialogPanel {
public:
    static constexpr float WIDTH = 760.0f;
    static constexpr float HEIGHT = 460.0f;
    static constexpr std::size_t MAX_COMMENT = 200;

    // The log must outlive the dialog.
    SendLogDialogController(const DialogContext& context, GameLog& gameLog);
    ~SendLogDialogController() override;

    // The file the log is written to, named in the status line (none: the log is in memory).
    void SetLogFile(std::optional<std::filesystem::path> file) { logFile = std::move(file); }

    void Show() override;
    void Hide() override;
    void OnSendButtonClicked();
    void UploadFile();

    UiTextField& InputField() const { return *inputField; }
    UiButton& SendButton() const { return *sendButton; }
    UiButton& CloseButton() const { return *closeButton; }
    TextElement& StatusLine() const { return *statusLine; }
    TextElement& Placeholder() const { return *placeholder; }
    TextElement& Message() const { return *dialogMessage; }

private:
    DialogContext context;
    GameLog& gameLog;
    std::optional<std::filesystem::path> logFile;
    TextElement* dialogMessage = nullptr;
    TextElement* statusLine = nullptr;
    TextElement* placeholder = nullptr;
    std::unique_ptr<UiTextField> inputField;
    UiButton* sendButton = nullptr;
    UiButton* closeButton = nullptr;
    // The comment last put into the log while the dialog was open: sending again adds it once.
    std::optional<std::string> appended;
};

}  // namespace varnok
