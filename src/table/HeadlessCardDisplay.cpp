// Cards as plain scene objects that move under the frame loop's clock, and the meld panel.
#include "table/HeadlessCardDisplay.h"

#include <algorithm>
#include <cmath>

#include "platform/FrameLoop.h"
#include "platform/Preferences.h"
#include "platform/Scene.h"
#include "rules/Card.h"
#include "rules/PlayerController.h"

namespace varnok {

namespace {
// Keeps one scene object per card id and turns the table's calls into positions, turns, sorting
// orders and timed moves. Most layout methods set a card's turn first, let CentreFor convert a
// bottom-edge anchor into a centre, and hand that to Move, which runs a linear tween on the loop.
// Where a call is to report, one card carries the flag and onCardPlay fires when its tween
// completes. ShowWeisCards stores each card's place in saved and RemoveWeisCards sends it back
// there, so the two belong together.
constexpr float PI = 3.14159265358979f;
// Takes effect only at a CardSpeed above 200, where 4 / speed falls below it.
constexpr float MIN_MOVE_SECONDS = 0.02f;
constexpr float DEAL_PAUSE_SECONDS = 0.05f;
}  // namespace

// The carpet touches the upper screen edge: at a height of 10 its centre lies at y = 5 - 3 = 2.
// Only pointers to the created objects are kept, so the scene must hold them as long as this
// display is used.
HeadlessCardDisplay::HeadlessCardDisplay(Scene& scene, FrameLoop& loop,
                                         const Preferences& preferences, float screenWidth,
                                         float screenHeight, bool dragAndDrop)
    : scene(scene),
      loop(loop),
      preferences(preferences),
      screenWidth(screenWidth),
      screenHeight(screenHeight),
      dragAndDrop(dragAndDrop),
      carpetCenter{0.0f, screenHeight / 2 - CARPET_HEIGHT / 2, 0.0f} {
    SceneObject& carpet = scene.Create("Carpet");
    carpet.SetPicture("carpet", 0);
    carpet.SetPictureSize({CARPET_WIDTH, CARPET_HEIGHT});
    carpet.SetPosition(carpetCenter);
    carpet.SetPointerTarget(false);
    // The id is both the picture index and the index into objects, which is how the other methods
    // find a card's object.
    for (int id = 0; id < CARD_COUNT; ++id) {
        SceneObject& object = scene.Create(CardName(static_cast<CardId>(id)));
        object.SetPicture("carddesk_0", id);
        object.SetPictureSize({CARD_WIDTH, CARD_HEIGHT});
        object.SetPosition({Left() - CARD_WIDTH / 2, 0.0f, 0.0f});
        objects[id] = &object;
    }
}

// Touching the border counts as outside. At a height of 10 a card parked below the screen has y =
// -5.75, and -5.75 + 0.75 equals Bottom.
bool HeadlessCardDisplay::IsOffScreen(CardId id) const {
    const Vec3 p = objects[id]->Position();
    const float reach = CARD_HEIGHT / 2;  // half the longer side covers every turn
    return p.x + reach <= Left() || p.x - reach >= Right() || p.y + reach <= Bottom() ||
           p.y - reach >= Top();
}

bool HeadlessCardDisplay::IsMoving(CardId id) const {
    return loop.GetTweens().IsTweening(*objects[id]);
}

// Upright, the centre equals the target. At -90 degrees the result is (x + 0.75, y - 0.75). The
// object's current turn is read, so SetLocalTurn has to come before this call.
Vec3 HeadlessCardDisplay::CentreFor(const SceneObject& object, Vec3 target) const {
    const float turn = object.LocalTurn() * PI / 180.0f;
    const float h = CARD_HEIGHT / 2;
    // Bottom-centre anchor at (x, y - H/2); the centre lies H/2 up the card's own y axis.
    return {target.x - h * std::sin(turn), target.y - h + h * std::cos(turn), target.z};
}

void HeadlessCardDisplay::Jump(Card& card, Vec3 centre) {
    loop.GetTweens().Kill(*objects[card.id], false);
    objects[card.id]->SetPosition(centre);
}

void HeadlessCardDisplay::Move(Card& card, Vec3 centre, bool sendOnCardPlay) {
    SceneObject& object = *objects[card.id];
    // Every move takes 4 / speed seconds, so the cards of a trick leave together and the one
    // that reports arrives with the others.
    const float speed = std::max(preferences.GetFloat("CardSpeed", 10.0f), 0.1f);
    // The default speed of 10 gives 0.4 seconds; the floor of 0.1 avoids a division by zero and
    // caps a move at 40 seconds.
    const float seconds = std::max(4.0f / speed, MIN_MOVE_SECONDS);
    // A new move replaces one under way (a re-laid hand); only moves that report are kept whole.
    loop.GetTweens().Kill(object, false);
    Tween move = loop.GetTweens().Move(object, centre, seconds, Ease::Linear);
    if (!sendOnCardPlay) return;
    // Two pointers: small enough for the callback to live without an allocation.
    move.OnComplete([this, moved = &card] {
        // The handler is looked up when the move ends, so it may be assigned after the start. The
        // card is held by address and must still exist then.
        if (onCardPlay) onCardPlay(*moved);
    });
}

// Fans the hand out below the carpet. A deal reports once, through the last card; a reorder, an
// empty hand or a deal whose last card is exceptCard reports nothing.
void HeadlessCardDisplay::ShowCardstack(PlayerController& seat, bool reorder, Card* exceptCard) {
    const int n = static_cast<int>(seat.cardStack.size());
    if (n == 0) return;
    float y0 = -CARPET_HEIGHT / 2;
    if (CARD_HEIGHT / 2 > CARPET_HEIGHT / 2) y0 = CARD_HEIGHT / 2;
    const float dx = dragAndDrop ? screenWidth / 16 : screenWidth / 10;
    const float a = dragAndDrop ? 15.0f : 0.0f;
    // Negative while the screen is lower than 12, which lifts the middle of the fan: at a height
    // of 10 it is -0.05 per step.
    const float dy = dragAndDrop ? (screenHeight / 2 - CARPET_HEIGHT) / 20 : 0.0f;
    const std::vector<Card*> hand = seat.cardStack;
    for (int i = 0; i < n; ++i) {
        Card* card = hand[i];
        if (card == exceptCard) continue;
        // Nine cards with drag and drop turn from 60 degrees at the left over 0 in the middle to
        // -60 at the right.
        const float r = a * ((n - 1 - i) - (n - 1) / 2.0f);
        // Steps from the nearer end of the hand, so both halves get the same height: for nine
        // cards 0 at the ends and 4 in the middle, where y becomes -3 + 0.2.
        const int d = r >= 0 ? i : n - 1 - i;
        const float x = dx * (n - 1) / 2.0f - dx * (n - 1 - i);
        const float y = y0 - dy * d;
        SceneObject& object = *objects[card->id];
        object.SetSortingOrder(i + 5);
        Vec3 at = object.Position();
        // The depth is set at once and equals the target's, so it stays constant while the card
        // travels.
        object.SetPosition({at.x, at.y, static_cast<float>(n - i)});
        object.SetLocalTurn(r);
        const bool send = !reorder && i == n - 1;
        const Vec3 centre = CentreFor(object, {x, y, static_cast<float>(n - i)});
        if (reorder) {
            Move(*card, centre, false);
        } else {
            // The hand fans out card by card.
            loop.Delay(DEAL_PAUSE_SECONDS * i, [this, card, centre, send] { Move(*card, centre, send); });
        }
    }
}

// Parks a seat's cards just beyond its screen edge, without a move or a report. The tint is reset
// too, since SetPlayableCards may have dimmed them.
void HeadlessCardDisplay::PlaceCardstack(PlayerController& seat, int screenPosition) {
    Vec3 park = carpetCenter;
    switch (screenPosition) {
        case 0: park = {carpetCenter.x, Bottom() - CARD_HEIGHT / 2, carpetCenter.z}; break;
        case 1: park = {Right() + CARD_HEIGHT / 2, carpetCenter.y, carpetCenter.z}; break;
        case 2: park = {carpetCenter.x, Top() + CARD_HEIGHT / 2, carpetCenter.z}; break;
        case 3: park = {Left() - CARD_HEIGHT / 2, carpetCenter.y, carpetCenter.z}; break;
        default: return;
    }
    int order = 10;
    for (Card* card : seat.cardStack) {
        SceneObject& object = *objects[card->id];
        object.SetSortingOrder(order++);
        object.SetTint(Color{});
        object.SetLocalTurn(0.0f);
        Jump(*card, park);
    }
}

// Lays the four cards of a trick around the carpet centre, each centre 0.25 away from it towards
// its player. For position 1 the anchor (c.x - 0.5, c.y + 0.75) at -90 degrees gives the centre
// (c.x + 0.25, c.y). The move reports, except for an unknown position, which leaves the card
// alone.
void HeadlessCardDisplay::MoveToTable(Card& card, int screenPosition, int orderInStich) {
    SceneObject& object = *objects[card.id];
    const Vec3 c = carpetCenter;
    const float w = CARD_WIDTH;
    const float h = CARD_HEIGHT;
    Vec3 target;
    switch (screenPosition) {
        case 0: object.SetLocalTurn(0.0f); target = {c.x, c.y - h / 2 + w / 2, 0.0f}; break;
        case 1: object.SetLocalTurn(-90.0f); target = {c.x - w / 2, c.y + h / 2, 0.0f}; break;
        // Sets no turn: the card keeps the one it has, which is 0 after PlaceCardstack.
        case 2: target = {c.x, c.y + h / 2 - w / 2, 0.0f}; break;
        case 3: object.SetLocalTurn(-270.0f); target = {c.x + w / 2, c.y + h / 2, 0.0f}; break;
        default: return;
    }
    object.SetSortingOrder(orderInStich);
    Move(card, CentreFor(object, target), true);
}

void HeadlessCardDisplay::MoveCardTo(Card& card, Vec3 target, bool sendOnCardPlay) {
    Move(card, CentreFor(*objects[card.id], target), sendOnCardPlay);
}

// With the marking switched off each card gets the plain tint, which also clears earlier dimming.
void HeadlessCardDisplay::SetPlayableCards(PlayerController& seat) {
    const bool mark = preferences.IsOn("ShowValidCards", "1");
    for (Card* card : seat.cardStack) {
        const bool playable = seat.IsCardPlayable(card->id);
        objects[card->id]->SetTint(playable || !mark ? Color{}
                                                     : Color{NOT_PLAYABLE, NOT_PLAYABLE, NOT_PLAYABLE, 1.0f});
    }
}

void HeadlessCardDisplay::ShowWeisCards(const std::vector<Card*>& cards, int playerNumber,
                                        int /*quantity*/, int /*points*/, int /*weisType*/) {
    const int n = static_cast<int>(cards.size());
    if (n == 0) return;
    // Whole degrees: four cards get 22, and so turn by 33, 11, -11 and -33.
    const int a = 90 / n;
    for (int i = 1; i <= n; ++i) {
        Card& card = *cards[i - 1];
        SceneObject& object = *objects[card.id];
        // Must be stored before the order, turn and position change below, or the way back would
        // be lost.
        saved[card.id] = Saved{object.Position(), object.LocalTurn(), object.SortingOrder()};
        object.SetSortingOrder(i);
        object.SetLocalTurn(a * (n - 1) / 2.0f - a * (i - 1));
        // All cards share one anchor, so they spread around the point (0, -0.75). The last one
        // reports.
        Move(card, CentreFor(object, {0.0f, 0.0f, 0.0f}), i == n);
    }
    weisPanelShown = true;
    weisPanelSeat = playerNumber;
}

void HeadlessCardDisplay::RemoveWeisCards(const std::vector<Card*>& cards) {
    weisPanelShown = false;
    const int n = static_cast<int>(cards.size());
    for (int i = 0; i < n; ++i) {
        Card& card = *cards[i];
        SceneObject& object = *objects[card.id];
        auto found = saved.find(card.id);
        if (found == saved.end()) {
            // A last card without a saved place has nothing to move, yet the report must still
            // come, so the loop delivers it.
            if (i == n - 1 && onCardPlay) loop.Delay(0.0, [this, c = &card] { onCardPlay(*c); });
            continue;
        }
        object.SetSortingOrder(found->second.order);
        object.SetLocalTurn(found->second.turn);
        // The saved position is already a centre and needs no CentreFor.
        Move(card, found->second.position, i == n - 1);
        saved.erase(found);
    }
}

}  // namespace varnok
