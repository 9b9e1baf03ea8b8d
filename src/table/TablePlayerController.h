// A seat on the table: the own hand fanned out at the bottom, other hands parked off screen.
#pragma once

#include <string_view>
#include <vector>

#include "scene/FrameLoop.h"
#include "rules/PlayerController.h"
#include "table/CardController.h"

namespace varnok {

class TablePlayerController : public PlayerController {
public:
    // `screenPosition` is the seat object's playerNumber (0 bottom, 1 right, 2 top, 3 left).
    // The host and loop must outlive the seat.
    TablePlayerController(int screenPosition, int type, GameContext* context, CardTableHost& host,
                          FrameLoop& loop);
    ~TablePlayerController() override { dealRoutine_.Cancel(); }

    // Fans out the hand at the bottom. With reorder false (the deal) the cards start one after
    // the other and the last one's arrival reports; with reorder true all start at once and
    // nothing reports. exceptCard keeps its slot but is not moved.
    void ShowCardstack(bool reorder, const Card* exceptCard);
    // The window changed shape: each own card resting in (or on its way to) its place of the old
    // fan goes to its place in the new one.
    void RefitFan(const TableGeometry& before);
    // Parks the hand face down beyond this seat's screen edge.
    void PlaceCardstack();
    void PlaceCardstack(int screenPosition);
    // Plays the hand's card of that name (it stays in the hand list). False when not held.
    bool Play(std::string_view cardName);
    void SetPlayableCards();
    void ResetPlayableCards();
    // Index in the hand; the hand's size when the card is not in it.
    int GetCardStackPosition(const Card& card) const;
    // Takes a played card back into the hand.
    void UndoCard(CardController& card);
    // The own card chosen leaves the fan before the hand lets it go (when the authority relays
    // it): the fan closes up without it at once, and again when the hand drops it nothing moves.
    void LetGo(const Card& card);
    // The card let go comes back to its place (the authority played another for the seat).
    void TakeBack(CardController& card);

    // A dealt hand is still fanning out.
    bool IsDealing() const { return dealRoutine_.IsPending(); }

    // The own hand closes up after a card has left it.
    void OnHandChanged() override;

private:
    int ScreenPosition() const { return host_.ScreenPositionOf(playerNumber); }
    static CardController* AsTableCard(Card* card);
    void LayOut(CardController& card, int i, int n, bool sendOnCardPlay);
    void DealFrom(std::size_t next);

    CardTableHost& host_;
    FrameLoop& loop_;
    Routine dealRoutine_;
    // The cards still to lay out and their places in the hand; a hand is laid out on every
    // card played, so these live in the seat rather than on the heap.
    struct Slot {
        CardController* card;
        int position;
    };
    InlineVector<Slot, CARD_COUNT> dealSlots_;
    int dealCount_ = 0;
    const Card* leaving_ = nullptr;  // let go, still in the hand until the relay
    bool dealReportOwed_ = false;
};

}  // namespace varnok
