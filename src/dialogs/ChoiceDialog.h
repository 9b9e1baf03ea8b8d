// A modal chooser: a header, one row of choice buttons and a close button (the local-network
// game-mode, player-count and seat choosers).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dialogs/DialogPanel.h"
#include "table/TableSceneParts.h"

namespace varnok {

class ChoiceDialog : public TableWidget, public DialogPanel {
public:
    static constexpr float HEIGHT = 270.0f;
    static constexpr float CHOICE_WIDTH = 220.0f;

    // One button per choice, in a row; the texts are set by SetTexts before Show.
    ChoiceDialog(UiLayer& layer, const char* name, int choices, float choiceWidth = CHOICE_WIDTH);

    void SetTexts(const std::string& header, const std::vector<std::string>& choices, const std::string& close);
    void Show() override;
    void Hide() override;
    UiButton& Choice(int index) const { return *choiceButtons.at(index); }
    UiButton& CloseButton() const { return *closeButton; }
    int Choices() const { return static_cast<int>(choiceButtons.size()); }

    // Called once the dialog has closed: the index of the button, or the close button (and
    // Escape). Hide() calls neither.
    std::function<void(int index)> onChoice;
    std::function<void()> onClose;
    // Told when the dialog opens (true) and when it has closed (false).
    std::function<void(bool open)> onOpenChanged;

private:
    void Answer(std::function<void()> action);

    std::vector<UiButton*> choiceButtons;
    UiButton* closeButton = nullptr;
};

}  // namespace varnok
