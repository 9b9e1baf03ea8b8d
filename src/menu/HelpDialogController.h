// The menu's help: the rules and the controls in a scrolling list, closed by its button or Escape.
#pragma once

#include <functional>

#include "dialogs/DialogPanel.h"

namespace varnok {

class Localisation;
class UiScrollList;

class HelpDialogController : public DialogPanel {
public:
    static constexpr float WIDTH = 1040.0f;
    static constexpr float HEIGHT = 640.0f;

    HelpDialogController(UiLayer& layer, const Localisation& texts);
    ~HelpDialogController() override;

    // Header: the help button's text in capitals; content: "HelpText" broken into lines.
    void Show();
    void Hide();
    UiScrollList& Content() const { return *content; }
    UiButton& CloseButton() const { return *closeButton; }
    // Called when it has closed (the rating prompt would be asked here).
    std::function<void()> onHidden;

private:
    const Localisation& texts;
    std::unique_ptr<UiScrollList> content;
    UiButton* closeButton = nullptr;
};

}  // namespace varnok
