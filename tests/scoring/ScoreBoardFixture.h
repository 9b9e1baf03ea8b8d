// A table for score board tests: a scene, stored settings, texts, a deck and four seats.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Localisation.h"
#include "platform/Preferences.h"
#include "platform/Scene.h"
#include "platform/TextElement.h"
#include "rules/RoundTable.h"
#include "scoring/ScoreBoardHost.h"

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

struct BoardTable {
    BoardTable() {
        texts.SetTables("en",
                        {{"defaultPlayerName", "Player"}, {"points", "Points"}, {"rounds", "Rounds"},
                         {"ansage", "Bid"}, {"differenz", "Difference"}},
                        {});
    }

    // Appends a round to the board and sets its trump as the authority does.
    template <typename Board>
    Spiel& Deal(Board& board, const std::string& code, int trumpfPlayer) {
        Spiel& spiel = board.AddSpiel(table.Players(), &table.desk);
        spiel.SetTrumpf(table.Players(), code, trumpfPlayer, 1, board.gameType, board.colorFactors);
        return spiel;
    }
    static void AddTricks(Spiel& spiel, int count) {
        for (int i = 0; i < count; ++i) spiel.AddStich();
    }
    static std::string TextOf(const TextElement* label) { return label ? label->Text() : "<none>"; }

    Scene scene;
    Preferences prefs;
    Localisation texts;
    FakeHost host;
    RoundTable table{0, 11};
};

}  // namespace varnok::test
