// Tests of the Coiffeur board's model without a scene: rows and factors, the trump team's points, winner.
#include "scoring/CoiffeurScoreBoardModel.h"

#include <gtest/gtest.h>

#include "ScoreBoardFixture.h"
#include "rules/CardDesk.h"

namespace varnok::test {
namespace {

struct CoiffeurBoard : BoardTable, ::testing::Test {
    CoiffeurScoreBoardModel& Board() {
        if (!board) board = std::make_unique<CoiffeurScoreBoardModel>(Settings(ScoreBoardSettings::Kind::Coiffeur));
        return *board;
    }
    // A row as the client plays it: the chooser's open rows, the trump, the row closed.
    Spiel& PlayRow(const std::string& code, int trumpfPlayer) {
        CoiffeurScoreBoardModel& b = Board();
        const int team = TeamOf(trumpfPlayer);
        b.ResetCoiffeurColorFactors(team, 0);
        if (code.size() == 2) b.ResetCoiffeurColorFactors(team, code[0] - '0');
        Spiel& spiel = Deal(b, code, trumpfPlayer);
        b.ResetCoiffeurColorFactors(team, spiel.trumpfFactor);
        b.SetPlayedCoiffeurColor(team, spiel.trumpfFactor - 1);
        return spiel;
    }
    std::unique_ptr<CoiffeurScoreBoardModel> board;
};

using Row = std::array<int, 10>;

TEST_F(CoiffeurBoard, SmileySwitchIsTheCoiffeurOne) {
    prefs.Set(Keys::SHOW_SCHIEBER_SMILEY, true);
    prefs.Set(Keys::SHOW_COIFFEUR_SMILEY, false);
    EXPECT_FALSE(Board().showTrustSmiley);
}

TEST_F(CoiffeurBoard, UndoTakesBackExactlyWhatWasAdded) {
    CoiffeurScoreBoardModel& b = Board();
    PlayRow("d", 1);
    b.AddStichPoints(3, 25, 1);
    b.AddStichPoints(1, 14, 1);
    b.SubPartieStichPoints(1, 14, 1);
    EXPECT_EQ(b.coiffeurSpielStichPoints[1][3], 0);
    EXPECT_EQ(b.coiffeurSpielStichPoints[3][3], 100);
    EXPECT_EQ(b.partieStichPoints[1], 0);
    EXPECT_EQ(b.partieStichPoints[3], 100);
    // The other team's trick was never counted, so nothing is taken back for it.
    b.SubPartieStichPoints(0, 30, 1);
    EXPECT_EQ(b.partieStichPoints[0], 0);
}

TEST_F(CoiffeurBoard, FactorWithoutARowIsIgnored) {
    CoiffeurScoreBoardModel& b = Board();
    Spiel& spiel = Deal(b, "a", 0);
    spiel.trumpfFactor = 0;  // a row already played
    b.AddStichPoints(0, 20, 1);
    spiel.trumpfFactor = 9;
    b.AddStichPoints(0, 20, 1);
    EXPECT_EQ(b.partieStichPoints[0], 0);
    b.SetPlayedCoiffeurColor(1, 10);
    b.SetPlayedCoiffeurColor(1, -1);
    EXPECT_EQ(b.coiffeurTeamFactors[0], (Row{1, 2, 3, 4, 5, 6, 7, 8, 0, 0}));
}

struct WinnerCase {
    // Factored row points (seats 0 and 1 only) by row.
    std::array<int, 8> team1;
    std::array<int, 8> team2;
    int total1, total2, winner;
};

TEST_F(CoiffeurBoard, WinnerTotalRoundsEachRowBeforeItsFactor) {
    const std::vector<WinnerCase> cases = {
        // Equal totals: team 2 wins.
        {{100, 0, 0, 0, 0, 0, 0, 0}, {100, 0, 0, 0, 0, 0, 0, 0}, 10, 10, 2},
        {{0, 0, 471, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, 45, 0, 1},
        // 8 x 157 = 1256 gives 8 x 15 = 120; 1 x 1256 = 125 tens: team 2 ahead.
        {{0, 0, 0, 0, 0, 0, 0, 1256}, {1256, 0, 0, 0, 0, 0, 0, 0}, 120, 125, 2},
        {{157, 314, 471, 628, 785, 942, 1099, 1256},
         {150, 300, 450, 600, 750, 900, 1050, 1200},
         15 + 30 + 45 + 60 + 75 + 90 + 105 + 120, 15 + 30 + 45 + 60 + 75 + 90 + 105 + 120, 2},
        {{160, 0, 0, 0, 0, 0, 0, 0}, {159, 0, 0, 0, 0, 0, 0, 0}, 16, 15, 1},
    };
    for (const auto& c : cases) {
        CoiffeurScoreBoardModel b(Settings(ScoreBoardSettings::Kind::Coiffeur));
        for (int row = 0; row < 8; ++row) {
            b.SetCoiffeurSpielStichPoints(0, row, c.team1[row]);
            b.SetCoiffeurSpielStichPoints(1, row, c.team2[row]);
        }
        EXPECT_EQ(b.GetCoffeurTeamPartieTotalPoints(1), c.total1);
        EXPECT_EQ(b.GetCoffeurTeamPartieTotalPoints(2), c.total2);
        EXPECT_EQ(b.GetCoiffeurWinnerTeam(), c.winner);
        EXPECT_EQ(b.winnerTeam, c.winner);
        // The points rule never ends a Coiffeur game, however many points a team holds.
        EXPECT_EQ(b.GetWinnerTeam(), c.winner);
    }
}

TEST_F(CoiffeurBoard, PointsTargetNeverEndsTheGame) {
    CoiffeurScoreBoardModel& b = Board();
    b.SetCoiffeurSpielStichPoints(0, 7, 5000);
    EXPECT_GT(b.GetTeamPartieTotalPoints(1), b.target.value);
    EXPECT_EQ(b.GetWinnerTeam(), 0);
}
}  // namespace
}  // namespace varnok::test
