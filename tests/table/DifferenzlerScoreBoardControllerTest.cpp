// The Differenzler score board on the table: the own figures, the round counter, the slider, the sign.
#include "table/DifferenzlerScoreBoardController.h"

#include <gtest/gtest.h>

#include "ScoreBoardViewFixture.h"

namespace varnok::test {
namespace {

struct DifferenzlerBoard : BoardViewTable, ::testing::Test {
    DifferenzlerScoreBoardModel& Board() {
        if (!board) {
            board = std::make_unique<DifferenzlerScoreBoardModel>(
                Settings(ScoreBoardSettings::Kind::Differenzler));
            view = std::make_unique<DifferenzlerScoreBoardController>(scene, *board, prefs, texts, &host);
        }
        return *board;
    }
    DifferenzlerScoreBoardController& V() {
        Board();
        return *view;
    }
    // A new round with its trump shown, as the client does on the trump message.
    Spiel& NewRound(const std::string& trumpf = "b") {
        Spiel& spiel = Deal(Board(), trumpf, -1);
        Board().ResetTotalSpielPoints();
        V().ShowTrumpfColor();
        return spiel;
    }
    std::unique_ptr<DifferenzlerScoreBoardModel> board;
    std::unique_ptr<DifferenzlerScoreBoardController> view;
};

TEST_F(DifferenzlerBoard, StartsAsADifferenzlerGame) {
    prefs.Set(Keys::WEISEN, "0");
    prefs.Set(Keys::GAME_TYPE, 3);
    DifferenzlerScoreBoardModel& b = Board();
    EXPECT_EQ(b.gameType, 6);
    EXPECT_EQ(b.weisSetting, 1);
    EXPECT_EQ(b.target, (GameTarget{GameTarget::Kind::Games, 16}));
    EXPECT_EQ(V().ansagePointsLabel->Text(), "Bid");
    EXPECT_EQ(V().pointsLabel->Text(), "Points");
    EXPECT_EQ(V().diffPointsLabel->Text(), "Difference");
    for (TextElement* label : {V().ansagePoints, V().points, V().diffPoints, V().totalPoints})
        EXPECT_EQ(label->Text(), "0") << label->Name();
    EXPECT_FALSE(V().teamName1Label->IsActive());
    EXPECT_TRUE(V().gameCounter->IsDescendantOf(V().Root()));
}

TEST_F(DifferenzlerBoard, DifferenceFollowsEveryTrick) {
    DifferenzlerScoreBoardModel& b = Board();
    Spiel& spiel = NewRound();
    for (int seat = 0; seat < 4; ++seat) b.SetSpielAnsagePoints(seat, 40);
    V().SetAnsagePoints(40);
    EXPECT_EQ(V().ansagePoints->Text(), "40");

    spiel.AddStich();
    b.AddStichPoints(0, 25, 1);
    EXPECT_EQ(b.spielDifferenzPoints[0], 15);
    EXPECT_EQ(V().diffPoints->Text(), "15");
    EXPECT_EQ(V().points->Text(), "25");
    spiel.AddStich();
    b.AddStichPoints(0, 20, 1);
    EXPECT_EQ(V().diffPoints->Text(), "5");
    spiel.AddStich();
    b.AddStichPoints(0, 45, 1);
    EXPECT_EQ(V().diffPoints->Text(), "50");
    EXPECT_EQ(b.totalSpielPoints[0], 90);
    // Seats without tricks stand at their whole announcement.
    EXPECT_EQ(b.spielDifferenzPoints, (ScoreBoardModel::SeatArray{50, 40, 40, 40}));
    // Nothing is folded into the game before the round is over.
    EXPECT_EQ(b.partieDifferenzPoints, (ScoreBoardModel::SeatArray{}));
}

TEST_F(DifferenzlerBoard, RoundIsFoldedIntoTheGameAfterItsNinthTrick) {
    DifferenzlerScoreBoardModel& b = Board();
    Spiel& spiel = NewRound();
    const int ansage[4] = {0, 50, 60, 47};
    for (int seat = 0; seat < 4; ++seat) b.SetSpielAnsagePoints(seat, ansage[seat]);
    // Seat 0 announced nothing and takes nothing: its difference is 0.
    const int winners[9] = {1, 2, 3, 1, 2, 3, 1, 2, 3};
    const int trickPoints[9] = {20, 15, 10, 30, 25, 12, 5, 20, 20};
    for (int t = 0; t < 9; ++t) {
        spiel.AddStich();
        b.AddStichPoints(winners[t], trickPoints[t], 1);
        if (t < 8) EXPECT_EQ(b.partieDifferenzPoints, (ScoreBoardModel::SeatArray{}));
    }
    EXPECT_EQ(b.totalSpielPoints, (ScoreBoardModel::SeatArray{0, 55, 60, 42}));
    EXPECT_EQ(b.spielDifferenzPoints, (ScoreBoardModel::SeatArray{0, 5, 0, 5}));
    EXPECT_EQ(b.partieDifferenzPoints, (ScoreBoardModel::SeatArray{0, 5, 0, 5}));
    // The own game total is shown at the next fold of the display.
    b.ShowCounter();
    EXPECT_EQ(V().totalPoints->Text(), "0");

    // The next round starts its figures afresh and keeps the game totals.
    Spiel& next = NewRound("c");
    EXPECT_EQ(b.totalSpielPoints, (ScoreBoardModel::SeatArray{}));
    EXPECT_EQ(V().points->Text(), "0");
    EXPECT_EQ(V().diffPoints->Text(), "");
    EXPECT_EQ(V().ansagePoints->Text(), "");
    for (int seat = 0; seat < 4; ++seat) b.SetSpielAnsagePoints(seat, 10);
    for (int t = 0; t < 9; ++t) {
        next.AddStich();
        b.AddStichPoints(0, t == 8 ? 20 : 0, 1);
    }
    EXPECT_EQ(b.partieDifferenzPoints, (ScoreBoardModel::SeatArray{10, 15, 10, 15}));
    b.ShowCounter();
    EXPECT_EQ(V().totalPoints->Text(), "10");
}

TEST_F(DifferenzlerBoard, TheBoardShowsTheOwnSeat) {
    host.myPlayerNumber = 2;
    DifferenzlerScoreBoardModel& b = Board();
    Spiel& spiel = NewRound();
    b.SetSpielAnsagePoints(2, 70);
    b.SetSpielAnsagePoints(0, 10);
    b.SetPartieDifferenzPoints(2, 33);
    spiel.AddStich();
    b.AddStichPoints(0, 30, 1);
    EXPECT_EQ(V().points->Text(), "0");
    EXPECT_EQ(V().diffPoints->Text(), "70");
    EXPECT_EQ(V().totalPoints->Text(), "33");
    spiel.AddStich();
    b.AddStichPoints(2, 30, 1);
    EXPECT_EQ(V().points->Text(), "30");
    EXPECT_EQ(V().diffPoints->Text(), "40");
}

struct RankCase {
    ScoreBoardModel::SeatArray totals;
    ScoreBoardModel::SeatArray ranks;
    int winner;
};

TEST_F(DifferenzlerBoard, RoundCounter) {
    DifferenzlerScoreBoardModel& b = Board();
    NewRound("d");
    EXPECT_EQ(V().gameCounter->Text(), "1 / 16");
    SceneObject* sign = V().GetTrumpfSign("d");
    ASSERT_NE(sign, nullptr);
    EXPECT_TRUE(sign->IsActive());
    EXPECT_EQ(sign->LocalPosition(), (Vec3{-0.8f, 1.7f, 0.0f}));
    EXPECT_EQ(ScoreBoardController::SignFactorText(*sign)->Text(), "");
    for (SceneObject* other : V().trumpfSigns)
        if (other != sign) EXPECT_FALSE(other->IsActive()) << other->Name();
    NewRound("a");
    EXPECT_EQ(V().gameCounter->Text(), "2 / 16");
    EXPECT_FALSE(sign->IsActive());
    b.SetTarget(b.settings.TargetOf(12));
    EXPECT_EQ(b.target, (GameTarget{GameTarget::Kind::Games, 12}));
    EXPECT_EQ(V().targetPointsLabel->Text(), "2 / 12");
    // The trump stays in sight for the whole round.
    V().HideTrumpfColor();
    EXPECT_TRUE(V().GetTrumpfSign("a")->IsActive());
}

TEST_F(DifferenzlerBoard, RestoreAndReset) {
    DifferenzlerScoreBoardModel& b = Board();
    NewRound();
    b.SetTotalSpielPoints(3, 44);
    b.SetSpielDifferenzPoints(3, 6);
    b.SetPartieDifferenzPoints(3, 80);
    b.SetSpielAnsagePoints(3, 50);
    b.SetTotalSpielPoints(4, 44);  // not a seat: ignored
    EXPECT_EQ(b.totalSpielPoints, (ScoreBoardModel::SeatArray{0, 0, 0, 44}));
    b.Reset();
    EXPECT_TRUE(b.spiele.empty());
    for (const auto* array : {&b.spielAnsagePoints, &b.spielDifferenzPoints,
                              &b.partieDifferenzPoints, &b.totalSpielPoints})
        EXPECT_EQ(*array, (ScoreBoardModel::SeatArray{}));
    for (TextElement* label : {V().ansagePoints, V().points, V().diffPoints, V().totalPoints})
        EXPECT_EQ(label->Text(), "0");
}

TEST_F(DifferenzlerBoard, SliderValueIsShownAndKeptInRange) {
    DifferenzlerScoreBoardModel& b = Board();
    EXPECT_EQ(V().sliderPoints->Text(), "0");
    V().SetSliderValue(72.8f);
    EXPECT_EQ(V().sliderPoints->Text(), "72");
    EXPECT_FLOAT_EQ(V().GetSliderValue(), 72.8f);
    V().SetSliderValue(400.0f);
    EXPECT_EQ(V().sliderPoints->Text(), "157");
    V().SetSliderValue(-3.0f);
    EXPECT_EQ(V().sliderPoints->Text(), "0");
}

}  // namespace
}  // namespace varnok::test
