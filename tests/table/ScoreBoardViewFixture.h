// A table for score board display tests: the scene-free table plus a scene and a recording host.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "../scoring/ScoreBoardFixture.h"
#include "scene/Scene.h"
#include "scene/TextElement.h"
#include "table/ScoreBoardHost.h"

namespace varnok::test {

// Records what the board asks of the table.
struct FakeHost : ScoreBoardHost {
    struct Move {
        CardId card;
        Vec3 target;
        bool sendOnCardPlay;
    };
    int myPlayerNumber = 0;
    Vec3 carpetCenter{0.5f, -0.25f, 3.0f};
    float cardHeight = 2.0f;
    std::vector<Move> moves;
    std::vector<std::pair<std::string, int>> names;
    int undoHidden = 0, logHidden = 0, counterCleared = 0;

    int MyPlayerNumber() const override { return myPlayerNumber; }
    void SetCarpetPlayerName(const std::string& name, int position) override {
        names.emplace_back(name, position);
    }
    Vec3 GetCarpetCenter() const override { return carpetCenter; }
    float GetCardHeight() const override { return cardHeight; }
    void MoveCardTo(Card& card, Vec3 target, bool send) override {
        moves.push_back({card.id, target, send});
    }
    void HideUndoButton() override { ++undoHidden; }
    void HideLogButton() override { ++logHidden; }
    void ClearStichPointsCounter() override { ++counterCleared; }
};

struct BoardViewTable : BoardTable {
    static std::string TextOf(const TextElement* label) { return label ? label->Text() : "<none>"; }

    Scene scene;
    FakeHost host;
};

}  // namespace varnok::test
