// Cards as plain scene objects that move under the frame loop's clock, and the meld panel.
#pragma once

#include <array>
#include <functional>
#include <map>

#include "platform/SceneObject.h"
#include "table/TableSceneParts.h"

namespace varnok {

class FrameLoop;
class Preferences;
class Scene;

// Stands in for the card display while no card class draws the cards: one scene object per
// card (named by the card), laid out and moved as the table does, each move timed on the clock.
class HeadlessCardDisplay : public HandDisplay, public WeisPanel {
public:
    static constexpr float CARD_WIDTH = 1.0f;
    static constexpr float CARD_HEIGHT = 1.5f;
    static constexpr float CARPET_WIDTH = 10.0f;
    static constexpr float CARPET_HEIGHT = 6.0f;
    static constexpr float NOT_PLAYABLE = 150.0f / 255.0f;

    HeadlessCardDisplay(Scene& scene, FrameLoop& loop, const Preferences& preferences,
                        float screenWidth, float screenHeight, bool dragAndDrop);

    // Where finished moves report (GameController::OnCardPlay).
    std::function<void(Card&)> onCardPlay;

    // ---- HandDisplay
    void ShowCardstack(PlayerController& seat, bool reorder, Card* exceptCard) override;
    void PlaceCardstack(PlayerController& seat, int screenPosition) override;
    void MoveToTable(Card& card, int screenPosition, int orderInStich) override;
    void MoveCardTo(Card& card, Vec3 target, bool sendOnCardPlay) override;
    void SetPlayableCards(PlayerController& seat) override;
    Vec3 CarpetCenter() const override { return carpetCenter; }
    float CardHeight() const override { return CARD_HEIGHT; }

    // ---- WeisPanel
    void ShowWeisCards(const std::vector<Card*>& cards, int playerNumber, int quantity, int points,
                       int weisType) override;
    void RemoveWeisCards(const std::vector<Card*>& cards) override;

    // ---- What the table shows
    SceneObject& CardObject(CardId id) const { return *objects[id]; }
    // The card's picture lies wholly outside the visible area.
    bool IsOffScreen(CardId id) const;
    // A move of this card is under way.
    bool IsMoving(CardId id) const;
    bool weisPanelShown = false;
    int weisPanelSeat = -1;

    float Left() const { return -screenWidth / 2; }
    float Right() const { return screenWidth / 2; }
    float Top() const { return screenHeight / 2; }
    float Bottom() const { return -screenHeight / 2; }

private:
    struct Saved {
        Vec3 position;
        float turn = 0.0f;
        int order = 0;
    };
    // The card's centre when the middle of its bottom edge stands at (x, y - H/2) at its turn.
    Vec3 CentreFor(const SceneObject& object, Vec3 target) const;
    void Move(Card& card, Vec3 centre, bool sendOnCardPlay);
    void Jump(Card& card, Vec3 centre);

    Scene& scene;
    FrameLoop& loop;
    const Preferences& preferences;
    float screenWidth;
    float screenHeight;
    bool dragAndDrop;
    Vec3 carpetCenter;
    std::array<SceneObject*, CARD_COUNT> objects{};
    std::map<CardId, Saved> saved;
};

}  // namespace varnok
