// Tests of the Schieber score board's model without a scene: settings, rounds, counting with
// factors, winners.
#include "scoring/ScoreBoardModel.h"

#include <gtest/gtest.h>

#include <climits>

#include "ScoreBoardFixture.h"
#include "rules/CardDesk.h"

namespace varnok::test {
namespace {

// Checks the Schieber board from stored settings through counting to the end of a game. The
// fixture builds its board on the first Board() call from the preferences as they are then, so
// later changes to them don't reach it; tests that need several settings make their own boards.
// Seats 0 and 2 are team 1, seats 1 and 3 team 2, and points are kept per seat and added up per
// team. Asking for the winner also stores it, so the order of points and questions matters in the
// last tests.
struct SchieberBoard : BoardTable, ::testing::Test {
    ScoreBoardModel& Board() {
        if (!board) board = std::make_unique<ScoreBoardModel>(Settings(ScoreBoardSettings::Kind::Schieber));
        return *board;
    }
    std::unique_ptr<ScoreBoardModel> board;
};

// ---- Settings

TEST_F(SchieberBoard, MalformedMeldSettingFallsBackToMelds) {
    // The setting is stored as text, so it can hold something that is no number; the board must
    // still come up with a valid value.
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
        prefs.SetInt("GameType", c.gameType);
        // Each case needs a new board, because the game type is read when the settings are made.
        ScoreBoardModel b(Settings(ScoreBoardSettings::Kind::Schieber));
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
    // 99 points become 1000 and not 100, so a low number is replaced by the default, not raised to
    // the bound. For rounds the default 4 is also the lowest target, so 3 gives 4 either way.
    const Case cases[] = {{0, 0, 1000},    {0, INT_MIN, 1000}, {0, 99, 1000},  {0, 100, 100},
                          {0, 2500, 2500}, {1, 0, 4},          {1, -4, 4},     {1, 3, 4},
                          {1, 4, 4},       {1, 12, 12}};
    for (const Case& c : cases) {
        prefs.SetInt("Targettype", c.targetType);
        prefs.SetInt(c.targetType ? "TargetRounds" : "TargetPoints", c.stored);
        ScoreBoardModel b(Settings(ScoreBoardSettings::Kind::Schieber));
        const GameTarget expected{c.targetType ? GameTarget::Kind::Rounds : GameTarget::Kind::Points, c.target};
        EXPECT_EQ(b.target, expected) << c.targetType << " " << c.stored;
    }
    prefs.SetString("Weisen", "5");
    EXPECT_EQ(ScoreBoardModel(Settings(ScoreBoardSettings::Kind::Schieber)).weisSetting, 0)
        << "\"Weisen\" 5 reads as melds played";
}

TEST_F(SchieberBoard, GameTypeFourTakesTheStoredFactorsAndRepeatsTheSlalomFactor) {
    prefs.Set(Keys::GAME_TYPE, 4);
    const int stored[7] = {3, 0, 2, 1, 4, 5, 6};
    // The keys count from 1 and the list from 0, so trumpfFactor7 fills index 6. There is no
    // eighth key here: index 7 repeats the 6 found at index 6.
    for (int k = 0; k < 7; ++k) prefs.SetInt("trumpfFactor" + std::to_string(k + 1), stored[k]);
    EXPECT_EQ(Board().colorFactors, (std::vector<int>{3, 0, 2, 1, 4, 5, 6, 6}));
    EXPECT_EQ(board->GetColorFActorsAsString(), "3,0,2,1,4,5,6,6");
    EXPECT_EQ(board->GetColorFActorsAsStringWithoutZero(), "3,1,2,1,4,5,6,6");
}

TEST_F(SchieberBoard, FactorTexts) {
    ScoreBoardModel& b = Board();
    EXPECT_EQ(b.GetColorFActorsAsStringWithoutZero(), "1,1,1,1,0,0,0,0");
    b.colorFactors = {0, 3, 0, 2, 4, 0, 1, 1};
    EXPECT_EQ(b.GetColorFActorsAsString(), "0,3,0,2,4,0,1,1");
    // Only a zero among the first four factors is written as 1. The zeros at index 0 and 2 change,
    // the one at index 5 stays.
    EXPECT_EQ(b.GetColorFActorsAsStringWithoutZero(), "1,3,1,2,4,0,1,1");
}

TEST_F(SchieberBoard, CardColorsAreTheSchieberList) {
    // Compares addresses: the board must hand out the shared list itself, not an equal copy.
    EXPECT_EQ(&Board().GetCardColors(), &CardDesk::CARD_COLORS);
}

TEST_F(SchieberBoard, NewRoundsCarryTheMeldRules) {
    prefs.Set(Keys::BIG_WEIS, false);
    ScoreBoardModel& b = Board();
    Spiel& first = b.AddSpiel(table.Players(), &table.desk);
    Spiel& second = b.AddSpiel(table.Players(), &table.desk);
    ASSERT_EQ(b.spiele.size(), 2u);
    EXPECT_EQ(b.CurrentSpiel(), &second);
    EXPECT_NE(&first, &second);
    // Only this rule was stored as false, so the next one shows its default. Checking the second
    // round shows that the rules reach later rounds too.
    EXPECT_FALSE(second.bigWeis);
    EXPECT_TRUE(second.four678Weis);
    EXPECT_EQ(second.cardDesk, &table.desk);
    EXPECT_EQ(second.players[3], table.seats[3].get());
}

// ---- Seats

TEST_F(SchieberBoard, SeatsGoRound) {
    ScoreBoardModel& b = Board();
    b.SetNextPlayer(3);
    b.SetNextPlayer();
    EXPECT_EQ(b.nextPlayer, 0);
    // Seat 7 does not exist and is not wrapped either, which would give 7 mod 4 = 3.
    b.SetNextPlayer(7);
    EXPECT_EQ(b.nextPlayer, 0);
    b.SetNextPlayer(2);
    EXPECT_EQ(b.nextPlayer, 2);
    b.SetGeberPlayer(3);
    // The seat after the dealer announces, so dealer 3 leads round to seat 0.
    EXPECT_EQ(b.GetCoiffeurAnsagePlayer(), 0);
    b.SetGeberPlayer();
    EXPECT_EQ(b.geberPlayer, 0);
    EXPECT_EQ(b.GetCoiffeurAnsagePlayer(), 1);
}

// A name from a message (a host, a server) reaches the labels and the printed transcripts
// without what could change what a person sees there.
TEST_F(SchieberBoard, NamesOnTheBoardAreCleaned) {
    ScoreBoardModel& b = Board();
    // The literal is split because a hex escape takes in every hex digit after it, and the E of
    // Eve is one. Only the control characters go; the printable rest of the sequence stays in the
    // name.
    b.SetPlayerName("\x1b]0;owned\x07" "Eve\xe2\x80\xae", 1);
    b.SetPlayerName("Zoë, 2", 2);
    EXPECT_EQ(b.playerNames[1], "]0;ownedEve");
    EXPECT_EQ(b.playerNames[2], "Zoë, 2");
}

// ---- Counting

TEST_F(SchieberBoard, TricksAndMatch) {
    ScoreBoardModel& b = Board();
    Deal(b, "b", 1);
    for (int i = 0; i < 5; ++i) b.AddStiche(0, 1);
    // Team 1 now has 5 + 3 = 8 tricks, one short of the nine a match needs.
    b.AddStiche(2, 3);
    EXPECT_EQ(b.GetMatchTeam(), 0);
    b.AddStiche(2, 1);
    EXPECT_EQ(b.GetTeamSpielStiche(1), 9);
    EXPECT_EQ(b.GetMatchTeam(), 1);
    EXPECT_EQ(b.partieStiche[0], 5);

    // The authority reports the last trick with its 5 and the 100 of the match.
    b.AddStichPoints(0, 157 + 100, 1);
    // The match bonus is already in the reported 257. The board adds nothing for the match itself,
    // or the 100 would count twice.
    EXPECT_EQ(b.GetTeamPartieTotalPoints(1), 257);

    // Clears the round's tricks but not the game's, so the match is gone while seat 0 keeps its 5.
    b.ResetSpielPoints();
    EXPECT_EQ(b.GetMatchTeam(), 0);
    EXPECT_EQ(b.partieStiche[0], 5);
    b.AddStiche(3, 9);
    EXPECT_EQ(b.GetMatchTeam(), 2);
}

TEST_F(SchieberBoard, TeamRoundResultsGoToTheFirstSeat) {
    ScoreBoardModel& b = Board();
    // Starts from non-zero values to show that setting a team's result also clears its second
    // seat: team 1 ends as 100 and 0 on seats 0 and 2. Teams 0 and 3 change nothing.
    b.spielStichPoints = {5, 6, 7, 8};
    b.SetTeamSpielStichPoints(1, 100);
    b.SetTeamSpielStichPoints(2, 57);
    b.SetTeamSpielStichPoints(0, 999);
    b.SetTeamSpielStichPoints(3, 999);
    EXPECT_EQ(b.spielStichPoints, (ScoreBoardModel::SeatArray{100, 57, 0, 0}));
    b.SetTeamSpielWeisPoints(2, 20);
    EXPECT_EQ(b.spielWeisPoints, (ScoreBoardModel::SeatArray{0, 20, 0, 0}));
    b.SetTeamSpielStiche(1, 9);
    EXPECT_EQ(b.GetMatchTeam(), 1);
    b.SetPartieStichPoints(3, 40);
    b.SetPartieWeisPoints(1, 20);
    b.SetPartieStiche(1, 2);
    // Trick points of seat 3 and meld points of seat 1 add up: 40 + 20 = 60.
    EXPECT_EQ(b.GetTeamPartieTotalPoints(2), 60);
    EXPECT_EQ(b.partieStiche[1], 2);
}

TEST_F(SchieberBoard, OpenPointsGoNegativeOncePassed) {
    ScoreBoardModel& b = Board();
    b.SetPartieStichPoints(1, 600);
    b.SetPartieWeisPoints(3, 100);
    // Tricks and melds of both partners count against the default target: 1000 - (600 + 100) =
    // 300. Another 400 gives -100, so the result is not held at zero.
    EXPECT_EQ(b.GetOpenPoints(2), 300);
    EXPECT_EQ(b.GetOpenPoints(1), 1000);
    b.SetPartieStichPoints(3, 400);
    EXPECT_EQ(b.GetOpenPoints(2), -100);
}

TEST_F(SchieberBoard, SchieberIgnoresTheVariantOperations) {
    ScoreBoardModel& b = Board();
    Deal(b, "a", 0);
    b.AddStichPoints(0, 20, 1);
    // Has no effect on a Schieber board; a real subtraction would leave 0 instead of the 20
    // checked below.
    b.SubPartieStichPoints(0, 20, 1);
    b.SetCoiffeurSpielStichPoints(0, 0, 500);
    b.SetTotalSpielPoints(1, 30);
    b.SetSpielAnsagePoints(1, 30);
    b.SetSpielDifferenzPoints(1, 30);
    b.SetPartieDifferenzPoints(1, 30);
    EXPECT_EQ(b.partieStichPoints[0], 20);
    EXPECT_EQ(b.totalSpielPoints, (ScoreBoardModel::SeatArray{}));
    EXPECT_EQ(b.partieDifferenzPoints, (ScoreBoardModel::SeatArray{}));
    EXPECT_EQ(b.GetRank(3), 0);
    EXPECT_EQ(b.GetCoiffeurWinnerTeam(), 0);
    // The Coiffeur factor rows are left alone outside Coiffeur.
    b.ResetCoiffeurColorFactors(1, 0);
    EXPECT_EQ(b.colorFactors, (std::vector<int>{1, 1, 1, 1, 0, 0, 0, 0}));
}

// ---- End of the game

struct PointsCase {
    int team1;
    int team2;
    // 0 means that no team has won yet.
    int winner;
};

TEST_F(SchieberBoard, PointsTargetWinner) {
    const std::vector<PointsCase> cases = {
        {0, 0, 0},        {999, 999, 0},     {1000, 0, 1},     {999, 1000, 2},
        {1000, 1010, 1},  // both at the target: team 1 is asked first
        {1200, 1000, 1},  {0, 1500, 2},
    };
    for (const auto& c : cases) {
        // A board keeps the first winner it finds, so sharing one would carry a result into the
        // next case.
        ScoreBoardModel b(Settings(ScoreBoardSettings::Kind::Schieber));
        b.SetPartieStichPoints(0, c.team1);
        b.SetPartieStichPoints(1, c.team2);
        EXPECT_EQ(b.GetWinnerTeam(), c.winner) << c.team1 << " : " << c.team2;
        EXPECT_EQ(b.winnerTeam, c.winner);
    }
}

TEST_F(SchieberBoard, PointsTargetReachedDuringARoundIsKept) {
    ScoreBoardModel& b = Board();
    Spiel& spiel = Deal(b, "c", 1);
    AddTricks(spiel, 3);
    b.SetPartieStichPoints(0, 900);
    // Team 2 stands 5 short of 1000, and the meld of 20 below takes it to 1015.
    b.SetPartieWeisPoints(1, 995);
    EXPECT_EQ(b.GetWinnerTeam(), 0);
    b.AddWeisPoints(3, 20);  // a meld in the middle of the round crosses the target
    // This question stores team 2 as the winner. Without it, the later one would find both teams
    // past 1000 (team 1 with 900 + 150 = 1050) and name team 1, which is asked first.
    EXPECT_EQ(b.GetWinnerTeam(), 2);
    // Once stored, later points do not change the winner.
    b.AddStichPoints(0, 150, 1);
    EXPECT_GE(b.GetTeamPartieTotalPoints(1), 1000);
    EXPECT_EQ(b.GetWinnerTeam(), 2);
    b.Reset();
    EXPECT_EQ(b.winnerTeam, 0);
}

TEST_F(SchieberBoard, RoundsTargetWaitsForTheLastTrickOfTheLastRound) {
    prefs.Set(Keys::TARGET_TYPE, 1);
    prefs.Set(Keys::TARGET_ROUNDS, 4);
    ScoreBoardModel& b = Board();
    ASSERT_EQ(b.target, (GameTarget{GameTarget::Kind::Rounds, 4}));
    b.SetPartieStichPoints(1, 5000);  // no points target in a rounds game
    for (int round = 0; round < 3; ++round) AddTricks(Deal(b, "a", 0), 9);
    EXPECT_EQ(b.GetWinnerTeam(), 0);
    Spiel& last = Deal(b, "a", 0);
    // The fourth round exists but has only eight tricks, so the game is still open. The ninth ends
    // it, and team 2 wins with 5000 to 0.
    AddTricks(last, 8);
    EXPECT_EQ(b.GetWinnerTeam(), 0);
    AddTricks(last, 1);
    EXPECT_EQ(b.GetWinnerTeam(), 2);
}

TEST_F(SchieberBoard, RoundsTargetTieGoesToTeamOne) {
    prefs.Set(Keys::TARGET_TYPE, 1);
    prefs.Set(Keys::TARGET_ROUNDS, 4);
    ScoreBoardModel& b = Board();
    for (int round = 0; round < 4; ++round) AddTricks(Deal(b, "d", 1), 9);
    // Both teams reach 500, team 1 with 400 from tricks and 100 from melds, so melds count in the
    // comparison.
    b.SetPartieStichPoints(0, 400);
    b.SetPartieWeisPoints(2, 100);
    b.SetPartieStichPoints(3, 500);
    EXPECT_EQ(b.GetWinnerTeam(), 1);
}

}  // namespace
}  // namespace varnok::test
