// Connects the table's cards and seats to the client controller: its hand display and card host.
#pragma once

#include "scene/SceneMath.h"
#include "rules/CardDesk.h"
#include "table/CardController.h"
#include "table/GameController.h"
#include "table/TablePlayerController.h"
#include "table/TableSceneParts.h"

namespace varnok {

class FrameLoop;
class Preferences;
class Scene;

// Wiring:
//   TableCardDisplay display(scene, loop, preferences, geometry);
//   links.hands = &display;  GameController client(..., links);  display.Attach(client);
//   client.Start(display.CardFactory(board.cardType), display.SeatFactory());
// and the window's pointer events go to PointerDown / PointerDrag / PointerUp.
class TableCardDisplay : public HandDisplay, public CardTableHost {
public:
    // Scene, loop and preferences must outlive the display; the geometry is copied. The
    // screen's size and centre then follow the scene camera's visible area, which a window
    // changes with its size.
    TableCardDisplay(Scene& scene, FrameLoop& loop, const Preferences& preferences,
                     TableGeometry geometry);

    // The client the cards report to; until then a card's reports are dropped.
    void Attach(GameController& client) { client_ = &client; }

    CardDesk::CardFactory CardFactory(int cardType);
    GameController::SeatFactory SeatFactory();

    // ---- The player's pointer, in screen pixels from the bottom left
    void PointerDown(Vec2 screenPointer) { pointer_.Press(screenPointer); }
    void PointerDrag(Vec2 screenPointer) { pointer_.Drag(screenPointer); }
    void PointerUp(Vec2 screenPointer) { pointer_.Release(screenPointer); }
    // The card the pointer went down on, until the release.
    CardController* HeldCard() const { return pointer_.Held(); }

    // ---- What the table shows
    // The card's picture lies wholly outside the visible area (touching its edge counts).
    bool IsOffScreen(const CardController& card) const;
    // The card is on its way somewhere, by the physics steps or a tween.
    bool IsMoving(const CardController& card) const;

    // The window changed shape (the camera has the new one; `before` is Geometry() as it was):
    // the own fan spreads over the new width, and whatever lay or was going beyond an edge of
    // the old visible area goes as far beyond the same edge of the new one.
    void Refit(const TableGeometry& before);

    // ---- HandDisplay
    void ShowCardstack(PlayerController& seat, bool reorder, Card* exceptCard) override;
    void LetGo(PlayerController& seat, Card& card) override;
    void TakeBack(PlayerController& seat, Card& card) override;
    void PlaceCardstack(PlayerController& seat, int screenPosition) override;
    void MoveToTable(Card& card, int screenPosition, int orderInStich) override;
    void MoveCardTo(Card& card, Vec3 target, bool sendOnCardPlay) override;
    void SetPlayableCards(PlayerController& seat) override;
    Vec3 CarpetCenter() const override { return geometry_.carpetCenter; }
    float CardHeight() const override { return geometry_.cardHeight; }

    // ---- CardTableHost
    State CurrentState() const override;
    bool IsDialogActive() const override;
    const TableGeometry& Geometry() const override;
    bool DragAndDrop() const override;
    GameContext& Context() override;
    int ScreenPositionOf(int playerNumber) const override;
    void OnCardPlay(CardController& card) override;
    bool OnHumanCardChosen(CardController& card) override;
    void PauseHint() override;
    void ShowStichPoints() override;

private:
    static CardController* AsTableCard(Card& card);
    static TablePlayerController* AsTableSeat(PlayerController& seat);

    Scene& scene_;
    FrameLoop& loop_;
    const Preferences& preferences_;
    mutable TableGeometry geometry_;
    GameController* client_ = nullptr;
    CardPointer pointer_;
    // Stands in for the client's rules until it is attached.
    class NoRound : public GameContext {
    public:
        Spiel* GetCurrentSpiel() override { return nullptr; }
        int GetGameType() const override { return 0; }
    } noRound_;
};

}  // namespace varnok
