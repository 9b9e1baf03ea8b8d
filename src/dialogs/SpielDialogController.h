// The round dialog of Schieber: per team the round's tricks, trick points, melds and their sum.
#pragma once

#include <array>
#include <vector>

#include "dialogs/DialogContext.h"
#include "dialogs/DialogPanel.h"
#include "table/TableSceneParts.h"

namespace varnok {

// Not modal: a touch anywhere is the touch the table waits for.
class SpielDialogController : public SpielDialog, public DialogPanel {
public:
    static constexpr float WIDTH = 820.0f;
    static constexpr float HEIGHT = 250.0f;
    // Right of the score board, whose figures a person wants to see beside the result.
    static constexpr float CENTRE_X = 95.0f;
    static constexpr float CENTRE_Y = 80.0f;

    explicit SpielDialogController(const DialogContext& context);

    void Show() override;
    void Hide() override;
    bool IsShowing() const override { return DialogPanel::IsShowing(); }

    // Row 0 the column headers, rows 1 and 2 the teams: name, tricks, points, melds, total.
    const std::vector<TextElement*>& Row(int row) const { return rows.at(row); }
    TableWidget* quitDialog = nullptr;
    // The dim line at the foot that says a touch goes on.
    TextElement& Hint() const { return *hint; }

protected:
    SpielDialogController(const DialogContext& context, Vec2 size, int rowCount, const std::vector<float>& columns,
                          const std::vector<float>& rooms);

    DialogContext context;
    std::vector<std::vector<TextElement*>> rows;
    TextElement* hint = nullptr;
};

}  // namespace varnok
