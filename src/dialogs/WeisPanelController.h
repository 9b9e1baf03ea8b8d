// The meld panel in the window: the meld's cards fanned beside the carpet, under a line that
// names the seat, the meld and its points.
#pragma once

#include "dialogs/DialogContext.h"
#include "scene/SceneMath.h"
#include "table/TableSceneParts.h"

namespace varnok {

class TableWeisPanel;
class TextElement;

class WeisPanelController : public WeisPanel {
public:
    // Right of the carpet, clear of the trick, the prompt to touch and the own hand (world units).
    static constexpr Vec3 CARDS_CENTRE{6.95f, 0.95f, 0.0f};
    static constexpr float HEADER_ABOVE = 1.85f;  // the header's middle above the fan's centre
    static constexpr float HEADER_ROOM = 270.0f;  // canvas pixels

    // The cards move through the table's own panel; the context and panel must outlive this.
    WeisPanelController(const DialogContext& context, TableWeisPanel& cards);

    void ShowWeisCards(const std::vector<Card*>& cards, int playerNumber, int quantity, int points,
                       int weisType) override;
    void RemoveWeisCards(const std::vector<Card*>& cards) override;

    TextElement& Header() const { return *header; }
    float HeaderRoom() const { return HEADER_ROOM; }
    bool IsShown() const;
    // The header's text for a meld: "weisDialogHeader" and the meld type, filled in.
    std::string HeaderText(int playerNumber, int quantity, int points, int weisType) const;

    TableWidget* quitDialog = nullptr;

private:
    DialogContext context;
    TableWeisPanel& cards;
    TextElement* header = nullptr;
};

}  // namespace varnok
