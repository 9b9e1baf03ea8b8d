// Connects the table's cards and seats to the client controller: its hand display and card host.
#include "table/TableCardDisplay.h"

#include <algorithm>

#include "platform/Debug.h"
#include "scene/FrameLoop.h"
#include "scene/SceneObject.h"
#include "platform/Preferences.h"
#include "scene/Scene.h"
#include "rules/Spiel.h"
#include "scoring/ScoreBoardModel.h"

namespace varnok {

TableCardDisplay::TableCardDisplay(Scene& scene, FrameLoop& loop, const Preferences& preferences,
                                   TableGeometry geometry)
    : scene_(scene), loop_(loop), preferences_(preferences), geometry_(geometry), pointer_(scene) {}

CardDesk::CardFactory TableCardDisplay::CardFactory(int cardType) {
    return CardController::Factory(scene_, loop_, preferences_, *this, cardType);
}

GameController::SeatFactory TableCardDisplay::SeatFactory() {
    return [this](int seat, int type) -> std::unique_ptr<PlayerController> {
        return std::make_unique<TablePlayerController>(seat, type, client_, *this, loop_);
    };
}

CardController* TableCardDisplay::AsTableCard(Card& card) {
    auto* tableCard = CardController::FromCard(&card);
    if (!tableCard) Debug::LogError("TableCardDisplay: " + card.name() + " is not a table card");
    return tableCard;
}

TablePlayerController* TableCardDisplay::AsTableSeat(PlayerController& seat) {
    auto* tableSeat = dynamic_cast<TablePlayerController*>(&seat);
    if (!tableSeat)
        Debug::LogError("TableCardDisplay: seat " + std::to_string(seat.playerNumber) +
                        " is not a table seat");
    return tableSeat;
}

const TableGeometry& TableCardDisplay::Geometry() const {
    const SceneCamera& camera = scene_.Camera();
    geometry_.screenWidth = camera.VisibleWidth();
    geometry_.screenHeight = camera.VisibleHeight();
    geometry_.viewCenter = camera.Center();
    geometry_.upright = camera.DesignHeight() > camera.DesignWidth();
    return geometry_;
}

bool TableCardDisplay::IsOffScreen(const CardController& card) const {
    // A thousandth of a unit: a parked card's edge lies on the screen's edge up to rounding.
    constexpr float SLACK = 1e-3f;
    const SceneObject& object = card.Object();
    const Rect r = object.LocalPictureRect();
    float xMin = 1e30f, xMax = -1e30f, yMin = 1e30f, yMax = -1e30f;
    for (Vec2 corner : {Vec2{r.xMin, r.yMin}, Vec2{r.xMax, r.yMin}, Vec2{r.xMin, r.yMax}, Vec2{r.xMax, r.yMax}}) {
        const Vec3 p = object.TransformPoint({corner.x, corner.y, 0.0f});
        xMin = std::min(xMin, p.x);
        xMax = std::max(xMax, p.x);
        yMin = std::min(yMin, p.y);
        yMax = std::max(yMax, p.y);
    }
    const TableGeometry& g = Geometry();
    return xMax <= g.Left() + SLACK || xMin >= g.Right() - SLACK || yMax <= g.Bottom() + SLACK ||
           yMin >= g.Top() - SLACK;
}

bool TableCardDisplay::IsMoving(const CardController& card) const {
    return card.isMoving || loop_.GetTweens().IsTweening(card.Object());
}

void TableCardDisplay::Refit(const TableGeometry& before) {
    if (!client_) return;
    for (int seat = 0; seat < 4; ++seat) {
        if (ScreenPositionOf(seat) != 0) continue;
        if (TablePlayerController* s = AsTableSeat(client_->Seat(seat))) s->RefitFan(before);
    }
    constexpr float SLACK = 1e-3f;
    const TableGeometry now = Geometry();
    for (int id = 0; id < CARD_COUNT; ++id) {
        CardController* card = CardController::FromCard(client_->Desk().GetCard(static_cast<CardId>(id)));
        if (!card || card->isDragging) continue;
        // The picture's box where the card is going.
        const SceneObject& object = card->Object();
        const Rect r = object.LocalPictureRect();
        const Vec3 at = object.Position();
        const Vec3 t = card->targetPosition;
        float xMin = 1e30f, xMax = -1e30f, yMin = 1e30f, yMax = -1e30f;
        for (Vec2 corner : {Vec2{r.xMin, r.yMin}, Vec2{r.xMax, r.yMin}, Vec2{r.xMin, r.yMax}, Vec2{r.xMax, r.yMax}}) {
            const Vec3 p = object.TransformPoint({corner.x, corner.y, 0.0f});
            xMin = std::min(xMin, p.x - at.x + t.x);
            xMax = std::max(xMax, p.x - at.x + t.x);
            yMin = std::min(yMin, p.y - at.y + t.y);
            yMax = std::max(yMax, p.y - at.y + t.y);
        }
        Vec2 shift{};
        if (xMax <= before.Left() + SLACK) shift.x = now.Left() - before.Left();
        else if (xMin >= before.Right() - SLACK) shift.x = now.Right() - before.Right();
        if (yMax <= before.Bottom() + SLACK) shift.y = now.Bottom() - before.Bottom();
        else if (yMin >= before.Top() - SLACK) shift.y = now.Top() - before.Top();
        if (shift.x == 0.0f && shift.y == 0.0f) continue;
        const bool moving = IsMoving(*card);
        card->MoveTo(t.x + shift.x - card->xRotationDiff, t.y + shift.y - card->yRotationDiff, t.z,
                     card->sendOnCardPlay, !moving);
    }
}

// ---- HandDisplay ---------------------------------------------------------------------------

void TableCardDisplay::ShowCardstack(PlayerController& seat, bool reorder, Card* exceptCard) {
    if (TablePlayerController* s = AsTableSeat(seat)) s->ShowCardstack(reorder, exceptCard);
}

void TableCardDisplay::LetGo(PlayerController& seat, Card& card) {
    if (TablePlayerController* s = AsTableSeat(seat)) s->LetGo(card);
}

void TableCardDisplay::TakeBack(PlayerController& seat, Card& card) {
    TablePlayerController* s = AsTableSeat(seat);
    CardController* c = AsTableCard(card);
    if (s && c) s->TakeBack(*c);
}

void TableCardDisplay::PlaceCardstack(PlayerController& seat, int screenPosition) {
    if (TablePlayerController* s = AsTableSeat(seat)) s->PlaceCardstack(screenPosition);
}

void TableCardDisplay::MoveToTable(Card& card, int screenPosition, int orderInStich) {
    if (CardController* c = AsTableCard(card)) c->MoveToStich(screenPosition, orderInStich);
}

void TableCardDisplay::MoveCardTo(Card& card, Vec3 target, bool sendOnCardPlay) {
    if (CardController* c = AsTableCard(card)) c->MoveTo(target.x, target.y, target.z, sendOnCardPlay, false);
}

void TableCardDisplay::SetPlayableCards(PlayerController& seat) {
    if (TablePlayerController* s = AsTableSeat(seat)) s->SetPlayableCards();
}

// ---- CardTableHost -------------------------------------------------------------------------

State TableCardDisplay::CurrentState() const {
    return client_ ? client_->CurrentState() : State::Idle;
}

bool TableCardDisplay::IsDialogActive() const { return client_ && client_->isDialogActive; }

bool TableCardDisplay::DragAndDrop() const {
    return client_ ? client_->dragAndDrop : preferences_.Get(Keys::DRAG_AND_DROP);
}

GameContext& TableCardDisplay::Context() {
    if (client_) return *client_;
    return noRound_;
}

int TableCardDisplay::ScreenPositionOf(int playerNumber) const {
    return client_ ? client_->GetRelativePlayer(playerNumber) : playerNumber;
}

void TableCardDisplay::OnCardPlay(CardController& card) {
    if (client_) client_->OnCardPlay(card);
}

bool TableCardDisplay::OnHumanCardChosen(CardController& card) {
    return client_ && client_->PlayOwnCard(card);
}

void TableCardDisplay::PauseHint() {
    if (client_ && client_->GetLinks().hintTimer) client_->GetLinks().hintTimer->Pause();
}

void TableCardDisplay::ShowStichPoints() {
    if (!client_) return;
    const Spiel* spiel = client_->ScoreBoard().CurrentSpiel();
    const Stich* stich = spiel ? spiel->CurrentStich() : nullptr;
    if (stich && client_->GetLinks().carpet) client_->GetLinks().carpet->ShowStichPointsCounter(stich->points);
    client_->ShowTrumpfCounter();
}

}  // namespace varnok
