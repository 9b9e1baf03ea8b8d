// A modal yes/no question of the menu (the table's questions belong to a table and its client).
#pragma once

#include <functional>
#include <string>

#include "dialogs/DialogPanel.h"

namespace varnok {

class ConfirmDialog : public DialogPanel {
public:
    static constexpr float WIDTH = 680.0f;
    static constexpr float HEIGHT = 300.0f;

    ConfirmDialog(UiLayer& layer, const char* name);

    // Texts as shown; the title in capitals.
    void Show(const std::string& title, const std::string& message, const std::string& yes, const std::string& no);
    void Hide();
    UiButton& YesButton() const { return *yesButton; }
    UiButton& NoButton() const { return *noButton; }
    TextElement& Message() const { return *message; }

    std::function<void()> onYes;
    std::function<void()> onNo;
    // Escape: closes with this when set, else answers no.
    std::function<void()> onCancel;

private:
    void Answer(const std::function<void()>& action);

    TextElement* message = nullptr;
    UiButton* yesButton = nullptr;
    UiButton* noButton = nullptr;
};

}  // namespace varnok
