// A table for score board tests without a scene: stored settings, texts, a deck and four seats.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/Localisation.h"
#include "platform/Preferences.h"
#include "rules/RoundTable.h"
#include "scoring/ScoreBoardSettings.h"

namespace varnok::test {

struct BoardTable {
    BoardTable() {
        texts.SetTables("en",
                        {{"defaultPlayerName", "Player"}, {"points", "Points"}, {"rounds", "Rounds"},
                         {"ansage", "Bid"}, {"differenz", "Difference"}},
                        {});
    }

    // The settings a board of that kind reads from `prefs` now.
    ScoreBoardSettings Settings(ScoreBoardSettings::Kind kind) const {
        return ScoreBoardSettings::Read(prefs, texts, kind);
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

    Preferences prefs;
    Localisation texts;
    RoundTable table{0, 11};
};

}  // namespace varnok::test
