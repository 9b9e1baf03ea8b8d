// A modal message with a title and an OK button (the menu's message box; the window shows
// start-up problems with it).
#pragma once

#include <string>

#include "dialogs/DialogPanel.h"
#include "table/TableSceneParts.h"

namespace varnok {

class UiLayer;

class MessageBoxController : public TableWidget, public DialogPanel {
public:
    static constexpr float WIDTH = 760.0f;
    static constexpr float HEIGHT = 300.0f;

    // okText: the button's text in the current language.
    MessageBoxController(UiLayer& layer, std::string okText, const char* name = "MessageBox");

    // Lines broken at spaces (and long words between characters) to fit `room` pixels.
    static std::string Wrap(const std::string& text, int fontSize, float room);
    // Set before Show; the message is broken into lines that fit.
    void SetTitle(std::string title) { header->SetText(std::move(title)); }
    void SetMessage(std::string text);
    void Show() override;
    // OK and Escape close it when it is shown.
    void Hide() override;
    TextElement& Message() const { return *message; }
    UiButton& OkButton() const { return *okButton; }

private:
    TextElement* message = nullptr;
    UiButton* okButton = nullptr;
};

}  // namespace varnok
