// A card on the table: its scene object, its moves, tints and the player's touches on it.
#pragma once

#include <memory>
#include <string>
#include <typeinfo>

#include "scene/Color.h"
#include "scene/SceneMath.h"
#include "scene/Tween.h"
#include "scene/FrameLoop.h"
#include "rules/Card.h"
#include "rules/CardDesk.h"
#include "table/TableLayout.h"

namespace varnok {

class CardController;
class GameContext;
class Preferences;
class Scene;
class SceneObject;

// What the cards need from the table client.
class CardTableHost {
public:
    virtual ~CardTableHost() = default;

    // ---- Read by the cards
    virtual State CurrentState() const = 0;
    virtual bool IsDialogActive() const = 0;
    // The screen, the carpet and the card size.
    virtual const TableGeometry& Geometry() const = 0;
    // The fan's spacing: the client's "DragAndDrop" switch.
    virtual bool DragAndDrop() const = 0;
    // The current round (its last trick takes played cards), the trick-mark switches and the
    // Bock test.
    virtual GameContext& Context() = 0;
    // Where a seat sits on this screen (0 bottom, 1 right, 2 top, 3 left).
    virtual int ScreenPositionOf(int playerNumber) const { return playerNumber; }

    // ---- Reported by the cards
    // A move that asked for the callback has ended.
    virtual void OnCardPlay(CardController& card) = 0;
    // The player chose this card of the own hand by tap or drag. The client enters
    // HumanCardPlayed, takes the card out of the own hand and plays it out
    // (CardController::Play, or its own trick bookkeeping and CardController::MoveToStich).
    // False refuses: the card goes back to its place in the hand.
    virtual bool OnHumanCardChosen(CardController& card) = 0;
    // A card starts towards the table: the hint stops pointing.
    virtual void PauseHint() {}
    // A card has joined the trick: the carpet's trick points and the board's trump counter.
    virtual void ShowStichPoints() {}
};

class CardController : public Card {
public:
    // Creates the card's scene object (named by the card, face down, off the table) with a
    // bottom-centre anchor child. The scene, loop, preferences and host must outlive the card.
    CardController(CardId cardId, Scene& scene, FrameLoop& loop, const Preferences& preferences,
                   CardTableHost& host, int cardType);
    ~CardController() override;

    // A factory for CardDesk that creates the table's cards.
    static CardDesk::CardFactory Factory(Scene& scene, FrameLoop& loop,
                                         const Preferences& preferences, CardTableHost& host,
                                         int cardType);
    // The table card behind a rule card, or nullptr (a cheap type check before the cast: the
    // table asks on every layout).
    static CardController* FromCard(Card* card) {
        if (card && typeid(*card) == typeid(CardController)) return static_cast<CardController*>(card);
        return dynamic_cast<CardController*>(card);
    }
    // The card whose picture an object shows, or nullptr.
    static CardController* FromObject(const SceneObject* object);
    // The topmost card under a pointer (screen pixels from the bottom left), or nullptr.
    static CardController* HitCard(const Scene& scene, Vec2 screenPointer);

    // ---- Movement
    // The middle of the bottom edge ends at (x, y - H/2) whatever the turn. dontMove jumps.
    void MoveTo(float x, float y, float z, bool sendOnCardPlay, bool dontMove);
    void MoveTo(const CardPlace& place, bool sendOnCardPlay, bool dontMove) {
        MoveTo(place.x, place.y, place.z, sendOnCardPlay, dontMove);
    }
    // Turns to `rotation` degrees (anticlockwise) and keeps later moves turned about the
    // middle of the bottom edge.
    void RotateToBottomCenter(float rotation);

    // Adds the card to the current trick, marks the trick's winner and moves the card onto
    // the table in front of the screen position of its `playerNumber`; the arrival reports.
    // False (nothing changes) without a trick that can take the card.
    bool Play();
    // The move part of Play, for a card the client has already put into the trick.
    void MoveToStich(int screenPosition, int orderInStich);
    // Ends the move under way at its target at once, without reporting the arrival.
    void Land();

