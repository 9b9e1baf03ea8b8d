// A card on the table: its scene object, its moves, tints and the player's touches on it.
#include "table/CardController.h"

#include <algorithm>
#include <cmath>

#include "platform/Debug.h"
#include "platform/Preferences.h"
#include "scene/Scene.h"
#include "rules/GameContext.h"
#include "rules/Spiel.h"
#include "rules/Stich.h"
#include "table/StichTints.h"

namespace varnok {

CardController::CardController(CardId cardId, Scene& scene, FrameLoop& loop,
                               const Preferences& preferences, CardTableHost& host, int cardType)
    : Card(cardId),
      scene_(scene),
      loop_(loop),
      preferences_(preferences),
      host_(host),
      pictureSet_(TableLayout::PICTURE_SET_PREFIX + std::to_string(cardType)) {
    const TableGeometry& g = host_.Geometry();
    object_ = &scene_.Create(name());
    object_->SetPicture(pictureSet_, TableLayout::BACK_PICTURE_INDEX);
    object_->SetPictureSize({g.cardWidth, g.cardHeight});
    object_->SetUserData(this);
    object_->SetPosition(TableLayout::DeckPlace(g));
    objectLife_ = object_->LifeToken();
    width = object_->PictureSize().x;
    height = object_->PictureSize().y;
    anchor_ = &scene_.Create("BottomCenter", object_);
    anchor_->SetLocalPosition({0.0f, -height / 2, 0.0f});
    anchor_->SetPointerTarget(false);
    targetPosition = object_->Position();
    speed = TableLayout::SanitisedSpeed(preferences_.Get(Keys::CARD_SPEED));
    dragAndDrop = preferences_.Get(Keys::DRAG_AND_DROP);
    // Like every table setting these are read when the table starts; a change counts from the next.
    animation_ = preferences_.Get(Keys::ANIMATION);
    showValidCards_ = preferences_.Get(Keys::SHOW_VALID_CARDS);
    showBockCardDesk_ = preferences_.Get(Keys::SHOW_BOCK_CARD_DESK);
}

CardController::~CardController() {
    physics_.Reset();
    if (!objectLife_.expired()) {
        loop_.GetTweens().Kill(*object_, false);
        scene_.Destroy(*object_);
    }
}

CardDesk::CardFactory CardController::Factory(Scene& scene, FrameLoop& loop,
                                              const Preferences& preferences, CardTableHost& host,
                                              int cardType) {
    return [&scene, &loop, &preferences, &host, cardType](CardId id) -> std::unique_ptr<Card> {
        return std::make_unique<CardController>(id, scene, loop, preferences, host, cardType);
    };
}

CardController* CardController::FromObject(const SceneObject* object) {
    for (const SceneObject* o = object; o; o = o->Parent())
        if (o->UserData()) return static_cast<CardController*>(o->UserData());
    return nullptr;
}

CardController* CardController::HitCard(const Scene& scene, Vec2 screenPointer) {
    const Vec2 world = scene.Camera().ScreenToWorld(screenPointer);
    return FromObject(scene.HitTest(world, SceneSpace::World));
}

bool CardController::AnimationOn() const { return animation_; }

// ---- Movement ------------------------------------------------------------------------------

void CardController::MoveTo(float x, float y, float z, bool send, bool dontMove) {
    sendOnCardPlay = send;
    targetPosition = {x + xRotationDiff, y + yRotationDiff, z};
    moveTween_.Kill(false);
    movingByTween_ = false;
    if (dontMove) {
        object_->SetPosition(targetPosition);
        isMoving = false;
        WakePhysics();
        return;
    }
    if (AnimationOn()) {
        movingByTween_ = true;
        const float seconds = TableLayout::TweenSeconds(speed, loop_.GetDurations());
        moveTween_ = loop_.GetTweens()
                         .Move(*object_, targetPosition, seconds, Ease::InOutSine)
                         .OnComplete([this] { OnMoveTweenCompleted(); });
    } else {
        startSeconds_ = loop_.Now();
        startTime = static_cast<float>(startSeconds_);
        journeyLength = Vec3::Distance2D(object_->Position(), targetPosition);
    }
    isMoving = true;
    WakePhysics();
}

void CardController::WakePhysics() {
    if (physicsOn_ || !(isMoving || isDragging || sendOnCardPlay || isPlaying)) return;
    physics_ = loop_.OnFixedStep([this](float) { PhysicsStep(); });
    physicsOn_ = true;
}

void CardController::PhysicsStep() {
    StepPhysics();
    // A card at rest with nothing to report needs no steps until it is moved or touched again.
    if (physicsOn_ && !(isMoving || isDragging || sendOnCardPlay || isPlaying)) {
        physics_.Reset();
        physicsOn_ = false;
    }
}

void CardController::StepPhysics() {
    if (isDragging) {
        CheckDragState();  // the client may move on while the card is held
        return;
    }
    if (isMoving) {
        if (movingByTween_) return;  // the tween moves the card and ends the move
        const Vec3 at = object_->Position();
        if (at.x != targetPosition.x || at.y != targetPosition.y) {
            // The time is taken in double: a float clock of a long run would stall the cards.
            const double moved = (loop_.Now() - startSeconds_) *
                                 TableLayout::EffectiveSpeed(speed, loop_.GetDurations());
            const float fraction =
                journeyLength > 0.0f ? static_cast<float>(std::min(moved / journeyLength, 1.0)) : 1.0f;
            object_->SetPosition(fraction >= 1.0f ? targetPosition : Vec3::Lerp(at, targetPosition, fraction));
            // The step that lands the card also ends the move, so the arrival reports at once.
            const Vec3 now = object_->Position();
            if (now.x != targetPosition.x || now.y != targetPosition.y) return;
        } else {
            object_->SetPosition(targetPosition);
        }
    }
    FinishMove();
}

void CardController::OnMoveTweenCompleted() {
    movingByTween_ = false;
    FinishMove();
}

void CardController::FinishMove() {
    isMoving = false;
    if (sendOnCardPlay) {
        sendOnCardPlay = false;
        host_.OnCardPlay(*this);
    }
    if (isPlaying) {
        isPlayed = true;
        isPlaying = false;
    }
}

void CardController::RotateToBottomCenter(float rotation) {
    object_->SetLocalTurn(rotation);
    // An upright, unscaled card on the table: the anchor stands straight below the pivot, so
    // the offsets are 0 without a look at the transform (every deal resets all the cards).
    const Vec3 scale = object_->LocalScale();
    const Vec3 rotationNow = object_->LocalRotation();
    if (rotation == 0.0f && rotationNow.x == 0.0f && rotationNow.y == 0.0f && scale.x == 1.0f &&
        scale.y == 1.0f && !object_->Parent() && anchor_->LocalPosition().x == 0.0f &&
        anchor_->LocalPosition().y == -height / 2) {
        xRotationDiff = 0.0f;
        yRotationDiff = 0.0f;
        return;
    }
    const Vec3 pivot = object_->Position();
    // The anchor's world point is its local point through the card's matrix (the translation
    // of the product): its own matrix is not needed.
    const Vec3 anchor = object_->TransformPoint(anchor_->LocalPosition());
    xRotationDiff = pivot.x - anchor.x;
    yRotationDiff = pivot.y - anchor.y - height / 2;
}

bool CardController::Play() {
    Spiel* spiel = host_.Context().GetCurrentSpiel();
    Stich* stich = spiel ? spiel->CurrentStich() : nullptr;
    if (!stich || stich->IsComplete() || stich->HasCard(id)) {
        Debug::LogError("CardController: " + name() + " has no trick to go to");
        return false;
    }
    isPlaying = true;
    host_.PauseHint();
    stich->AddCard(this);
    stich->ShowWinnerCard(stich->GetWinnerPlayer());
    StichTints::Show(*stich, host_.Context());
    host_.ShowStichPoints();
    MoveToStich(host_.ScreenPositionOf(playerNumber), static_cast<int>(stich->cards.size()));
    return true;
}

void CardController::MoveToStich(int screenPosition, int orderInStich) {
    isPlaying = true;
    const auto place = TableLayout::StichPlace(host_.Geometry(), screenPosition, orderInStich);
    object_->SetSortingOrder(place ? place->sortingOrder : orderInStich);
    if (!place) {
        WakePhysics();  // not a screen position: the card stays where it is
        return;
    }
    SetFaceUp(true);
    if (place->turn) RotateToBottomCenter(*place->turn);
    MoveTo(*place, true, false);
}

void CardController::Land() {
    sendOnCardPlay = false;
    if (isMoving)
        MoveTo(targetPosition.x - xRotationDiff, targetPosition.y - yRotationDiff, targetPosition.z, false, true);
    if (isPlaying) {
        isPlayed = true;
        isPlaying = false;
    }
}

// ---- Tints ---------------------------------------------------------------------------------

void CardController::SetPlayableColor(bool playable) {
    if (showValidCards_) {
        if (!playable)
            object_->SetTint(TableLayout::NOT_PLAYABLE_TINT);
        else if (showBockCardDesk_ && host_.Context().IsBockCard(*this))
            SetBockColor();
        else
            SetDefaulColor();
    }
    if (AnimationOn()) {
        const auto& p = TableLayout::PLAYABLE_PUNCH;
        Punching(p.punch, p.seconds, p.vibrato, p.elasticity);
    }
    isPlayable = playable;
}

void CardController::ResetPlayableColor() {
    SetDefaulColor();
    isPlayable = true;
}

void CardController::SetDefaulColor() { object_->SetTint(TableLayout::DEFAULT_TINT); }
void CardController::SetWinnerColor() { object_->SetTint(TableLayout::LOSING_TINT); }
void CardController::SetBockColor() { object_->SetTint(TableLayout::BOCK_TINT); }

void CardController::Reset() {
    // A move or drag of the last round must not report into the next one.
    loop_.GetTweens().Kill(*object_, false);
    object_->SetLocalScale(1.0f, 1.0f);
    isDragging = false;
    isPlaying = false;
    SetDefaulColor();
    RotateToBottomCenter(0.0f);
    SetFaceUp(false);
    const Vec3 deck = TableLayout::DeckPlace(host_.Geometry());
    MoveTo(deck.x, deck.y, deck.z, false, true);
    points = 0;
    isBock = false;
    isPlayed = false;
}

void CardController::Punching(Vec3 punch, float duration, int vibrato, float elasticity) {
    if (isDragging || isMoving || loop_.GetTweens().IsTweening(*object_)) return;
    punchTween_ = loop_.GetTweens().PunchScale(*object_, punch, loop_.GetDurations().Animation(duration),
                                               vibrato, elasticity);
    punchTween_.OnRewind([this] { MouseUpAction(); });
}

void CardController::Blink() {
    if (blinkTween_.IsActive()) return;
    const varnok::Color tint = object_->Tint();
    const float seconds = loop_.GetDurations().Animation(TableLayout::BLINK_SECONDS);
    blinkTween_ = loop_.GetTweens().Value(seconds, [this, tint](float t) {
        // Flashes to the hint's colour and back BLINK_FLASHES times; ends on the tint it started with.
        const float wave = 0.5f - 0.5f * std::cos(t * 2.0f * 3.14159265f * TableLayout::BLINK_FLASHES);
        const varnok::Color& hint = TableLayout::HINT_TINT;
        object_->SetTint(varnok::Color{tint.r + (hint.r - tint.r) * wave, tint.g + (hint.g - tint.g) * wave,
                                       tint.b + (hint.b - tint.b) * wave, tint.a});
    });
}

void CardController::SaveProperties() {
    // A card caught on its way into the fan returns to its slot, not to where it was caught.
    const Vec3 at = isMoving ? targetPosition : object_->Position();
    savedPosition = {at.x - xRotationDiff, at.y - yRotationDiff, at.z};
    savedRotation = object_->LocalTurn();
    savedSortingLayer = object_->SortingLayer();
    savedSortingOrder = object_->SortingOrder();
    savedColor = object_->Tint();
    SetDefaulColor();
}

void CardController::MoveToSavedPosition(bool sendCardOnPlay) {
    object_->SetSortingLayer(savedSortingLayer);
    object_->SetSortingOrder(savedSortingOrder);
    object_->SetTint(savedColor);
    RotateToBottomCenter(savedRotation);
    MoveTo(savedPosition.x, savedPosition.y, savedPosition.z, sendCardOnPlay, false);
}

int CardController::CompareTo(const CardController& other) const {
    const int c = name().compare(other.name());
    return c > 0 ? -1 : (c < 0 ? 1 : 0);
}

void CardController::SetFaceUp(bool faceUp) {
    faceUp_ = faceUp;
    object_->SetPictureIndex(faceUp ? imageIndex : TableLayout::BACK_PICTURE_INDEX);
}

// ---- Touch ---------------------------------------------------------------------------------

void CardController::OnMouseDown(Vec2 screenPointer) {
    if (isPlayed || isPlaying || isDragging) return;
    if (host_.CurrentState() != State::PlayingHumanCard || !isPlayable || host_.IsDialogActive())
        return;
    if (loop_.GetTweens().IsTweening(*object_)) return;
    if (!dragAndDrop) {
        PlayChosen();
        return;
    }
    SaveProperties();
    // The card leaves the fan under the pointer; it no longer moves on its own.
    isMoving = false;
    savedYMousePosition = screenPointer.y;
    releaseYMousePosition_ = screenPointer.y;
    RotateToBottomCenter(0.0f);
    object_->SetSortingOrder(TableLayout::DRAG_ORDER);
    if (AnimationOn()) {
        const auto& p = TableLayout::DRAG_PUNCH;
        Punching(p.punch, p.seconds, p.vibrato, p.elasticity);
    }
    isDragging = true;
    WakePhysics();
}

void CardController::OnMouseDrag(Vec2 screenPointer) {
    if (!isDragging) return;
    CheckDragState();
    if (!isDragging) return;
    releaseYMousePosition_ = screenPointer.y;
    const Vec2 world = scene_.Camera().ScreenToWorld(screenPointer);
    object_->SetPosition({world.x, world.y, TableLayout::CAMERA_Z + distance});
}

void CardController::CheckDragState() {
    if (!isDragging || host_.CurrentState() == State::PlayingHumanCard) return;
    isDragging = false;
    punchTween_.Kill(false);
    object_->SetLocalScale(1.0f, 1.0f);
    if (!isPlaying && !isPlayed) MoveToSavedPosition(false);
}

void CardController::OnMouseUp(Vec2 screenPointer) {
    if (!isDragging) return;
    releaseYMousePosition_ = screenPointer.y;
    if (punchTween_.IsActive())
        punchTween_.Rewind();  // the rewind runs the release
    else
        MouseUpAction();
}

void CardController::MouseUpAction() {
    if (!isDragging) return;
    isDragging = false;
    if (releaseYMousePosition_ - savedYMousePosition > TableLayout::DRAG_PLAY_PIXELS &&
        host_.CurrentState() == State::PlayingHumanCard) {
        PlayChosen();
        return;
    }
    MoveToSavedPosition(false);
}

void CardController::PlayChosen() {
    if (!host_.OnHumanCardChosen(*this) && dragAndDrop) MoveToSavedPosition(false);
}

// ---- Pointer routing -----------------------------------------------------------------------

void CardPointer::Press(Vec2 screenPointer) {
    held_ = CardController::HitCard(scene_, screenPointer);
    if (held_) held_->OnMouseDown(screenPointer);
}

void CardPointer::Drag(Vec2 screenPointer) {
    if (held_) held_->OnMouseDrag(screenPointer);
}

void CardPointer::Release(Vec2 screenPointer) {
    CardController* card = held_;
    held_ = nullptr;
    if (card) card->OnMouseUp(screenPointer);
}

}  // namespace varnok
