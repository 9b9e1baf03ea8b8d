// The Schieber score board on the table: team labels, added points, totals, target, trump signs.
#include "table/ScoreBoardController.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ScoreBoardViewFixture.h"
#include "scene/TextMetrics.h"
#include "rules/CardDesk.h"
#include "scoring/TextPrefix.h"

namespace varnok::test {
namespace {

struct SchieberBoard : BoardViewTable, ::testing::Test {
    ScoreBoardModel& Board() {
        if (!board) {
            board = std::make_unique<ScoreBoardModel>(Settings(ScoreBoardSettings::Kind::Schieber));
            view = std::make_unique<ScoreBoardController>(scene, *board, prefs, texts, &host);
        }
        return *board;
    }
    ScoreBoardController& V() {
        Board();
        return *view;
    }
    std::unique_ptr<ScoreBoardModel> board;
    std::unique_ptr<ScoreBoardController> view;
};

// ---- Settings

TEST_F(SchieberBoard, EmptyStoreGivesTheDefaults) {
    ScoreBoardModel& b = Board();
    EXPECT_EQ(b.gameType, 0);
    EXPECT_EQ(b.gameMode, 0);
    EXPECT_EQ(b.targetType, 0);
    EXPECT_EQ(b.target, (GameTarget{GameTarget::Kind::Points, 1000}));
    EXPECT_EQ(b.weisSetting, 0);
    EXPECT_EQ(b.cardType, 0);
    EXPECT_TRUE(b.bigWeis);
    EXPECT_TRUE(b.four678Weis);
    EXPECT_TRUE(b.only3Colors);
    EXPECT_TRUE(b.showTrustSmiley);
    EXPECT_FALSE(b.continueGame);
    EXPECT_EQ(b.colorFactors, (std::vector<int>{1, 1, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(b.playerNames[0], "Player");
    EXPECT_EQ(b.playerNames[1], "Comp2");
    EXPECT_EQ(b.playerNames[3], "Comp4");
    EXPECT_GE(b.geberPlayer, 0);
    EXPECT_LE(b.geberPlayer, 2);
    EXPECT_EQ(b.winnerTeam, 0);
    EXPECT_EQ(V().totalPoints1Label->Text(), "0");
    EXPECT_EQ(V().totalPoints2Label->Text(), "0");
}

TEST_F(SchieberBoard, StoredSettingsAreRead) {
    prefs.Set(Keys::CARD_TYPE, 1);
    prefs.Set(Keys::TARGET_TYPE, 1);
    prefs.Set(Keys::TARGET_ROUNDS, 6);
    prefs.Set(Keys::TARGET_POINTS, 2500);
    prefs.Set(Keys::GAME_MODE, 3);
    prefs.Set(Keys::WEISEN, "1");
    prefs.Set(Keys::BIG_WEIS, false);
    prefs.SetString("Four678Weis", "no");
    prefs.Set(Keys::ONLY3_COLORS, false);
    prefs.Set(Keys::SHOW_SCHIEBER_SMILEY, false);
    prefs.Set(Keys::SHOW_COIFFEUR_SMILEY, true);
    prefs.Set(Keys::MY_NAME, "Ueli");
    ScoreBoardModel& b = Board();
    EXPECT_EQ(b.cardType, 1);
    EXPECT_EQ(b.targetType, 1);
    EXPECT_EQ(b.target, (GameTarget{GameTarget::Kind::Rounds, 6}));
    EXPECT_EQ(b.gameMode, 3);
    EXPECT_EQ(b.weisSetting, 1);
    EXPECT_FALSE(b.bigWeis);
    EXPECT_FALSE(b.four678Weis);  // only "1" is on
    EXPECT_FALSE(b.only3Colors);
    EXPECT_FALSE(b.showTrustSmiley);
    EXPECT_EQ(b.playerNames[0], "Ueli");
    // The sign pictures come from the card set's picture set.
    ASSERT_NE(V().GetTrumpfSign("a"), nullptr);
    EXPECT_EQ(V().GetTrumpfSign("a")->GetPicture().set, "trumpfcolors_1");
}

struct FactorCase {
    int gameType;
    std::vector<int> factors;
};

// ---- Seats

// ---- Counting

TEST_F(SchieberBoard, TrickPointsAreMultipliedByTheRoundFactor) {
    prefs.Set(Keys::GAME_TYPE, 1);  // a and c count double
    ScoreBoardModel& b = Board();
    Deal(b, "a", 0);
    ASSERT_EQ(b.CurrentSpiel()->trumpfFactor, 2);
    b.AddStichPoints(2, 30, 1);
    EXPECT_EQ(V().stichPoints1Label->Text(), "+60");
    EXPECT_EQ(V().stichPoints2Label->Text(), "");
    b.AddStichPoints(0, 12, 1);
    EXPECT_EQ(V().stichPoints1Label->Text(), "+84");  // the team's sum since the last fold
    EXPECT_EQ(b.spielStichPoints[2], 60);
    EXPECT_EQ(b.partieStichPoints[0], 24);
    EXPECT_EQ(b.GetTeamPartieStichPoints(1), 84);
    EXPECT_EQ(b.GetTeamSpielStichPoints(1), 84);
    EXPECT_EQ(b.GetTeamPartieTotalPoints(2), 0);

    b.ShowCounter();
    EXPECT_EQ(V().totalPoints1Label->Text(), "84");
    EXPECT_EQ(V().stichPoints1Label->Text(), "");
    EXPECT_EQ(b.stichStichPoints, (ScoreBoardModel::SeatArray{}));
    // After the fold the added-points label starts again from zero.
    b.AddStichPoints(0, 10, 1);
    EXPECT_EQ(V().stichPoints1Label->Text(), "+20");
    EXPECT_EQ(b.GetTeamPartieStichPoints(1), 104);
}

TEST_F(SchieberBoard, TripleFactorForObenabeCountsForTeamTwo) {
    prefs.Set(Keys::GAME_TYPE, 3);
    ScoreBoardModel& b = Board();
    Deal(b, "o", 3);
    ASSERT_EQ(b.CurrentSpiel()->trumpfFactor, 3);
    b.AddStichPoints(1, 25, 1);
    b.AddWeisPoints(3, 50);
    EXPECT_EQ(V().stichPoints2Label->Text(), "+75");
    EXPECT_EQ(V().weisPoints2Label->Text(), "+150");
    EXPECT_EQ(b.GetTeamPartieWeisPoints(2), 150);
    EXPECT_EQ(b.GetTeamSpielWeisPoints(2), 150);
    EXPECT_EQ(b.GetTeamPartieTotalPoints(2), 225);
    b.ShowCounter();
    EXPECT_EQ(V().totalPoints2Label->Text(), "225");
    EXPECT_EQ(V().weisPoints2Label->Text(), "");
    EXPECT_EQ(V().totalPoints1Label->Text(), "0");
}

TEST_F(SchieberBoard, CountingBeforeADealIsRefusedWithoutHarm) {
    ScoreBoardModel& b = Board();
    b.AddStichPoints(0, 20, 1);
    b.AddWeisPoints(1, 20);
    V().ShowTrumpfColor();
    V().ShowTrumpfCounter();
    V().RemoveStichCards(0);
    EXPECT_EQ(b.GetTeamPartieTotalPoints(1), 0);
    EXPECT_EQ(b.GetTeamPartieTotalPoints(2), 0);
    EXPECT_EQ(V().stichPoints1Label->Text(), "");
}

// ---- End of the game

struct PointsCase {
    int team1;
    int team2;
    int winner;
};

// ---- Names

TEST_F(SchieberBoard, TeamNamesAreJoinedAndShown) {
    ScoreBoardModel& b = Board();
    b.SetPlayerName("Bo", 0);
    b.SetPlayerName("Al", 2);
    b.SetPlayerName("Hans", 1);
    b.SetPlayerName("Ruedi", 3);
    EXPECT_EQ(b.GetTeamName(1), "Bo+Al");
    EXPECT_EQ(b.GetTeamName(2), "Hans+Ruedi");
    EXPECT_EQ(b.GetTeamName(0), "Hans+Ruedi");
    // The board names each team in seat order, as the dialogs do.
    EXPECT_EQ(V().teamName1Label->Text(), "Bo+Al");
    EXPECT_EQ(V().teamName2Label->Text(), "Hans+Ruedi");
    // Renaming the player does not swap the names.
    b.SetPlayerName("Alexandra", 0);
    EXPECT_EQ(V().teamName1Label->Text(), "Alexandra+Al");
}

// Measures a text as the team labels are set up.
float WidthAsLabel(Scene& scene, const TextElement& like, const std::string& text) {
    TextElement& probe = scene.CreateText("probe", nullptr, text);
    probe.SetFontSize(like.FontSize());
    probe.SetCharacterSize(like.CharacterSize());
    probe.SetBold(like.Bold());
    const float width = probe.GetWidth();
    scene.Destroy(probe);
    return width;
}

struct NameCase {
    std::string seat0, seat2;
    std::string lead, other;  // in seat order
};

TEST_F(SchieberBoard, LongTeamNamesAreCutByMeasuredWidth) {
    const std::vector<NameCase> cases = {
        {"Alexander", "Bo", "Alexander", "Bo"},
        {"Bo", "Alexander", "Bo", "Alexander"},
        {"Maximilian", "Bartholomew", "Maximilian", "Bartholomew"},
        {"Wolfgang-Amadeus", "Konstantinopel", "Wolfgang-Amadeus", "Konstantinopel"},
        {"Jürgen-Müller", "Zoë Öztürk", "Jürgen-Müller", "Zoë Öztürk"},
    };
    ScoreBoardModel& b = Board();
    for (const auto& c : cases) {
        b.SetPlayerName(c.seat0, 0);
        b.SetPlayerName(c.seat2, 2);
        const std::string shown = V().teamName1Label->Text();
        // The label reads some n characters of each name joined by "+".
        const auto plus = shown.find('+');
        ASSERT_NE(plus, std::string::npos) << shown;
        const std::string leadPart = shown.substr(0, plus), otherPart = shown.substr(plus + 1);
        EXPECT_EQ(c.lead.rfind(leadPart, 0), 0u) << shown;
        EXPECT_EQ(c.other.rfind(otherPart, 0), 0u) << shown;
        EXPECT_EQ(TextMetrics::Shared().Drawable(shown), shown) << "a character was split";
        EXPECT_FLOAT_EQ(ScoreBoardController::GetWidth(*V().teamName1Label),
                        WidthAsLabel(scene, *V().teamName1Label, shown));
        // n characters of each name (the shorter one whole once n passes it).
        const std::size_t n = std::max(TextPrefix::Length(leadPart), TextPrefix::Length(otherPart));
        EXPECT_EQ(leadPart, TextPrefix::Take(c.lead, n)) << shown;
        EXPECT_EQ(otherPart, TextPrefix::Take(c.other, n)) << shown;
        if (n < std::max(TextPrefix::Length(c.lead), TextPrefix::Length(c.other))) {
            // Cut: this text is the first that grew too wide, the one before still fitted.
            EXPECT_GT(V().teamName1Label->GetWidth(), ScoreBoardController::MAX_TEAM_NAME_WIDTH)
                << shown;
            ASSERT_GT(n, 1u);
            EXPECT_LE(WidthAsLabel(scene, *V().teamName1Label,
                                   TextPrefix::Take(c.lead, n - 1) + "+" +
                                       TextPrefix::Take(c.other, n - 1)),
                      ScoreBoardController::MAX_TEAM_NAME_WIDTH)
                << shown;
        }
    }
}

TEST_F(SchieberBoard, ShortNamesAreShownWhole) {
    ScoreBoardModel& b = Board();
    b.SetPlayerName("Alexander", 0);
    b.SetPlayerName("Bo", 2);
    // 12 characters at this size fit the 2.6 units of the label.
    ASSERT_LE(WidthAsLabel(scene, *V().teamName1Label, "Alexander+Bo"),
              ScoreBoardController::MAX_TEAM_NAME_WIDTH);
    EXPECT_EQ(V().teamName1Label->Text(), "Alexander+Bo");
    b.SetPlayerName("Maximilian", 0);
    b.SetPlayerName("Bartholomew", 2);
    EXPECT_NE(V().teamName1Label->Text(), "Maximilian+Bartholomew");  // too wide: cut
}

TEST_F(SchieberBoard, EmptyNamesDoNotBreakTheLabel) {
    ScoreBoardModel& b = Board();
    b.SetPlayerName("", 1);
    b.SetPlayerName("", 3);
    EXPECT_EQ(V().teamName2Label->Text(), "+");
    b.SetPlayerName("Anna", 9);  // not a seat
    EXPECT_EQ(b.playerNames[1], "");
}

TEST_F(SchieberBoard, PlayerNamesGoToTheCarpetByScreenPosition) {
    host.myPlayerNumber = 2;
    prefs.Set(Keys::GAME_MODE, 3);
    ScoreBoardModel& b = Board();
    b.SetPlayerName("Anna", 0);
    b.SetPlayerName("Beat", 1);
    V().ShowPlayerNames();
    ASSERT_EQ(host.names.size(), 4u);
    EXPECT_EQ(host.names[0], (std::pair<std::string, int>{"*Anna*", 2}));
    EXPECT_EQ(host.names[1], (std::pair<std::string, int>{"Beat", 3}));
    EXPECT_EQ(host.names[2], (std::pair<std::string, int>{"Comp3", 0}));
    EXPECT_EQ(host.names[3], (std::pair<std::string, int>{"Comp4", 1}));
}

TEST_F(SchieberBoard, RoomNameAndTarget) {
    ScoreBoardModel& b = Board();
    V().SetRoomName("Stammtisch");
    EXPECT_EQ(V().roomNameLabel->Text(), "Stammtisch");
    V().SetRoomName({});
    EXPECT_EQ(V().roomNameLabel->Text(), "");
    b.SetTarget(b.settings.TargetOf(1500));
    EXPECT_EQ(b.target, (GameTarget{GameTarget::Kind::Points, 1500}));
    EXPECT_EQ(V().targetPointsLabel->Text(), "1500 Points");
    b.targetType = 1;
    b.SetTarget(b.settings.TargetOf(8));
    EXPECT_EQ(V().targetPointsLabel->Text(), "8 Rounds");
    // A target of the other kind set on the board takes the stored choice along.
    b.SetTarget({GameTarget::Kind::Points, 2000});
    EXPECT_EQ(b.targetType, 0);
    EXPECT_EQ(V().targetPointsLabel->Text(), "2000 Points");
}

// ---- Display

TEST_F(SchieberBoard, LabelsHangUnderOneRootAtTheTopLeft) {
    scene.Camera().SetPixelSize(1600, 900);
    scene.Camera().SetSafeArea({80.0f, 0.0f, 1600.0f, 900.0f});
    ScoreBoardModel& b = Board();
    SceneObject* root = scene.Find("ScoreBoard");
    ASSERT_EQ(root, &V().Root());
    EXPECT_EQ(scene.RootCount(), 1u);
    for (TextElement* label : {V().teamName1Label, V().teamName2Label, V().totalPoints1Label,
                               V().totalPoints2Label, V().stichPoints1Label, V().stichPoints2Label,
                               V().weisPoints1Label, V().weisPoints2Label, V().targetPointsLabel,
                               V().roomNameLabel})
        EXPECT_TRUE(label->IsDescendantOf(*root)) << label->Name();
    EXPECT_EQ(scene.Find("ScoreBoard/TeamName1"), V().teamName1Label);

    const Rect visible = scene.Camera().VisibleRect();
    const float safeLeft = scene.Camera().ScreenToWorld({80.0f, 0.0f}).x;
    const Vec3 centre = root->Position();
    EXPECT_NEAR(centre.x - root->PictureSize().x / 2, safeLeft, 1e-4);
    EXPECT_NEAR(centre.y + root->PictureSize().y / 2, visible.yMax, 1e-4);
}

TEST_F(SchieberBoard, TrumpSignShowsFactorBesideTheTrumpTeam) {
    prefs.Set(Keys::GAME_TYPE, 1);
    ScoreBoardModel& b = Board();
    ASSERT_EQ(V().trumpfSigns.size(), 11u);
    Deal(b, "c", 2);
    V().ShowTrumpfColor();
    for (SceneObject* sign : V().trumpfSigns)
        EXPECT_EQ(sign->IsActiveSelf(), sign->Name() == "c") << sign->Name();
    SceneObject& c = *V().GetTrumpfSign("c");
    EXPECT_EQ(c.GetPicture().index, 2);
    EXPECT_EQ(ScoreBoardController::SignFactorText(c)->Text(), "2x");
    EXPECT_EQ(c.LocalPosition(), (Vec3{0.8f, 0.8f, 0.0f}));

    Deal(b, "b", 3);
    V().ShowTrumpfColor();
    SceneObject& bSign = *V().GetTrumpfSign("b");
    EXPECT_TRUE(bSign.IsActiveSelf());
    EXPECT_FALSE(c.IsActiveSelf());
    EXPECT_EQ(ScoreBoardController::SignFactorText(bSign)->Text(), "1x");
    EXPECT_EQ(bSign.LocalPosition(), (Vec3{0.8f, -1.2f, 0.0f}));

    V().HideTrumpfColor();
    for (SceneObject* sign : V().trumpfSigns) EXPECT_FALSE(sign->IsActive());
}

TEST_F(SchieberBoard, TrumpCounterCountsTheTrumpsStillOut) {
    ScoreBoardModel& b = Board();
    Spiel& spiel = Deal(b, "d", 0);
    V().ShowTrumpfColor();
    TextElement* counter = ScoreBoardController::SignCounterText(*V().GetTrumpfSign("d"));
    V().ShowTrumpfCounter();
    EXPECT_EQ(counter->Text(), "") << "the counter is off by default";

    prefs.Set(Keys::SHOW_TRUMPF_COUNTER, true);
    V().ShowTrumpfCounter();
    EXPECT_EQ(counter->Text(), "9");
    Stich& stich = spiel.AddStich();
    stich.AddCard(table.desk.GetCardByName("d09"));
    stich.AddCard(table.desk.GetCardByName("a06"));
    stich.AddCard(table.desk.GetCardByName("d50"));
    V().ShowTrumpfCounter();
    EXPECT_EQ(counter->Text(), "7");
    V().HideTrumpfColor();
    EXPECT_EQ(counter->Text(), "");

    Deal(b, "o", 0);
    V().ShowTrumpfColor();
    V().ShowTrumpfCounter();
    EXPECT_EQ(ScoreBoardController::SignCounterText(*V().GetTrumpfSign("o"))->Text(), "");
}

TEST_F(SchieberBoard, ResetStartsANewGameButKeepsSettingsAndNames) {
    ScoreBoardModel& b = Board();
    b.SetPlayerName("Anna", 1);
    Deal(b, "a", 0);
    b.AddStichPoints(0, 40, 1);
    b.AddWeisPoints(1, 20);
    b.AddStiche(0, 1);
    b.ShowCounter();
    b.AddStichPoints(2, 10, 1);
    b.continueGame = true;
    b.SetPartieStichPoints(0, 2000);
    ASSERT_EQ(b.GetWinnerTeam(), 1);
    b.SetGeberPlayer(2);
    b.Reset();
    EXPECT_TRUE(b.spiele.empty());
    for (const auto* array : {&b.partieStichPoints, &b.partieWeisPoints, &b.partieStiche,
                              &b.spielStichPoints, &b.spielWeisPoints, &b.spielStiche,
                              &b.stichStichPoints, &b.stichWeisPoints})
        EXPECT_EQ(*array, (ScoreBoardModel::SeatArray{}));
    EXPECT_EQ(V().totalPoints1Label->Text(), "0");
    EXPECT_EQ(V().totalPoints2Label->Text(), "0");
    EXPECT_EQ(V().stichPoints1Label->Text(), "");
    EXPECT_EQ(V().weisPoints2Label->Text(), "");
    EXPECT_EQ(b.winnerTeam, 0);
    EXPECT_FALSE(b.continueGame);
    EXPECT_EQ(b.playerNames[1], "Anna");
    EXPECT_EQ(b.geberPlayer, 2);
    EXPECT_EQ(b.colorFactors, (std::vector<int>{1, 1, 1, 1, 0, 0, 0, 0}));
}

TEST_F(SchieberBoard, TrickCardsLeaveTowardsTheWinner) {
    scene.Camera().SetPixelSize(1600, 900);
    ScoreBoardModel& b = Board();
    Spiel& spiel = Deal(b, "a", 0);
    Stich& stich = spiel.AddStich();
    for (const char* name : {"a06", "a07", "a08", "a09"})
        stich.cards.push_back(table.desk.GetCardByName(name));
    const Rect screen = scene.Camera().VisibleRect();
    const Vec3 c = host.carpetCenter;
    const float h = host.cardHeight;
    const Vec3 expected[4] = {{c.x, screen.yMin - h, c.z},
                              {screen.xMax + h, c.y, c.z},
                              {c.x, screen.yMax + h, c.z},
                              {screen.xMin - h, c.y, c.z}};
    for (int winner = 0; winner < 4; ++winner) {
        host.moves.clear();
        V().RemoveStichCards(winner);
        ASSERT_EQ(host.moves.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(host.moves[i].card, stich.cards[i]->id);
            EXPECT_EQ(host.moves[i].target, expected[winner]) << "winner " << winner;
            // Exactly one arrival is reported per cleared trick.
            EXPECT_EQ(host.moves[i].sendOnCardPlay, i == 3);
        }
    }
    // The undo stays until the next card is played, after the trick has gone.
    EXPECT_EQ(host.undoHidden, 0);
    EXPECT_EQ(host.logHidden, 4);
    EXPECT_EQ(host.counterCleared, 4);

    host.moves.clear();
    V().RemoveStichCards(4);
    EXPECT_TRUE(host.moves.empty());
    EXPECT_EQ(host.undoHidden, 0);
    EXPECT_EQ(host.counterCleared, 5);
}

}  // namespace
}  // namespace varnok::test
