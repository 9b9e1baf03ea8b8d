// Tests of the Differenzler score board: announcements, differences, game totals, ranks, winner.
#include "scoring/DifferenzlerScoreBoardController.h"

#include <gtest/gtest.h>

#include "ScoreBoardFixture.h"

namespace varnok::test {
namespace {

struct DifferenzlerBoard : BoardTable, ::testing::Test {
    DifferenzlerScoreBoardController& Board() {
        if (!board)
            board = std::make_unique<DifferenzlerScoreBoardController>(scene, prefs, texts, &host);
        return *board;
    }
    // A new round with its trump shown, as the client does on the trump message.
    Spiel& NewRound(const std::string& trumpf = "b") {
        Spiel& spiel = Deal(Board(), trumpf, -1);
        Board().ShowTrumpfColor();
        return spiel;
    }
    std::unique_ptr<DifferenzlerScoreBoardController> board;
};

TEST_F(DifferenzlerBoard, StartsAsADifferenzlerGame) {
    prefs.SetString("Weisen", "0");
    prefs.SetInt("GameType", 3);
    DifferenzlerScoreBoardController& b = Board();
    EXPECT_EQ(b.gameType, 6);
    EXPECT_EQ(b.weisSetting, 1);
    EXPECT_EQ(b.targetPoints, 16);
    EXPECT_EQ(b.ansagePointsLabel->Text(), "Bid");
    EXPECT_EQ(b.pointsLabel->Text(), "Points");
    EXPECT_EQ(b.diffPointsLabel->Text(), "Difference");
    for (TextElement* label : {b.ansagePoints, b.points, b.diffPoints, b.totalPoints})
        EXPECT_EQ(label->Text(), "0") << label->Name();
    EXPECT_FALSE(b.teamName1Label->IsActive());
    EXPECT_TRUE(b.gameCounter->IsDescendantOf(b.Root()));
}

TEST_F(DifferenzlerBoard, StoredSettingsOfTheVariant) {
    prefs.SetInt("TargetGames", 8);
    prefs.SetInt("GameMode", 1);
    prefs.SetString("ShowSchieberSmiley", "1");
    prefs.SetString("ShowDifferenzlerSmiley", "0");
    DifferenzlerScoreBoardController& b = Board();
    EXPECT_EQ(b.targetPoints, 8);
    EXPECT_EQ(b.gameMode, 1);
    EXPECT_FALSE(b.showTrustSmiley);
}

TEST_F(DifferenzlerBoard, DifferenceFollowsEveryTrick) {
    DifferenzlerScoreBoardController& b = Board();
    Spiel& spiel = NewRound();
    for (int seat = 0; seat < 4; ++seat) b.SetSpielAnsagePoints(seat, 40);
    b.SetAnsagePoints(40);
    EXPECT_EQ(b.ansagePoints->Text(), "40");

    spiel.AddStich();
    b.AddStichPoints(0, 25, 1);
    EXPECT_EQ(b.spielDifferenzPoints[0], 15);
    EXPECT_EQ(b.diffPoints->Text(), "15");
    EXPECT_EQ(b.points->Text(), "25");
    spiel.AddStich();
    b.AddStichPoints(0, 20, 1);
    EXPECT_EQ(b.diffPoints->Text(), "5");
    spiel.AddStich();
    b.AddStichPoints(0, 45, 1);
    EXPECT_EQ(b.diffPoints->Text(), "50");
    EXPECT_EQ(b.totalSpielPoints[0], 90);
    // Seats without tricks stand at their whole announcement.
    EXPECT_EQ(b.spielDifferenzPoints, (ScoreBoardController::SeatArray{50, 40, 40, 40}));
    // Nothing is folded into the game before the round is over.
    EXPECT_EQ(b.partieDifferenzPoints, (ScoreBoardController::SeatArray{}));
}

TEST_F(DifferenzlerBoard, NoFactorApplies) {
    DifferenzlerScoreBoardController& b = Board();
    b.colorFactors = {3, 3, 3, 3, 3, 3, 3, 3};
    Spiel& spiel = NewRound("a");
    ASSERT_EQ(spiel.trumpfFactor, 3);
    spiel.AddStich();
    b.AddStichPoints(2, 31, 1);
    EXPECT_EQ(b.totalSpielPoints[2], 31);
}

TEST_F(DifferenzlerBoard, RoundIsFoldedIntoTheGameAfterItsNinthTrick) {
    DifferenzlerScoreBoardController& b = Board();
    Spiel& spiel = NewRound();
    const int ansage[4] = {0, 50, 60, 47};
    for (int seat = 0; seat < 4; ++seat) b.SetSpielAnsagePoints(seat, ansage[seat]);
    // Seat 0 announced nothing and takes nothing: its difference is 0.
    const int winners[9] = {1, 2, 3, 1, 2, 3, 1, 2, 3};
    const int trickPoints[9] = {20, 15, 10, 30, 25, 12, 5, 20, 20};
    for (int t = 0; t < 9; ++t) {
        spiel.AddStich();
        b.AddStichPoints(winners[t], trickPoints[t], 1);
        if (t < 8) EXPECT_EQ(b.partieDifferenzPoints, (ScoreBoardController::SeatArray{}));
    }
    EXPECT_EQ(b.totalSpielPoints, (ScoreBoardController::SeatArray{0, 55, 60, 42}));
    EXPECT_EQ(b.spielDifferenzPoints, (ScoreBoardController::SeatArray{0, 5, 0, 5}));
    EXPECT_EQ(b.partieDifferenzPoints, (ScoreBoardController::SeatArray{0, 5, 0, 5}));
    // The own game total is shown at the next fold of the display.
    b.ShowCounter();
    EXPECT_EQ(b.totalPoints->Text(), "0");

    // The next round starts its figures afresh and keeps the game totals.
    Spiel& next = NewRound("c");
    EXPECT_EQ(b.totalSpielPoints, (ScoreBoardController::SeatArray{}));
    EXPECT_EQ(b.points->Text(), "0");
    EXPECT_EQ(b.diffPoints->Text(), "");
    EXPECT_EQ(b.ansagePoints->Text(), "");
    for (int seat = 0; seat < 4; ++seat) b.SetSpielAnsagePoints(seat, 10);
    for (int t = 0; t < 9; ++t) {
        next.AddStich();
        b.AddStichPoints(0, t == 8 ? 20 : 0, 1);
    }
    EXPECT_EQ(b.partieDifferenzPoints, (ScoreBoardController::SeatArray{10, 15, 10, 15}));
    b.ShowCounter();
    EXPECT_EQ(b.totalPoints->Text(), "10");
}

TEST_F(DifferenzlerBoard, TheBoardShowsTheOwnSeat) {
    host.myPlayerNumber = 2;
    DifferenzlerScoreBoardController& b = Board();
    Spiel& spiel = NewRound();
    b.SetSpielAnsagePoints(2, 70);
    b.SetSpielAnsagePoints(0, 10);
    b.SetPartieDifferenzPoints(2, 33);
    spiel.AddStich();
    b.AddStichPoints(0, 30, 1);
    EXPECT_EQ(b.points->Text(), "0");
    EXPECT_EQ(b.diffPoints->Text(), "70");
    EXPECT_EQ(b.totalPoints->Text(), "33");
    spiel.AddStich();
    b.AddStichPoints(2, 30, 1);
    EXPECT_EQ(b.points->Text(), "30");
    EXPECT_EQ(b.diffPoints->Text(), "40");
}

struct RankCase {
    ScoreBoardController::SeatArray totals;
    ScoreBoardController::SeatArray ranks;
    int winner;
};

TEST_F(DifferenzlerBoard, RanksAndWinnerByLowestTotal) {
    const std::vector<RankCase> cases = {
        {{30, 12, 12, 40}, {2, 0, 1, 3}, 1},
        {{0, 0, 0, 0}, {0, 1, 2, 3}, 0},
        {{50, 40, 30, 20}, {3, 2, 1, 0}, 3},
        {{9, 9, 3, 9}, {1, 2, 0, 3}, 2},
    };
    DifferenzlerScoreBoardController& b = Board();
    for (const auto& c : cases) {
        for (int seat = 0; seat < 4; ++seat) b.SetPartieDifferenzPoints(seat, c.totals[seat]);
        ScoreBoardController& base = b;
        for (int seat = 0; seat < 4; ++seat) EXPECT_EQ(base.GetRank(seat), c.ranks[seat]);
        EXPECT_EQ(base.GetWinnerTeam(), c.winner);
        // The winner is a seat and is not kept as a team.
        EXPECT_EQ(b.winnerTeam, 0);
    }
}

TEST_F(DifferenzlerBoard, RoundCounter) {
    DifferenzlerScoreBoardController& b = Board();
    NewRound("d");
    EXPECT_EQ(b.gameCounter->Text(), "1 / 16");
    SceneObject* sign = b.GetTrumpfSign("d");
    ASSERT_NE(sign, nullptr);
    EXPECT_TRUE(sign->IsActive());
    EXPECT_EQ(sign->LocalPosition(), (Vec3{-0.8f, 1.7f, 0.0f}));
    EXPECT_EQ(ScoreBoardController::SignFactorText(*sign)->Text(), "");
    for (SceneObject* other : b.trumpfSigns)
        if (other != sign) EXPECT_FALSE(other->IsActive()) << other->Name();
    NewRound("a");
    EXPECT_EQ(b.gameCounter->Text(), "2 / 16");
    EXPECT_FALSE(sign->IsActive());
    b.SetTargetPoints(12);
    EXPECT_EQ(b.targetPoints, 12);
    EXPECT_EQ(b.targetPointsLabel->Text(), "2 / 12");
    // The trump stays in sight for the whole round.
    b.HideTrumpfColor();
    EXPECT_TRUE(b.GetTrumpfSign("a")->IsActive());
}

TEST_F(DifferenzlerBoard, SchieberCountersStayUntouched) {
    DifferenzlerScoreBoardController& b = Board();
    Spiel& spiel = NewRound();
    spiel.AddStich();
    b.AddStiche(1, 1);
    b.AddWeisPoints(1, 100);
    b.AddStichPoints(1, 20, 1);
    EXPECT_EQ(b.spielStiche, (ScoreBoardController::SeatArray{}));
    EXPECT_EQ(b.partieWeisPoints, (ScoreBoardController::SeatArray{}));
    EXPECT_EQ(b.partieStichPoints, (ScoreBoardController::SeatArray{}));
    EXPECT_EQ(b.GetMatchTeam(), 0);
}

TEST_F(DifferenzlerBoard, RestoreAndReset) {
    DifferenzlerScoreBoardController& b = Board();
    NewRound();
    b.SetTotalSpielPoints(3, 44);
    b.SetSpielDifferenzPoints(3, 6);
    b.SetPartieDifferenzPoints(3, 80);
    b.SetSpielAnsagePoints(3, 50);
    b.SetTotalSpielPoints(4, 44);  // not a seat: ignored
    EXPECT_EQ(b.totalSpielPoints, (ScoreBoardController::SeatArray{0, 0, 0, 44}));
    b.Reset();
    EXPECT_TRUE(b.spiele.empty());
    for (const auto* array : {&b.spielAnsagePoints, &b.spielDifferenzPoints,
                              &b.partieDifferenzPoints, &b.totalSpielPoints})
        EXPECT_EQ(*array, (ScoreBoardController::SeatArray{}));
    for (TextElement* label : {b.ansagePoints, b.points, b.diffPoints, b.totalPoints})
        EXPECT_EQ(label->Text(), "0");
}

TEST_F(DifferenzlerBoard, SliderValueIsShownAndKeptInRange) {
    DifferenzlerScoreBoardController& b = Board();
    EXPECT_EQ(b.sliderPoints->Text(), "0");
    b.SetSliderValue(72.8f);
    EXPECT_EQ(b.sliderPoints->Text(), "72");
    EXPECT_FLOAT_EQ(b.GetSliderValue(), 72.8f);
    b.SetSliderValue(400.0f);
    EXPECT_EQ(b.sliderPoints->Text(), "157");
    b.SetSliderValue(-3.0f);
    EXPECT_EQ(b.sliderPoints->Text(), "0");
}

}  // namespace
}  // namespace varnok::test
