// Tests of the Schieber score board: settings, counting with factors, winners, labels, signs.
#include "scoring/ScoreBoardController.h"

#include <gtest/gtest.h>

#include <climits>

#include "ScoreBoardFixture.h"
#include "platform/TextMetrics.h"
#include "rules/CardDesk.h"
#include "scoring/TextPrefix.h"

namespace varnok::test {
namespace {

struct SchieberBoard : BoardTable, ::testing::Test {
    ScoreBoardController& Board() {
        if (!board) board = std::make_unique<ScoreBoardController>(scene, prefs, texts, &host);
        return *board;
    }
    std::unique_ptr<ScoreBoardController> board;
};

// ---- Settings

TEST_F(SchieberBoard, EmptyStoreGivesTheDefaults) {
    ScoreBoardController& b = Board();
    EXPECT_EQ(b.gameType, 0);
    EXPECT_EQ(b.gameMode, 0);
    EXPECT_EQ(b.targetType, 0);
    EXPECT_EQ(b.targetPoints, 1000);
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
    EXPECT_EQ(b.totalPoints1Label->Text(), "0");
    EXPECT_EQ(b.totalPoints2Label->Text(), "0");
}

TEST_F(SchieberBoard, StoredSettingsAreRead) {
    prefs.SetInt("CardType", 1);
    prefs.SetInt("Targettype", 1);
    prefs.SetInt("TargetRounds", 6);
    prefs.SetInt("TargetPoints", 2500);
    prefs.SetInt("GameMode", 3);
    prefs.SetString("Weisen", "1");
    prefs.SetString("BigWeis", "0");
    prefs.SetString("Four678Weis", "no");
    prefs.SetString("Only3Colors", "0");
    prefs.SetString("ShowSchieberSmiley", "0");
    prefs.SetString("ShowCoiffeurSmiley", "1");
    prefs.SetString("MyName", "Ueli");
    ScoreBoardController& b = Board();
    EXPECT_EQ(b.cardType, 1);
    EXPECT_EQ(b.targetType, 1);
    EXPECT_EQ(b.targetPoints, 6);
    EXPECT_EQ(b.gameMode, 3);
    EXPECT_EQ(b.weisSetting, 1);
    EXPECT_FALSE(b.bigWeis);
    EXPECT_FALSE(b.four678Weis);  // only "1" is on
    EXPECT_FALSE(b.only3Colors);
    EXPECT_FALSE(b.showTrustSmiley);
    EXPECT_EQ(b.playerNames[0], "Ueli");
    // The sign pictures come from the card set's picture set.
    ASSERT_NE(b.GetTrumpfSign("a"), nullptr);
    EXPECT_EQ(b.GetTrumpfSign("a")->GetPicture().set, "trumpfcolors_1");
}

TEST_F(SchieberBoard, MalformedMeldSettingFallsBackToMelds) {
    prefs.SetString("Weisen", "yes please");
    EXPECT_EQ(Board().weisSetting, 0);
}

struct FactorCase {
    int gameType;
    std::vector<int> factors;
};

TEST_F(SchieberBoard, FactorsFollowTheGameType) {
    const std::vector<FactorCase> cases = {
        {0, {1, 1, 1, 1, 0, 0, 0, 0}}, {1, {2, 1, 2, 1, 0, 0, 0, 0}},
        {2, {1, 1, 1, 1, 1, 1, 0, 0}}, {3, {2, 1, 2, 1, 3, 3, 0, 0}},
        // Game type 4 with no factor stored: every mode counts once.
        {4, {1, 1, 1, 1, 1, 1, 1, 1}},
        // Not a Schieber kind: the stored value reads as game type 0.
        {5, {1, 1, 1, 1, 0, 0, 0, 0}}, {6, {1, 1, 1, 1, 0, 0, 0, 0}},
        {99, {1, 1, 1, 1, 0, 0, 0, 0}}, {-1, {1, 1, 1, 1, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        Scene s;
        prefs.SetInt("GameType", c.gameType);
        ScoreBoardController b(s, prefs, texts);
        EXPECT_EQ(b.gameType, c.gameType <= 4 && c.gameType >= 0 ? c.gameType : 0);
        EXPECT_EQ(b.colorFactors, c.factors) << "game type " << c.gameType;
        EXPECT_EQ(b.weisSetting, 0) << "game type " << c.gameType;
    }
}

TEST_F(SchieberBoard, TargetsOutsideTheirRangeReadAsTheDefault) {
    struct Case {
        int targetType;
        int stored;
        int target;
    };
    const Case cases[] = {{0, 0, 1000},    {0, INT_MIN, 1000}, {0, 99, 1000},  {0, 100, 100},
                          {0, 2500, 2500}, {1, 0, 4},          {1, -4, 4},     {1, 3, 4},
                          {1, 4, 4},       {1, 12, 12}};
    for (const Case& c : cases) {
        Scene s;
        prefs.SetInt("Targettype", c.targetType);
        prefs.SetInt(c.targetType ? "TargetRounds" : "TargetPoints", c.stored);
        ScoreBoardController b(s, prefs, texts);
        EXPECT_EQ(b.targetPoints, c.target) << c.targetType << " " << c.stored;
    }
    prefs.SetString("Weisen", "5");
    Scene s;
    EXPECT_EQ(ScoreBoardController(s, prefs, texts).weisSetting, 0) << "\"Weisen\" 5 reads as melds played";
}

TEST_F(SchieberBoard, GameTypeFourTakesTheStoredFactorsAndRepeatsTheSlalomFactor) {
    prefs.SetInt("GameType", 4);
    const int stored[7] = {3, 0, 2, 1, 4, 5, 6};
    for (int k = 0; k < 7; ++k) prefs.SetInt("trumpfFactor" + std::to_string(k + 1), stored[k]);
    EXPECT_EQ(Board().colorFactors, (std::vector<int>{3, 0, 2, 1, 4, 5, 6, 6}));
    EXPECT_EQ(board->GetColorFActorsAsString(), "3,0,2,1,4,5,6,6");
    EXPECT_EQ(board->GetColorFActorsAsStringWithoutZero(), "3,1,2,1,4,5,6,6");
}

TEST_F(SchieberBoard, FactorTexts) {
    ScoreBoardController& b = Board();
    EXPECT_EQ(b.GetColorFActorsAsStringWithoutZero(), "1,1,1,1,0,0,0,0");
    b.colorFactors = {0, 3, 0, 2, 4, 0, 1, 1};
    EXPECT_EQ(b.GetColorFActorsAsString(), "0,3,0,2,4,0,1,1");
    EXPECT_EQ(b.GetColorFActorsAsStringWithoutZero(), "1,3,1,2,4,0,1,1");
}

TEST_F(SchieberBoard, CardColorsAreTheSchieberList) {
    EXPECT_EQ(&Board().GetCardColors(), &CardDesk::CARD_COLORS);
}

TEST_F(SchieberBoard, NewRoundsCarryTheMeldRules) {
    prefs.SetString("BigWeis", "0");
    ScoreBoardController& b = Board();
    Spiel& first = b.AddSpiel(table.Players(), &table.desk);
    Spiel& second = b.AddSpiel(table.Players(), &table.desk);
    ASSERT_EQ(b.spiele.size(), 2u);
    EXPECT_EQ(b.CurrentSpiel(), &second);
    EXPECT_NE(&first, &second);
    EXPECT_FALSE(second.bigWeis);
    EXPECT_TRUE(second.four678Weis);
    EXPECT_EQ(second.cardDesk, &table.desk);
    EXPECT_EQ(second.players[3], table.seats[3].get());
}

// ---- Seats

TEST_F(SchieberBoard, SeatsGoRound) {
    ScoreBoardController& b = Board();
    b.SetNextPlayer(3);
    b.SetNextPlayer();
    EXPECT_EQ(b.nextPlayer, 0);
    b.SetNextPlayer(7);
    EXPECT_EQ(b.nextPlayer, 0);
    b.SetNextPlayer(2);
    EXPECT_EQ(b.nextPlayer, 2);
    b.SetGeberPlayer(3);
    EXPECT_EQ(b.GetCoiffeurAnsagePlayer(), 0);
    b.SetGeberPlayer();
    EXPECT_EQ(b.geberPlayer, 0);
    EXPECT_EQ(b.GetCoiffeurAnsagePlayer(), 1);
}

// ---- Counting

TEST_F(SchieberBoard, TrickPointsAreMultipliedByTheRoundFactor) {
    prefs.SetInt("GameType", 1);  // a and c count double
    ScoreBoardController& b = Board();
    Deal(b, "a", 0);
    ASSERT_EQ(b.CurrentSpiel()->trumpfFactor, 2);
    b.AddStichPoints(2, 30, 1);
    EXPECT_EQ(b.stichPoints1Label->Text(), "+60");
    EXPECT_EQ(b.stichPoints2Label->Text(), "");
    b.AddStichPoints(0, 12, 1);
    EXPECT_EQ(b.stichPoints1Label->Text(), "+84");  // the team's sum since the last fold
    EXPECT_EQ(b.spielStichPoints[2], 60);
    EXPECT_EQ(b.partieStichPoints[0], 24);
    EXPECT_EQ(b.GetTeamPartieStichPoints(1), 84);
    EXPECT_EQ(b.GetTeamSpielStichPoints(1), 84);
    EXPECT_EQ(b.GetTeamPartieTotalPoints(2), 0);

    b.ShowCounter();
    EXPECT_EQ(b.totalPoints1Label->Text(), "84");
    EXPECT_EQ(b.stichPoints1Label->Text(), "");
    EXPECT_EQ(b.stichStichPoints, (ScoreBoardController::SeatArray{}));
    // After the fold the added-points label starts again from zero.
    b.AddStichPoints(0, 10, 1);
    EXPECT_EQ(b.stichPoints1Label->Text(), "+20");
    EXPECT_EQ(b.GetTeamPartieStichPoints(1), 104);
}

TEST_F(SchieberBoard, TripleFactorForObenabeCountsForTeamTwo) {
    prefs.SetInt("GameType", 3);
    ScoreBoardController& b = Board();
    Deal(b, "o", 3);
    ASSERT_EQ(b.CurrentSpiel()->trumpfFactor, 3);
    b.AddStichPoints(1, 25, 1);
    b.AddWeisPoints(3, 50);
    EXPECT_EQ(b.stichPoints2Label->Text(), "+75");
    EXPECT_EQ(b.weisPoints2Label->Text(), "+150");
    EXPECT_EQ(b.GetTeamPartieWeisPoints(2), 150);
    EXPECT_EQ(b.GetTeamSpielWeisPoints(2), 150);
    EXPECT_EQ(b.GetTeamPartieTotalPoints(2), 225);
    b.ShowCounter();
    EXPECT_EQ(b.totalPoints2Label->Text(), "225");
    EXPECT_EQ(b.weisPoints2Label->Text(), "");
    EXPECT_EQ(b.totalPoints1Label->Text(), "0");
}

TEST_F(SchieberBoard, TricksAndMatch) {
    ScoreBoardController& b = Board();
    Deal(b, "b", 1);
    for (int i = 0; i < 5; ++i) b.AddStiche(0, 1);
    b.AddStiche(2, 3);
    EXPECT_EQ(b.GetMatchTeam(), 0);
    b.AddStiche(2, 1);
    EXPECT_EQ(b.GetTeamSpielStiche(1), 9);
    EXPECT_EQ(b.GetMatchTeam(), 1);
    EXPECT_EQ(b.partieStiche[0], 5);

    // The authority reports the last trick with its 5 and the 100 of the match.
    b.AddStichPoints(0, 157 + 100, 1);
    EXPECT_EQ(b.GetTeamPartieTotalPoints(1), 257);

    b.ResetSpielPoints();
    EXPECT_EQ(b.GetMatchTeam(), 0);
    EXPECT_EQ(b.partieStiche[0], 5);
    b.AddStiche(3, 9);
    EXPECT_EQ(b.GetMatchTeam(), 2);
}

TEST_F(SchieberBoard, TeamRoundResultsGoToTheFirstSeat) {
    ScoreBoardController& b = Board();
    b.spielStichPoints = {5, 6, 7, 8};
    b.SetTeamSpielStichPoints(1, 100);
    b.SetTeamSpielStichPoints(2, 57);
    b.SetTeamSpielStichPoints(0, 999);
    b.SetTeamSpielStichPoints(3, 999);
    EXPECT_EQ(b.spielStichPoints, (ScoreBoardController::SeatArray{100, 57, 0, 0}));
    b.SetTeamSpielWeisPoints(2, 20);
    EXPECT_EQ(b.spielWeisPoints, (ScoreBoardController::SeatArray{0, 20, 0, 0}));
    b.SetTeamSpielStiche(1, 9);
    EXPECT_EQ(b.GetMatchTeam(), 1);
    b.SetPartieStichPoints(3, 40);
    b.SetPartieWeisPoints(1, 20);
    b.SetPartieStiche(1, 2);
    EXPECT_EQ(b.GetTeamPartieTotalPoints(2), 60);
    EXPECT_EQ(b.partieStiche[1], 2);
}

TEST_F(SchieberBoard, OpenPointsGoNegativeOncePassed) {
    ScoreBoardController& b = Board();
    b.SetPartieStichPoints(1, 600);
    b.SetPartieWeisPoints(3, 100);
    EXPECT_EQ(b.GetOpenPoints(2), 300);
    EXPECT_EQ(b.GetOpenPoints(1), 1000);
    b.SetPartieStichPoints(3, 400);
    EXPECT_EQ(b.GetOpenPoints(2), -100);
}

TEST_F(SchieberBoard, SchieberIgnoresTheVariantOperations) {
    ScoreBoardController& b = Board();
    Deal(b, "a", 0);
    b.AddStichPoints(0, 20, 1);
    b.SubPartieStichPoints(0, 20, 1);
    b.SetCoiffeurSpielStichPoints(0, 0, 500);
    b.SetTotalSpielPoints(1, 30);
    b.SetSpielAnsagePoints(1, 30);
    b.SetSpielDifferenzPoints(1, 30);
    b.SetPartieDifferenzPoints(1, 30);
    EXPECT_EQ(b.partieStichPoints[0], 20);
    EXPECT_EQ(b.totalSpielPoints, (ScoreBoardController::SeatArray{}));
    EXPECT_EQ(b.partieDifferenzPoints, (ScoreBoardController::SeatArray{}));
    EXPECT_EQ(b.GetRank(3), 0);
    EXPECT_EQ(b.GetCoiffeurWinnerTeam(), 0);
    // The Coiffeur factor rows are left alone outside Coiffeur.
    b.ResetCoiffeurColorFactors(1, 0);
    EXPECT_EQ(b.colorFactors, (std::vector<int>{1, 1, 1, 1, 0, 0, 0, 0}));
}

TEST_F(SchieberBoard, CountingBeforeADealIsRefusedWithoutHarm) {
    ScoreBoardController& b = Board();
    b.AddStichPoints(0, 20, 1);
    b.AddWeisPoints(1, 20);
    b.ShowTrumpfColor();
    b.ShowTrumpfCounter();
    b.RemoveStichCards(0);
    EXPECT_EQ(b.GetTeamPartieTotalPoints(1), 0);
    EXPECT_EQ(b.GetTeamPartieTotalPoints(2), 0);
    EXPECT_EQ(b.stichPoints1Label->Text(), "");
}

// ---- End of the game

struct PointsCase {
    int team1;
    int team2;
    int winner;
};

TEST_F(SchieberBoard, PointsTargetWinner) {
    const std::vector<PointsCase> cases = {
        {0, 0, 0},        {999, 999, 0},     {1000, 0, 1},     {999, 1000, 2},
        {1000, 1010, 1},  // both at the target: team 1 is asked first
        {1200, 1000, 1},  {0, 1500, 2},
    };
    for (const auto& c : cases) {
        Scene s;
        ScoreBoardController b(s, prefs, texts);
        b.SetPartieStichPoints(0, c.team1);
        b.SetPartieStichPoints(1, c.team2);
        EXPECT_EQ(b.GetWinnerTeam(), c.winner) << c.team1 << " : " << c.team2;
        EXPECT_EQ(b.winnerTeam, c.winner);
    }
}

TEST_F(SchieberBoard, PointsTargetReachedDuringARoundIsKept) {
    ScoreBoardController& b = Board();
    Spiel& spiel = Deal(b, "c", 1);
    AddTricks(spiel, 3);
    b.SetPartieStichPoints(0, 900);
    b.SetPartieWeisPoints(1, 995);
    EXPECT_EQ(b.GetWinnerTeam(), 0);
    b.AddWeisPoints(3, 20);  // a meld in the middle of the round crosses the target
    EXPECT_EQ(b.GetWinnerTeam(), 2);
    // Once stored, later points do not change the winner.
    b.AddStichPoints(0, 150, 1);
    EXPECT_GE(b.GetTeamPartieTotalPoints(1), 1000);
    EXPECT_EQ(b.GetWinnerTeam(), 2);
    b.Reset();
    EXPECT_EQ(b.winnerTeam, 0);
}

TEST_F(SchieberBoard, RoundsTargetWaitsForTheLastTrickOfTheLastRound) {
    prefs.SetInt("Targettype", 1);
    prefs.SetInt("TargetRounds", 4);
    ScoreBoardController& b = Board();
    ASSERT_EQ(b.targetPoints, 4);
    b.SetPartieStichPoints(1, 5000);  // no points target in a rounds game
    for (int round = 0; round < 3; ++round) AddTricks(Deal(b, "a", 0), 9);
    EXPECT_EQ(b.GetWinnerTeam(), 0);
    Spiel& last = Deal(b, "a", 0);
    AddTricks(last, 8);
    EXPECT_EQ(b.GetWinnerTeam(), 0);
    AddTricks(last, 1);
    EXPECT_EQ(b.GetWinnerTeam(), 2);
}

TEST_F(SchieberBoard, RoundsTargetTieGoesToTeamOne) {
    prefs.SetInt("Targettype", 1);
    prefs.SetInt("TargetRounds", 4);
    ScoreBoardController& b = Board();
    for (int round = 0; round < 4; ++round) AddTricks(Deal(b, "d", 1), 9);
    b.SetPartieStichPoints(0, 400);
    b.SetPartieWeisPoints(2, 100);
    b.SetPartieStichPoints(3, 500);
    EXPECT_EQ(b.GetWinnerTeam(), 1);
}

// ---- Names

TEST_F(SchieberBoard, TeamNamesAreJoinedAndShown) {
    ScoreBoardController& b = Board();
    b.SetPlayerName("Bo", 0);
    b.SetPlayerName("Al", 2);
    b.SetPlayerName("Hans", 1);
    b.SetPlayerName("Ruedi", 3);
    EXPECT_EQ(b.GetTeamName(1), "Bo+Al");
    EXPECT_EQ(b.GetTeamName(2), "Hans+Ruedi");
    EXPECT_EQ(b.GetTeamName(0), "Hans+Ruedi");
    // On equal length the second seat's name comes first.
    EXPECT_EQ(b.teamName1Label->Text(), "Al+Bo");
    EXPECT_EQ(b.teamName2Label->Text(), "Ruedi+Hans");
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
    std::string lead, other;  // the longer name leads
};

TEST_F(SchieberBoard, LongTeamNamesAreCutByMeasuredWidth) {
    const std::vector<NameCase> cases = {
        {"Alexander", "Bo", "Alexander", "Bo"},
        {"Bo", "Alexander", "Alexander", "Bo"},
        {"Maximilian", "Bartholomew", "Bartholomew", "Maximilian"},
        {"Wolfgang-Amadeus", "Konstantinopel", "Wolfgang-Amadeus", "Konstantinopel"},
        {"Jürgen-Müller", "Zoë Öztürk", "Jürgen-Müller", "Zoë Öztürk"},
    };
    ScoreBoardController& b = Board();
    for (const auto& c : cases) {
        b.SetPlayerName(c.seat0, 0);
        b.SetPlayerName(c.seat2, 2);
        const std::string shown = b.teamName1Label->Text();
        // The label reads some n characters of each name joined by "+".
        const auto plus = shown.find('+');
        ASSERT_NE(plus, std::string::npos) << shown;
        const std::string leadPart = shown.substr(0, plus), otherPart = shown.substr(plus + 1);
        EXPECT_EQ(c.lead.rfind(leadPart, 0), 0u) << shown;
        EXPECT_EQ(c.other.rfind(otherPart, 0), 0u) << shown;
        EXPECT_EQ(TextMetrics::Shared().Drawable(shown), shown) << "a character was split";
        EXPECT_FLOAT_EQ(ScoreBoardController::GetWidth(*b.teamName1Label),
                        WidthAsLabel(scene, *b.teamName1Label, shown));
        const std::size_t n = TextPrefix::Length(leadPart);
        EXPECT_EQ(otherPart, TextPrefix::Take(c.other, n)) << shown;
        if (n < TextPrefix::Length(c.lead)) {
            // Cut: this text is the first that grew too wide, the one before still fitted.
            EXPECT_GT(b.teamName1Label->GetWidth(), ScoreBoardController::MAX_TEAM_NAME_WIDTH)
                << shown;
            ASSERT_GT(n, 1u);
            EXPECT_LE(WidthAsLabel(scene, *b.teamName1Label,
                                   TextPrefix::Take(c.lead, n - 1) + "+" +
                                       TextPrefix::Take(c.other, n - 1)),
                      ScoreBoardController::MAX_TEAM_NAME_WIDTH)
                << shown;
        }
    }
}

TEST_F(SchieberBoard, ShortNamesAreShownWhole) {
    ScoreBoardController& b = Board();
    b.SetPlayerName("Alexander", 0);
    b.SetPlayerName("Bo", 2);
    // 12 characters at this size fit the 2.6 units of the label.
    ASSERT_LE(WidthAsLabel(scene, *b.teamName1Label, "Alexander+Bo"),
              ScoreBoardController::MAX_TEAM_NAME_WIDTH);
    EXPECT_EQ(b.teamName1Label->Text(), "Alexander+Bo");
    b.SetPlayerName("Maximilian", 0);
    b.SetPlayerName("Bartholomew", 2);
    EXPECT_NE(b.teamName1Label->Text(), "Bartholomew+Maximilian");
}

TEST_F(SchieberBoard, EmptyNamesDoNotBreakTheLabel) {
    ScoreBoardController& b = Board();
    b.SetPlayerName("", 1);
    b.SetPlayerName("", 3);
    EXPECT_EQ(b.teamName2Label->Text(), "+");
    b.SetPlayerName("Anna", 9);  // not a seat
    EXPECT_EQ(b.playerNames[1], "");
}

TEST_F(SchieberBoard, PlayerNamesGoToTheCarpetByScreenPosition) {
    host.myPlayerNumber = 2;
    prefs.SetInt("GameMode", 3);
    ScoreBoardController& b = Board();
    b.SetPlayerName("Anna", 0);
    b.SetPlayerName("Beat", 1);
    b.ShowPlayerNames();
    ASSERT_EQ(host.names.size(), 4u);
    EXPECT_EQ(host.names[0], (std::pair<std::string, int>{"*Anna*", 2}));
    EXPECT_EQ(host.names[1], (std::pair<std::string, int>{"Beat", 3}));
    EXPECT_EQ(host.names[2], (std::pair<std::string, int>{"Comp3", 0}));
    EXPECT_EQ(host.names[3], (std::pair<std::string, int>{"Comp4", 1}));
}

TEST_F(SchieberBoard, RoomNameAndTarget) {
    ScoreBoardController& b = Board();
    b.SetRoomName("Stammtisch");
    EXPECT_EQ(b.roomNameLabel->Text(), "Stammtisch");
    b.SetRoomName({});
    EXPECT_EQ(b.roomNameLabel->Text(), "");
    b.SetTargetPoints(1500);
    EXPECT_EQ(b.targetPoints, 1500);
    EXPECT_EQ(b.targetPointsLabel->Text(), "1500 Points");
    b.targetType = 1;
    b.SetTargetPoints(8);
    EXPECT_EQ(b.targetPointsLabel->Text(), "8 Rounds");
}

// ---- Display

TEST_F(SchieberBoard, LabelsHangUnderOneRootAtTheTopLeft) {
    scene.Camera().SetPixelSize(1600, 900);
    scene.Camera().SetSafeArea({80.0f, 0.0f, 1600.0f, 900.0f});
    ScoreBoardController& b = Board();
    SceneObject* root = scene.Find("ScoreBoard");
    ASSERT_EQ(root, &b.Root());
    EXPECT_EQ(scene.RootCount(), 1u);
    for (TextElement* label : {b.teamName1Label, b.teamName2Label, b.totalPoints1Label,
                               b.totalPoints2Label, b.stichPoints1Label, b.stichPoints2Label,
                               b.weisPoints1Label, b.weisPoints2Label, b.targetPointsLabel,
                               b.roomNameLabel})
        EXPECT_TRUE(label->IsDescendantOf(*root)) << label->Name();
    EXPECT_EQ(scene.Find("ScoreBoard/TeamName1"), b.teamName1Label);

    const Rect visible = scene.Camera().VisibleRect();
    const float safeLeft = scene.Camera().ScreenToWorld({80.0f, 0.0f}).x;
    const Vec3 centre = root->Position();
    EXPECT_NEAR(centre.x - root->PictureSize().x / 2, safeLeft, 1e-4);
    EXPECT_NEAR(centre.y + root->PictureSize().y / 2, visible.yMax, 1e-4);
}

TEST_F(SchieberBoard, TrumpSignShowsFactorBesideTheTrumpTeam) {
    prefs.SetInt("GameType", 1);
    ScoreBoardController& b = Board();
    ASSERT_EQ(b.trumpfSigns.size(), 11u);
    Deal(b, "c", 2);
    b.ShowTrumpfColor();
    for (SceneObject* sign : b.trumpfSigns)
        EXPECT_EQ(sign->IsActiveSelf(), sign->Name() == "c") << sign->Name();
    SceneObject& c = *b.GetTrumpfSign("c");
    EXPECT_EQ(c.GetPicture().index, 2);
    EXPECT_EQ(ScoreBoardController::SignFactorText(c)->Text(), "2x");
    EXPECT_EQ(c.LocalPosition(), (Vec3{0.8f, 0.8f, 0.0f}));

    Deal(b, "b", 3);
    b.ShowTrumpfColor();
    SceneObject& bSign = *b.GetTrumpfSign("b");
    EXPECT_TRUE(bSign.IsActiveSelf());
    EXPECT_FALSE(c.IsActiveSelf());
    EXPECT_EQ(ScoreBoardController::SignFactorText(bSign)->Text(), "1x");
    EXPECT_EQ(bSign.LocalPosition(), (Vec3{0.8f, -1.2f, 0.0f}));

    b.HideTrumpfColor();
    for (SceneObject* sign : b.trumpfSigns) EXPECT_FALSE(sign->IsActive());
}

TEST_F(SchieberBoard, TrumpCounterCountsTheTrumpsStillOut) {
    ScoreBoardController& b = Board();
    Spiel& spiel = Deal(b, "d", 0);
    b.ShowTrumpfColor();
    TextElement* counter = ScoreBoardController::SignCounterText(*b.GetTrumpfSign("d"));
    b.ShowTrumpfCounter();
    EXPECT_EQ(counter->Text(), "") << "the counter is off by default";

    prefs.SetString("ShowTrumpfCounter", "1");
    b.ShowTrumpfCounter();
    EXPECT_EQ(counter->Text(), "9");
    Stich& stich = spiel.AddStich();
    stich.cards.push_back(table.desk.GetCardByName("d09"));
    stich.cards.push_back(table.desk.GetCardByName("a06"));
    stich.cards.push_back(table.desk.GetCardByName("d50"));
    b.ShowTrumpfCounter();
    EXPECT_EQ(counter->Text(), "7");
    b.HideTrumpfColor();
    EXPECT_EQ(counter->Text(), "");

    Deal(b, "o", 0);
    b.ShowTrumpfColor();
    b.ShowTrumpfCounter();
    EXPECT_EQ(ScoreBoardController::SignCounterText(*b.GetTrumpfSign("o"))->Text(), "");
}

TEST_F(SchieberBoard, ResetStartsANewGameButKeepsSettingsAndNames) {
    ScoreBoardController& b = Board();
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
        EXPECT_EQ(*array, (ScoreBoardController::SeatArray{}));
    EXPECT_EQ(b.totalPoints1Label->Text(), "0");
    EXPECT_EQ(b.totalPoints2Label->Text(), "0");
    EXPECT_EQ(b.stichPoints1Label->Text(), "");
    EXPECT_EQ(b.weisPoints2Label->Text(), "");
    EXPECT_EQ(b.winnerTeam, 0);
    EXPECT_FALSE(b.continueGame);
    EXPECT_EQ(b.playerNames[1], "Anna");
    EXPECT_EQ(b.geberPlayer, 2);
    EXPECT_EQ(b.colorFactors, (std::vector<int>{1, 1, 1, 1, 0, 0, 0, 0}));
}

TEST_F(SchieberBoard, TrickCardsLeaveTowardsTheWinner) {
    scene.Camera().SetPixelSize(1600, 900);
    ScoreBoardController& b = Board();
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
        b.RemoveStichCards(winner);
        ASSERT_EQ(host.moves.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(host.moves[i].card, stich.cards[i]->id);
            EXPECT_EQ(host.moves[i].target, expected[winner]) << "winner " << winner;
            // Exactly one arrival is reported per cleared trick.
            EXPECT_EQ(host.moves[i].sendOnCardPlay, i == 3);
        }
    }
    EXPECT_EQ(host.undoHidden, 4);
    EXPECT_EQ(host.logHidden, 4);
    EXPECT_EQ(host.counterCleared, 4);

    host.moves.clear();
    b.RemoveStichCards(4);
    EXPECT_TRUE(host.moves.empty());
    EXPECT_EQ(host.undoHidden, 5);
    EXPECT_EQ(host.counterCleared, 5);
}

}  // namespace
}  // namespace varnok::test
