// The meld panel: a seat's meld cards fanned out in the middle of the table, then sent back.
#pragma once

#include <bitset>
#include <vector>

#include "scene/SceneMath.h"
#include "rules/Types.h"
#include "table/TableSceneParts.h"

namespace varnok {

class Card;
class CardController;
class Scene;

class TableWeisPanel : public WeisPanel {
public:
    // The scene must outlive the panel; the meld cards are drawn on a layer of their own.
    explicit TableWeisPanel(Scene& scene);

    // Card i of n (1..n) turns to a*(n-1)/2 - a*(i-1) degrees, a = 90/n in whole degrees, and
    // moves to the panel's centre; the last one's arrival reports.
    void ShowWeisCards(const std::vector<Card*>& cards, int playerNumber, int quantity, int points,
                       int weisType) override;
    // Every card goes back to where it was shown from, face up or down as it was; the last
    // one's arrival reports.
    void RemoveWeisCards(const std::vector<Card*>& cards) override;

    bool IsShown() const { return shown_; }
    // The seat whose meld is shown, -1 when hidden.
    int ShownSeat() const { return shown_ ? seat_ : -1; }
    // Sorting layer of the meld cards.
    int Layer() const { return layer_; }

    Vec3 centre{0.0f, 0.0f, 0.0f};

private:
    static CardController* AsTableCard(Card* card);

    int layer_;
    bool shown_ = false;
    int seat_ = -1;
    std::bitset<CARD_COUNT> onPanel_;
    std::bitset<CARD_COUNT> wasFaceUp_;
};

}  // namespace varnok
