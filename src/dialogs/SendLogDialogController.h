// The send-log dialog: the player adds a comment to the game log and asks for it to be sent.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dialogs/DialogContext.h"
#include "dialogs/DialogPanel.h"
#include "table/TableSceneParts.h"

namespace varnok {

class GameLog;
class UiTextField;

// The comment goes into the log as its last line and the log is uploaded to the web service,
// the status line counting the bytes sent; success closes the dialog, a failure shows its reason
// and leaves it open. Without an uploader (no web service) the status line says that nothing
// was sent and where the log lies. While it is open the table ignores touches (the client's
// isDialogActive).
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

    using Progress = std::function<void(std::uint64_t sent, std::uint64_t total)>;
    using Finished = std::function<void(bool ok, const std::string& error)>;
    // Sends the log's text; both callbacks are called on the frame loop's thread.
    using Uploader = std::function<void(std::string text, Progress progress, Finished finished)>;
    void SetUploader(Uploader upload) { uploader = std::move(upload); }
    bool Uploading() const { return uploading; }
    // "Progress: {0} of {1} bytes transferred."
    static std::string ProgressText(std::uint64_t sent, std::uint64_t total);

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
    Uploader uploader;
    bool uploading = false;
    // Answers for a dialog already gone are dropped.
    std::shared_ptr<int> life = std::make_shared<int>(0);
};

}  // namespace varnok
