// Tests of the Differenzler board's model without a scene: announcements, differences, ranks, winner.
#include "scoring/DifferenzlerScoreBoardModel.h"

#include <gtest/gtest.h>

#include "ScoreBoardFixture.h"

namespace varnok::test {
namespace {

struct DifferenzlerBoard : BoardTable, ::testing::Test {
    DifferenzlerScoreBoardModel& Board() {
        if (!board)
            board = std::make_unique<DifferenzlerScoreBoardModel>(Settings(ScoreBoardSettings::Kind::Differenzler));
        return *board;
    }
    // A new round with its trump set, as the client does on the trump message.
    Spiel& NewRound(const std::string& trumpf = "b") {
        Spiel& spiel = Deal(Board(), trumpf, -1);
        Board().ResetTotalSpielPoints();
        return spiel;
    }
    std::unique_ptr<DifferenzlerScoreBoardModel> board;
};

TEST_F(DifferenzlerBoard, StoredSettingsOfTheVariant) {
    prefs.Set(Keys::TARGET_GAMES, 8);
    prefs.Set(Keys::GAME_MODE, 1);
    prefs.Set(Keys::SHOW_SCHIEBER_SMILEY, true);
    prefs.Set(Keys::SHOW_DIFFERENZLER_SMILEY, false);
    DifferenzlerScoreBoardModel& b = Board();
    EXPECT_EQ(b.target, (GameTarget{GameTarget::Kind::Games, 8}));
    EXPECT_EQ(b.gameMode, 1);
    EXPECT_FALSE(b.showTrustSmiley);
}

TEST_F(DifferenzlerBoard, NoFactorApplies) {
    DifferenzlerScoreBoardModel& b = Board();
    b.colorFactors = {3, 3, 3, 3, 3, 3, 3, 3};
    Spiel& spiel = NewRound("a");
    ASSERT_EQ(spiel.trumpfFactor, 3);
    spiel.AddStich();
    b.AddStichPoints(2, 31, 1);
    EXPECT_EQ(b.totalSpielPoints[2], 31);
}

struct RankCase {
    ScoreBoardModel::SeatArray totals;
    ScoreBoardModel::SeatArray ranks;
    int winner;
};

TEST_F(DifferenzlerBoard, RanksAndWinnerByLowestTotal) {
    const std::vector<RankCase> cases = {
        {{30, 12, 12, 40}, {2, 0, 1, 3}, 1},
        {{0, 0, 0, 0}, {0, 1, 2, 3}, 0},
        {{50, 40, 30, 20}, {3, 2, 1, 0}, 3},
        {{9, 9, 3, 9}, {1, 2, 0, 3}, 2},
    };
    DifferenzlerScoreBoardModel& b = Board();
    for (const auto& c : cases) {
        for (int seat = 0; seat < 4; ++seat) b.SetPartieDifferenzPoints(seat, c.totals[seat]);
        ScoreBoardModel& base = b;
        for (int seat = 0; seat < 4; ++seat) EXPECT_EQ(base.GetRank(seat), c.ranks[seat]);
        EXPECT_EQ(base.GetWinnerTeam(), c.winner);
        // The winner is a seat and is not kept as a team.
        EXPECT_EQ(b.winnerTeam, 0);
    }
}

TEST_F(DifferenzlerBoard, SchieberCountersStayUntouched) {
    DifferenzlerScoreBoardModel& b = Board();
    Spiel& spiel = NewRound();
    spiel.AddStich();
    b.AddStiche(1, 1);
    b.AddWeisPoints(1, 100);
    b.AddStichPoints(1, 20, 1);
    EXPECT_EQ(b.spielStiche, (ScoreBoardModel::SeatArray{}));
    EXPECT_EQ(b.partieWeisPoints, (ScoreBoardModel::SeatArray{}));
    EXPECT_EQ(b.partieStichPoints, (ScoreBoardModel::SeatArray{}));
    EXPECT_EQ(b.GetMatchTeam(), 0);
}
}  // namespace
}  // namespace varnok::test