    // ---- Tints
    void SetPlayableColor(bool playable);
    void ResetPlayableColor();
    void SetDefaulColor();
    void SetWinnerColor();
    void SetBockColor();

    // Default tint, upright, face down, just beyond the left edge; rule fields cleared.
    void Reset();
    void Punching(Vec3 punch, float duration, int vibrato, float elasticity);
    // The hint's pointer when punches are off: the card flashes a few times.
    void Blink();

    // The hand place while the card is dragged.
    void SaveProperties();
    void MoveToSavedPosition(bool sendCardOnPlay);

    // Card order: greater name first.
    int CompareTo(const CardController& other) const;

    void SetFaceUp(bool faceUp);
    bool IsFaceUp() const { return faceUp_; }

    // ---- Touch (screen pixels from the bottom left)
    void OnMouseDown(Vec2 screenPointer);
    void OnMouseDrag(Vec2 screenPointer);
    void OnMouseUp(Vec2 screenPointer);

    // ---- Rule hooks
    void OnReset() override { Reset(); }
    void SetNormalTint() override { SetDefaulColor(); }
    void SetLosingTint() override { SetWinnerColor(); }
    void SetBockMark(bool shown) override {
        if (shown) SetBockColor();
    }

    SceneObject& Object() const { return *object_; }
    SceneObject& Anchor() const { return *anchor_; }
    const std::string& PictureSet() const { return pictureSet_; }
    bool IsPunching() const { return punchTween_.IsActive(); }
    bool IsBlinking() const { return blinkTween_.IsActive(); }
    // The card takes part in the physics steps (it moves, is held or owes a report).
    bool IsStepping() const { return physicsOn_; }

    // ---- Fields
    float distance = TableLayout::DRAG_DISTANCE;
    float speed = TableLayout::DEFAULT_SPEED;
    float startTime = 0.0f;
    float journeyLength = 0.0f;
    Vec3 targetPosition{};
    float savedYMousePosition = 0.0f;
    bool isMoving = false;
    bool isPlaying = false;
    bool isPlayable = true;
    bool isDragging = false;
    bool sendOnCardPlay = false;
    bool dragAndDrop = true;
    Vec3 savedPosition{};
    float savedRotation = 0.0f;
    int savedSortingLayer = 0;
    int savedSortingOrder = 0;
    varnok::Color savedColor{};
    float xRotationDiff = 0.0f;
    float yRotationDiff = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    int stackPosition = 0;

private:
    bool AnimationOn() const;
    // Steps run only while the card moves, is held, or owes a report.
    void WakePhysics();
    void PhysicsStep();
    void StepPhysics();
    void OnMoveTweenCompleted();
    void FinishMove();
    void CheckDragState();
    // The drag ends: a release high enough plays the card, any other returns it.
    void MouseUpAction();
    void PlayChosen();

    Scene& scene_;
    FrameLoop& loop_;
    const Preferences& preferences_;
    bool animation_ = false;
    bool showValidCards_ = true;
    bool showBockCardDesk_ = false;
    CardTableHost& host_;
    SceneObject* object_ = nullptr;
    SceneObject* anchor_ = nullptr;
    std::weak_ptr<void> objectLife_;
    std::string pictureSet_;
    bool faceUp_ = false;
    bool movingByTween_ = false;
    Tween moveTween_;
    Tween punchTween_;
    Tween blinkTween_;
    float releaseYMousePosition_ = 0.0f;
    double startSeconds_ = 0.0;  // startTime at full precision
    Subscription physics_;
    bool physicsOn_ = false;
};

// Routes one pointer's press, drag and release to the card under it (the scene's hit test).
class CardPointer {
public:
    explicit CardPointer(const Scene& scene) : scene_(scene) {}
    // Screen pixels from the bottom left.
    void Press(Vec2 screenPointer);
    void Drag(Vec2 screenPointer);
    void Release(Vec2 screenPointer);
    // The card the pointer went down on, until the release.
    CardController* Held() const { return held_; }

private:
    const Scene& scene_;
    CardController* held_ = nullptr;
};

}  // namespace varnok
