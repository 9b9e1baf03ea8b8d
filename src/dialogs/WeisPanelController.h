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
    // Where a meld lies when no seat is known: right of the carpet (world units).
    static constexpr Vec3 CARDS_CENTRE{6.95f, 0.95f, 0.0f};
    static constexpr float HEADER_GAP = 0.3f;     // the header's middle above the fan's top
    static constexpr float HEADER_ROOM = 270.0f;  // canvas pixels
    static constexpr float EDGE_GAP = 0.15f;      // between a fan and the table's edge
    static constexpr float OWN_HAND_ABOVE = 1.0f; // the own meld's foot above the table's bottom

    // What the fan of a meld must keep clear of (world units): the table's area, the carpet,
    // the score board and the trick in the carpet's middle.
    struct Room {
        Rect table{-8.9f, -5.0f, 8.9f, 5.0f};
        Rect carpet{-5.0f, -1.0f, 5.0f, 5.0f};
        Rect board{-8.9f, 1.0f, -4.5f, 5.0f};
        Rect trick{-1.6f, 0.2f, 1.6f, 4.1f};
        float cardWidth = 1.44f;
        float cardHeight = 2.24f;
        // An upright table has no room beside the carpet: the side seats meld where the top
        // seat does, above the carpet beside the board (the header names the seat).
        bool upright = false;
    };
    // The rectangle n meld cards take, fanned as the table's panel fans them, around the middle
    // of their bottom edges at the origin.
    static Rect FanBox(int n, float cardWidth, float cardHeight);
    // The middle of the fan's cards (what the panel's centre means) for a meld of n cards of
    // the seat at screen position r: in front of that seat, inside the table's area.
    static Vec3 CentreFor(const Room& room, int screenPosition, int n);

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
    Room room;

private:
    DialogContext context;
    TableWeisPanel& cards;
    TextElement* header = nullptr;
};

}  // namespace varnok
