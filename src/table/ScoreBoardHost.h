// What the score board display needs from the table around it: seats on screen, the carpet and
// card moves.
#pragma once

#include <string>

#include "scene/SceneMath.h"

namespace varnok {

class Card;

// The table client implements this and hands it to the board (`gameController`). Every hook
// has a harmless default, so a board without a table (tools, tests) still works.
class ScoreBoardHost {
public:
    virtual ~ScoreBoardHost() = default;

    // The seat this device plays.
    virtual int MyPlayerNumber() const { return 0; }
    // Screen position of a seat: 0 bottom, 1 right, 2 top, 3 left; negative values unchanged.
    virtual int GetRelativePlayer(int player) const {
        return player < 0 ? player : (player - MyPlayerNumber() + 4) % 4;
    }

    // The carpet's name label of a screen position.
    virtual void SetCarpetPlayerName(const std::string& /*playerName*/, int /*screenPosition*/) {}
    // Centre of the carpet in world units; its z is the z cards move at.
    virtual Vec3 GetCarpetCenter() const { return {}; }
    // Height of a card picture in world units.
    virtual float GetCardHeight() const { return 0.0f; }

    // Moves a played card to a world point; only a move with sendOnCardPlay reports its
    // arrival to the client. The table's card class does the movement.
    virtual void MoveCardTo(Card& /*card*/, Vec3 /*target*/, bool /*sendOnCardPlay*/) {}

    // Called after a trick's cards have been sent off the table.
    virtual void HideUndoButton() {}
    virtual void HideLogButton() {}
    virtual void ClearStichPointsCounter() {}
};

}  // namespace varnok
