// The trick's marks on the table, from the winner the rules recorded.
#include "table/StichTints.h"

#include "rules/GameContext.h"
#include "rules/Stich.h"
#include "scene/SceneObject.h"
#include "table/CardController.h"

namespace varnok {

void StichTints::Show(const Stich& stich, GameContext& context) {
    const bool showLosers = stich.IsComplete() || context.ShowWinnerCardSetting();
    const bool showBock = stich.cards.size() <= 3 && context.ShowBockCardTickSetting();
    const int winnerPosition = (stich.winnerPlayer - stich.vorhandPlayer + 8) % 4;
    for (int i = 0; i < static_cast<int>(stich.cards.size()); ++i) {
        Card* card = stich.cards[i];
        card->SetNormalTint();
        if (showLosers && i != winnerPosition) card->SetLosingTint();
        if (showBock && context.IsBockCard(*card)) card->SetBockMark(true);
        if (stich.IsComplete() && i == winnerPosition)
            if (CardController* table = CardController::FromCard(card))
                table->Object().SetSortingOrder(WINNER_ORDER);
    }
}

}  // namespace varnok
