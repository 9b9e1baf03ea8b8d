// The end-of-game dialog of Schieber: every seat's game figures, the team totals, and the buttons
// to close it or to play the round to its end.
#pragma once

#include <vector>

#include "dialogs/DialogContext.h"
#include "dialogs/DialogPanel.h"
#include "table/TableSceneParts.h"

namespace varnok {

class EndDialogController : public EndDialog, public DialogPanel {
public:
    static constexpr float WIDTH = 820.0f;
    static constexpr float HEIGHT = 470.0f;
    // Right of the score board, whose figures a person wants to see beside the result.
    static constexpr float CENTRE_X = 95.0f;
    static constexpr float CENTRE_Y = 60.0f;

    explicit EndDialogController(const DialogContext& context);

    void Show(int winner) override;
    void Hide() override;
    bool IsShowing() const override { return DialogPanel::IsShowing(); }
    bool HasLeftButton() const override { return leftButton && leftButton->IsShown(); }

    // Row 0 the headers, rows 1..4 seats 0..3: name, tricks, points, melds; then the teams.
    const std::vector<TextElement*>& Row(int row) const { return rows.at(row); }
    UiButton* LeftButton() const { return leftButton; }
    UiButton* RightButton() const { return rightButton; }
    void OnLeftButtonClicked();
    void OnRightButtonClicked();
    TableWidget* quitDialog = nullptr;

protected:
    EndDialogController(const DialogContext& context, Vec2 size, int rowCount, const std::vector<float>& columns,
                        const std::vector<float>& rooms, bool withButtons);
    void ShowHeader(const std::string& key, const std::string& name);

    DialogContext context;
    std::vector<std::vector<TextElement*>> rows;
    UiButton* leftButton = nullptr;
    UiButton* rightButton = nullptr;
};

}  // namespace varnok
