// The table's card display as the window shows it: trick cards leave the table above the score
// board instead of sliding under it.
#pragma once

#include "table/TableSceneParts.h"

namespace varnok {

class TableCardDisplay;

class WindowHandDisplay : public HandDisplay {
public:
    // Above the score board and its labels, below the window's dialogs.
    static constexpr int LEAVING_ORDER = 200;

    explicit WindowHandDisplay(TableCardDisplay& cards) : cards(cards) {}

    void ShowCardstack(PlayerController& seat, bool reorder, Card* exceptCard) override;
    void LetGo(PlayerController& seat, Card& card) override;
    void TakeBack(PlayerController& seat, Card& card) override;
    void PlaceCardstack(PlayerController& seat, int screenPosition) override;
    void MoveToTable(Card& card, int screenPosition, int orderInStich) override;
    // Clearing a trick: the card is lifted above the board for its way off the table.
    void MoveCardTo(Card& card, Vec3 target, bool sendOnCardPlay) override;
    void SetPlayableCards(PlayerController& seat) override;
    Vec3 CarpetCenter() const override;
    float CardHeight() const override;

private:
    TableCardDisplay& cards;
};

}  // namespace varnok
