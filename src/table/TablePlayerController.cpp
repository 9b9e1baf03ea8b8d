// A seat on the table: the own hand fanned out at the bottom, other hands parked off screen.
#include "table/TablePlayerController.h"

#include <cmath>

#include "platform/Debug.h"
#include "scene/SceneObject.h"

namespace varnok {

TablePlayerController::TablePlayerController(int screenPosition, int type, GameContext* context,
                                             CardTableHost& host, FrameLoop& loop)
    : PlayerController(screenPosition, type, context), host_(host), loop_(loop) {}

CardController* TablePlayerController::AsTableCard(Card* card) {
    auto* tableCard = CardController::FromCard(card);
    if (!tableCard && card) Debug::LogError("TablePlayerController: " + card->name() + " has no picture");
    return tableCard;
}

void TablePlayerController::LayOut(CardController& card, int i, int n, bool send) {
    const CardPlace slot = TableLayout::HandSlot(host_.Geometry(), host_.DragAndDrop(), i, n);
    SceneObject& object = card.Object();
    object.SetSortingOrder(slot.sortingOrder);
    const Vec3 at = object.Position();
    object.SetPosition({at.x, at.y, slot.z});
    card.stackPosition = i;
    card.SetFaceUp(true);
    card.RotateToBottomCenter(*slot.turn);
    card.MoveTo(slot, send, false);
}

void TablePlayerController::ShowCardstack(bool reorder, const Card* exceptCard) {
    // A new layout replaces a deal still under way; the deal's report moves to it.
    bool owed = false;
    if (dealRoutine_.IsPending()) {
        dealRoutine_.Cancel();
        owed = dealReportOwed_;
    }
    dealReportOwed_ = false;
    if (!reorder) leaving_ = nullptr;  // a new deal
    const bool away = leaving_ && HasCard(leaving_->id);
    const int n = static_cast<int>(cardStack.size()) - (away ? 1 : 0);
    if (n == 0) return;
    InlineVector<Slot, CARD_COUNT> slots;
    int position = 0;
    for (Card* held : cardStack) {
        if (away && held == leaving_) continue;
        if (held != exceptCard)
            if (CardController* card = AsTableCard(held)) slots.push_back({card, position});
        ++position;
    }
    if (slots.empty()) return;
    const bool report = !reorder || owed;
    if (reorder) {
        for (std::size_t k = 0; k < slots.size(); ++k)
            LayOut(*slots[k].card, slots[k].position, n, report && k + 1 == slots.size());
        return;
    }
    dealSlots_ = slots;
    dealCount_ = n;
    dealReportOwed_ = true;
    DealFrom(0);
}

void TablePlayerController::RefitFan(const TableGeometry& before) {
    constexpr float SLACK = 1e-3f;
    const int n = static_cast<int>(cardStack.size());
    for (int i = 0; i < n; ++i) {
        CardController* card = AsTableCard(cardStack[i]);
        // A held, played or melded card is somewhere else than in the fan.
        if (!card || card->isDragging || card->isPlaying) continue;
        const CardPlace old = TableLayout::HandSlot(before, host_.DragAndDrop(), i, n);
        const Vec3 t = card->targetPosition;
        if (std::abs(t.x - card->xRotationDiff - old.x) > SLACK || std::abs(t.y - card->yRotationDiff - old.y) > SLACK)
            continue;
        LayOut(*card, i, n, card->sendOnCardPlay);
    }
}

void TablePlayerController::DealFrom(std::size_t next) {
    const std::size_t last = dealSlots_.size() - 1;
    LayOut(*dealSlots_[next].card, dealSlots_[next].position, dealCount_, next == last);
    if (next == last) {
        dealReportOwed_ = false;
        return;
    }
    dealRoutine_ = loop_.Delay(TableLayout::DealPause(loop_.GetDurations()),
                               [this, next] { DealFrom(next + 1); });
}

void TablePlayerController::PlaceCardstack() { PlaceCardstack(ScreenPosition()); }

void TablePlayerController::PlaceCardstack(int screenPosition) {
    const auto park = TableLayout::ParkPlace(host_.Geometry(), screenPosition);
    int order = TableLayout::PARKED_ORDER_BASE;
    for (Card* c : cardStack) {
        CardController* card = AsTableCard(c);
        if (!card) continue;
        card->Object().SetSortingOrder(order++);
        card->Reset();
        if (park) card->MoveTo(park->x, park->y, park->z, false, true);
    }
}

bool TablePlayerController::Play(std::string_view cardName) {
    for (Card* c : cardStack) {
        if (c->name() != cardName) continue;
        CardController* card = AsTableCard(c);
        return card && card->Play();
    }
    return false;
}

void TablePlayerController::SetPlayableCards() {
    for (Card* c : cardStack)
        if (CardController* card = AsTableCard(c)) card->SetPlayableColor(IsCardPlayable(card->id));
}

void TablePlayerController::ResetPlayableCards() {
    for (Card* c : cardStack)
        if (c != leaving_)
            if (CardController* card = AsTableCard(c)) card->ResetPlayableColor();
}

int TablePlayerController::GetCardStackPosition(const Card& card) const {
    for (int i = 0; i < static_cast<int>(cardStack.size()); ++i)
        if (cardStack[i] == &card) return i;
    return static_cast<int>(cardStack.size());
}

void TablePlayerController::UndoCard(CardController& card) {
    if (leaving_ == &card) leaving_ = nullptr;
    if (!HasCard(card.id)) AddCardToStack(&card);
    card.isPlaying = false;
    const int screenPosition = ScreenPosition();
    if (screenPosition == 0) {
        ShowCardstack(true, &card);
        const int n = static_cast<int>(cardStack.size());
        LayOut(card, IndexOf(card.id), n, false);
        card.ResetPlayableColor();
        return;
    }
    if (const auto park = TableLayout::ParkPlace(host_.Geometry(), screenPosition))
        card.MoveTo(park->x, park->y, park->z, false, false);
}

void TablePlayerController::LetGo(const Card& card) {
    leaving_ = &card;
    if (ScreenPosition() != 0) return;
    ShowCardstack(true, nullptr);
    ResetPlayableCards();
}

void TablePlayerController::TakeBack(CardController& card) { UndoCard(card); }

void TablePlayerController::OnHandChanged() {
    // Hidden hands stay on their pile; only the own fan closes up.
    if (ScreenPosition() != 0) return;
    if (leaving_ && !HasCard(leaving_->id)) {
        // The card let go has left the hand's record too; the fan closed up when it left.
        leaving_ = nullptr;
        return;
    }
    ShowCardstack(true, nullptr);
    ResetPlayableCards();
}

}  // namespace varnok
