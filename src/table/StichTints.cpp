// The trick's marks on the table, from the winner the rules recorded.
#include "table/StichTints.h"

#include "rules/GameContext.h"
#include "rules/Stich.h"
#include "scene/SceneObject.h"
#include "table/CardController.h"

namespace varnok {

namespace {

void Mark(const InlineVector<Card*, 4>& cards, int winnerPosition, GameContext& context) {
    const bool complete = cards.size() == 4;
    const bool showLosers = complete || context.ShowWinnerCardSetting();
    const bool showBock = cards.size() <= 3 && context.ShowBockCardTickSetting();
    for (int i = 0; i < static_cast<int>(cards.size()); ++i) {
        Card* card = cards[i];
        card->SetNormalTint();
        if (showLosers && i != winnerPosition) card->SetLosingTint();
        if (showBock && context.IsBockCard(*card)) card->SetBockMark(true);
        if (complete && i == winnerPosition)
            if (CardController* table = CardController::FromCard(card))
                table->Object().SetSortingOrder(StichTints::WINNER_ORDER);
    }
}

}  // namespace

void StichTints::Show(const Stich& stich, GameContext& context) {
    Mark(stich.cards, (stich.winnerPlayer - stich.vorhandPlayer + 8) % 4, context);
}

void StichTints::ShowWith(const Stich& stich, Card& card, int seat, GameContext& context) {
    InlineVector<Card*, 4> cards = stich.cards;
    if (cards.size() == cards.capacity()) return;
    cards.push_back(&card);
    const int vorhand = stich.cards.empty() ? seat : stich.vorhandPlayer;
    Mark(cards, (stich.WinnerPlayerWith(card.id, seat) - vorhand + 8) % 4, context);
}

}  // namespace varnok
