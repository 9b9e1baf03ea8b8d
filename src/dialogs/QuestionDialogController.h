// A modal question with a title, a message and two buttons: the new-game and the quit dialogs.
#pragma once

#include <functional>
#include <string>

#include "dialogs/DialogContext.h"
#include "dialogs/DialogPanel.h"
#include "table/TableSceneParts.h"

namespace varnok {

// While it is open the table ignores touches (the client's isDialogActive).
class QuestionDialogController : public TableWidget, public NewGameDialog, public DialogPanel {
public:
    static constexpr float WIDTH = 640.0f;
    static constexpr float HEIGHT = 280.0f;

    // Title and message are text keys; the title is shown in capitals.
    QuestionDialogController(const DialogContext& context, const char* name, const char* titleKey,
                             const char* messageKey);

    void Show() override;
    void Hide() override;
    UiButton& LeftButton() const { return *leftButton; }
    UiButton& RightButton() const { return *rightButton; }
    TextElement& Message() const { return *message; }

    // Escape answers as the right button does.
    std::function<void()> onLeft;
    std::function<void()> onRight;
    // The right button ("no") has the focus when the dialog opens, so Enter alone keeps the game.
    bool focusRightFirst = false;
    // At the press itself, before the dialog has closed and the answer's action runs.
    std::function<void()> onAnswer;

    // Capitals of a UTF-8 text, umlauts and accents included.
    static std::string Upper(const std::string& utf8);

private:
    void Answer(const std::function<void()>& action);

    DialogContext context;
    std::string titleKey;
    std::string messageKey;
    TextElement* message = nullptr;
    UiButton* leftButton = nullptr;
    UiButton* rightButton = nullptr;
};

}  // namespace varnok
