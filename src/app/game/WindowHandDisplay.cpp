// The table's card display as the window shows it: trick cards leave the table above the score
// board instead of sliding under it.
#include "app/game/WindowHandDisplay.h"

#include "scene/SceneObject.h"
#include "table/CardController.h"
#include "table/TableCardDisplay.h"

namespace varnok {

void WindowHandDisplay::ShowCardstack(PlayerController& seat, bool reorder, Card* exceptCard) {
    cards.ShowCardstack(seat, reorder, exceptCard);
}

void WindowHandDisplay::LetGo(PlayerController& seat, Card& card) { cards.LetGo(seat, card); }

void WindowHandDisplay::TakeBack(PlayerController& seat, Card& card) { cards.TakeBack(seat, card); }

void WindowHandDisplay::PlaceCardstack(PlayerController& seat, int screenPosition) {
    cards.PlaceCardstack(seat, screenPosition);
}

void WindowHandDisplay::MoveToTable(Card& card, int screenPosition, int orderInStich) {
    cards.MoveToTable(card, screenPosition, orderInStich);
}

void WindowHandDisplay::MoveCardTo(Card& card, Vec3 target, bool sendOnCardPlay) {
    if (CardController* table = CardController::FromCard(&card))
        table->Object().SetSortingOrder(LEAVING_ORDER + table->Object().SortingOrder() % 10);
    cards.MoveCardTo(card, target, sendOnCardPlay);
}

void WindowHandDisplay::SetPlayableCards(PlayerController& seat) { cards.SetPlayableCards(seat); }

Vec3 WindowHandDisplay::CarpetCenter() const { return cards.CarpetCenter(); }

float WindowHandDisplay::CardHeight() const { return cards.CardHeight(); }

}  // namespace varnok
