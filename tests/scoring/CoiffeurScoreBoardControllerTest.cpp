// Tests of the Coiffeur score board: rows and factors, the trump team's points, the winner total.
#include "scoring/CoiffeurScoreBoardController.h"

#include <gtest/gtest.h>

#include "ScoreBoardFixture.h"
#include "rules/CardDesk.h"

namespace varnok::test {
namespace {

// Runs the Coiffeur score board on a fixture table, from choosing a row to comparing the final
// totals. Each of the two teams has eight rows, and a row's number is also its factor. PlayRow
// offers the open rows, deals with the trump and closes the row; trick points added afterwards are
// multiplied by the factor and stored by seat and row if the seat is on the trump team. Labels
// show tens of these factored points, while the winner total cuts to tens before the factor, so
// the two can differ.
struct CoiffeurBoard : BoardTable, ::testing::Test {
    // Builds the board on the first call, so a test can store preferences first and have the new
    // board read them. Later calls return the same board.
    CoiffeurScoreBoardController& Board() {
        if (!board) board = std::make_unique<CoiffeurScoreBoardController>(scene, prefs, texts, &host);
        return *board;
    }
    // A row as the client plays it: the chooser's open rows, the trump, the row closed.
    Spiel& PlayRow(const std::string& code, int trumpfPlayer) {
        CoiffeurScoreBoardController& b = Board();
        const int team = TeamOf(trumpfPlayer);
        // Factor 0 as the second argument loads the team's open rows into colorFactors, from which
        // the trump takes its factor.
        b.ResetCoiffeurColorFactors(team, 0);
        if (code.size() == 2) b.ResetCoiffeurColorFactors(team, code[0] - '0');
        Spiel& spiel = Deal(b, code, trumpfPlayer);
        // The factor is known only once Deal has set the trump. Rows are indexed from 0, so factor
        // 3 closes row 2.
        b.ResetCoiffeurColorFactors(team, spiel.trumpfFactor);
        b.SetPlayedCoiffeurColor(team, spiel.trumpfFactor - 1);
        return spiel;
    }
    std::unique_ptr<CoiffeurScoreBoardController> board;
};

using Row = std::array<int, 10>;

TEST_F(CoiffeurBoard, StartsAsANewCoiffeurGame) {
    // Both stored values must be overruled: the board stays at game type 5 with weisSetting 1.
    prefs.SetInt("GameType", 2);  // the Schieber kind stored for the other table
    prefs.SetString("Weisen", "0");
    CoiffeurScoreBoardController& b = Board();
    EXPECT_EQ(b.gameType, 5);
    EXPECT_EQ(b.weisSetting, 1);
    // Ten modes share eight rows, so the last two entries have factor 0.
    EXPECT_EQ(b.colorFactors, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 0, 0}));
    EXPECT_EQ(b.coiffeurTeamFactors[0], (Row{1, 2, 3, 4, 5, 6, 7, 8, 0, 0}));
    EXPECT_EQ(b.coiffeurTeamFactors[1], (Row{1, 2, 3, 4, 5, 6, 7, 8, 0, 0}));
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(b.pointsTeam1Label[row]->Text(), "-/-");
        EXPECT_EQ(b.pointsTeam2Label[row]->Text(), "-/-");
    }
    EXPECT_EQ(b.totalPoints1Label->Text(), "-/-");
    EXPECT_EQ(b.totalPoints2Label->Text(), "-/-");
    EXPECT_EQ(&b.GetCardColors(), &CardDesk::COIFFEUR_CARD_COLORS);
    // Calls through the base class reach this board.
    ScoreBoardController& base = b;
    EXPECT_EQ(&base.GetCardColors(), &CardDesk::COIFFEUR_CARD_COLORS);
}

TEST_F(CoiffeurBoard, SmileySwitchIsTheCoiffeurOne) {
    // The two switches are set to opposite values, so reading the wrong one would turn the smiley
    // on.
    prefs.SetString("ShowSchieberSmiley", "1");
    prefs.SetString("ShowCoiffeurSmiley", "0");
    EXPECT_FALSE(Board().showTrustSmiley);
}

TEST_F(CoiffeurBoard, TeamNamesAreInitials) {
    CoiffeurScoreBoardController& b = Board();
    b.SetPlayerName("Anna", 0);
    b.SetPlayerName("Ueli", 2);
    // The first letter takes two bytes in UTF-8, so the initial has to be cut by character, not by
    // byte.
    b.SetPlayerName("Österreicher", 1);
    b.SetPlayerName("Beat", 3);
    EXPECT_EQ(b.teamName1Label->Text(), "A+U");
    EXPECT_EQ(b.teamName2Label->Text(), "Ö+B");
}

TEST_F(CoiffeurBoard, SignsStandInOneColumnBesideTheirRows) {
    CoiffeurScoreBoardController& b = Board();
    ASSERT_EQ(b.trumpfSigns.size(), 10u);
    // Picture numbers for the ten signs in the order of CARD_COLORS_COIFFEUR. They do not run
    // along with the rows: sign 1 uses picture 2.
    const std::array<int, 10> pictures = {0, 2, 3, 1, 5, 4, 8, 9, 6, 7};
    for (int i = 0; i < 10; ++i) {
        SceneObject& sign = *b.trumpfSigns[i];
        EXPECT_EQ(sign.Name(), CoiffeurScoreBoardController::CARD_COLORS_COIFFEUR[i]);
        EXPECT_EQ(sign.GetPicture().index, pictures[i]) << sign.Name();
        // All ten signs exist, but the last two have no row and stay hidden.
        EXPECT_EQ(sign.IsActiveSelf(), i < 8) << sign.Name();
        EXPECT_EQ(sign.LocalScale(), (Vec3{0.5f, 0.5f, 1.0f}));
        if (i < 8) {
            EXPECT_NEAR(sign.LocalPosition().x, -1.0f, 1e-6);
            EXPECT_NEAR(sign.LocalPosition().y, 1.55f - 0.45f * i, 1e-5) << sign.Name();
            // Each row's two labels stand on the sign's line.
            EXPECT_NEAR(b.pointsTeam1Label[i]->LocalPosition().y, sign.LocalPosition().y, 1e-5);
            EXPECT_NEAR(b.pointsTeam2Label[i]->LocalPosition().y, sign.LocalPosition().y, 1e-5);
        }
        EXPECT_TRUE(sign.IsDescendantOf(b.Root()));
    }
    // The eighth row ends the column: 1.55 - 7 x 0.45 = -1.6.
    EXPECT_NEAR(b.trumpfSigns[7]->LocalPosition().y, -1.6f, 1e-5);
    EXPECT_EQ(b.sprites, "trumpfcolors_0");
}

TEST_F(CoiffeurBoard, CardSetOneUsesItsOwnPictureOrder) {
    // Must be stored before Board() runs, since the picture set is chosen when the board is built.
    prefs.SetInt("CardType", 1);
    CoiffeurScoreBoardController& b = Board();
    EXPECT_EQ(b.sprites, "trumpfcolors_1");
    // Only the first four entries, the colours, differ from card set 0. The eleventh entry has no
    // sign in the column.
    EXPECT_EQ(b.color, (std::array<int, 11>{3, 1, 0, 2, 5, 4, 8, 9, 6, 7, 10}));
    EXPECT_EQ(b.trumpfSigns[0]->GetPicture(), (Picture{"trumpfcolors_1", 3}));
}

TEST_F(CoiffeurBoard, RowCWithTheLastTrickCountsThreeTimes) {
    CoiffeurScoreBoardController& b = Board();
    Spiel& spiel = PlayRow("c", 0);
    ASSERT_EQ(spiel.trumpfFactor, 3);
    b.AddStichPoints(0, 100, 1);
    b.AddStichPoints(2, 57, 1);  // includes the 5 of the last trick
    EXPECT_EQ(b.coiffeurSpielStichPoints[0][2], 300);
    EXPECT_EQ(b.coiffeurSpielStichPoints[2][2], 171);
    // The board multiplies by the round's factor 3: 300 + 171 = 471, shown below as 47 tens.
    EXPECT_EQ(b.partieStichPoints[0] + b.partieStichPoints[2], 471);
    b.ShowCounter();
    EXPECT_EQ(b.pointsTeam1Label[2]->Text(), "47");
    EXPECT_EQ(b.totalPoints1Label->Text(), "47");
    EXPECT_EQ(b.pointsTeam1Label[1]->Text(), "-/-");
    EXPECT_EQ(b.pointsTeam2Label[2]->Text(), "-/-");
    // A team without points shows 0 in its total once a round has been played, while its open rows
    // keep the dash text.
    EXPECT_EQ(b.totalPoints2Label->Text(), "0");
    // The winner total cuts the unfactored 157 to 15 tens before the factor.
    EXPECT_EQ(b.GetCoffeurTeamPartieTotalPoints(1), 45);
    // Closing a row sets its factor to 0 for this team alone; team 2 can still play row 3.
    EXPECT_EQ(b.coiffeurTeamFactors[0], (Row{1, 2, 0, 4, 5, 6, 7, 8, 0, 0}));
    EXPECT_EQ(b.coiffeurTeamFactors[1], (Row{1, 2, 3, 4, 5, 6, 7, 8, 0, 0}));
}

TEST_F(CoiffeurBoard, OnlyTheTrumpTeamScores) {
    CoiffeurScoreBoardController& b = Board();
    PlayRow("a", 1);
    // Seat 1 made trump, so these tricks of seats 0 and 2 go to the other team. Neither they nor
    // the last trick with its 105 points may leave a trace.
    for (int trick = 0; trick < 8; ++trick) b.AddStichPoints(trick % 2 == 0 ? 0 : 2, 19, 1);
    b.AddStichPoints(0, 5 + 100, 1);
    EXPECT_EQ(b.partieStichPoints, (ScoreBoardController::SeatArray{}));
    EXPECT_EQ(b.coiffeurSpielStichPoints, (std::array<std::array<int, 8>, 4>{}));
    b.ShowCounter();
    for (int row = 0; row < 8; ++row) EXPECT_EQ(b.pointsTeam1Label[row]->Text(), "-/-");
    EXPECT_EQ(b.totalPoints1Label->Text(), "0");
    // Seat 3 is the partner of the trump player, so its 20 points count, in row 0 with factor 1.
    b.AddStichPoints(3, 20, 1);
    EXPECT_EQ(b.coiffeurSpielStichPoints[3][0], 20);
}

TEST_F(CoiffeurBoard, RowEightWithUndenufe) {
    CoiffeurScoreBoardController& b = Board();
    // Choosing the free row 8 sets every mode to factor 8, then the mode is chosen.
    b.ResetCoiffeurColorFactors(2, 0);
    b.ResetCoiffeurColorFactors(2, 8);
    // The six modes that can carry a row digit, the four colours, o and u, get factor 8. Slalom
    // cannot, so the rest are 0.
    EXPECT_EQ(b.colorFactors, (std::vector<int>{8, 8, 8, 8, 8, 8, 0, 0, 0, 0}));
    Spiel& spiel = Deal(b, "8u", 3);
    ASSERT_EQ(spiel.trumpfFactor, 8);
    ASSERT_EQ(spiel.trumpfColor.Text(), "u");
    b.SetPlayedCoiffeurColor(2, 7);
    b.ShowTrumpfColor();
    ASSERT_TRUE(b.currentTrumpfSign->IsActive());
    // The picture follows the mode u, the factor text follows the row.
    EXPECT_EQ(b.currentTrumpfSign->GetPicture(), (Picture{"trumpfcolors_0", 4}));
    EXPECT_EQ(ScoreBoardController::SignFactorText(*b.currentTrumpfSign)->Text(), "8x");
    EXPECT_EQ(b.currentTrumpfSign->LocalPosition(), (Vec3{0.0f, 2.4f, 0.0f}));
    b.AddStichPoints(1, 30, 1);
    // 30 x 8 = 240, stored at index 7 for row 8 and shown as 24.
    EXPECT_EQ(b.coiffeurSpielStichPoints[1][7], 240);
    b.ShowCounter();
    EXPECT_EQ(b.pointsTeam2Label[7]->Text(), "24");
    EXPECT_EQ(b.coiffeurTeamFactors[1], (Row{1, 2, 3, 4, 5, 6, 7, 0, 0, 0}));
    // Next time team 2 chooses, only its open rows are offered.
    b.ResetCoiffeurColorFactors(2, 0);
    // Loading team 2's rows again replaces the eights and leaves out the closed row; team 1 still
    // has all eight.
    EXPECT_EQ(b.colorFactors, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 0, 0, 0}));
    b.ResetCoiffeurColorFactors(1, 0);
    EXPECT_EQ(b.colorFactors, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 0, 0}));
}

TEST_F(CoiffeurBoard, FassMarkFollowsThePass) {
    CoiffeurScoreBoardController& b = Board();
    Spiel& spiel = Board().AddSpiel(table.Players(), &table.desk);
    // The pass has to be noted on the round before ShowTrumpfColor reads it, so this test adds the
    // round itself instead of using Deal.
    spiel.coiffeurHasGeschoben[2] = true;
    spiel.SetTrumpf(table.Players(), "d", 2, 1, b.gameType, b.colorFactors);
    b.ShowTrumpfColor();
    EXPECT_TRUE(b.fassIcon->IsActive());
    EXPECT_EQ(ScoreBoardController::SignFactorText(*b.currentTrumpfSign)->Text(), "4x");
    b.RemoveFassIcon();
    EXPECT_FALSE(b.fassIcon->IsActive());

    Deal(b, "b", 1);
    b.ShowTrumpfColor();
    // The new round holds no pass, so showing its trump must not bring the mark back.
    EXPECT_FALSE(b.fassIcon->IsActive());
    b.HideTrumpfColor();
    EXPECT_FALSE(b.currentTrumpfSign->IsActive());
}

TEST_F(CoiffeurBoard, TrumpCounterIsOnTheCurrentSign) {
    prefs.SetString("ShowTrumpfCounter", "1");
    CoiffeurScoreBoardController& b = Board();
    Spiel& spiel = PlayRow("b", 0);
    b.ShowTrumpfColor();
    Stich& stich = spiel.AddStich();
    stich.cards.push_back(table.desk.GetCardByName("b06"));
    b.ShowTrumpfCounter();
    TextElement* counter = ScoreBoardController::SignCounterText(*b.currentTrumpfSign);
    // One of the nine trumps lies in a trick, which leaves 8.
    EXPECT_EQ(counter->Text(), "8");
    // A round without trump shows no count, also none left from the round before.
    b.HideTrumpfColor();
    PlayRow("o", 1);
    b.ShowTrumpfColor();
    b.ShowTrumpfCounter();
    // The board reuses one current sign, so the text element fetched in the first round still
    // shows what this round writes.
    EXPECT_EQ(counter->Text(), "");
}

TEST_F(CoiffeurBoard, UndoTakesBackExactlyWhatWasAdded) {
    CoiffeurScoreBoardController& b = Board();
    PlayRow("d", 1);
    b.AddStichPoints(3, 25, 1);
    b.AddStichPoints(1, 14, 1);
    // The undo needs the same factor as the adding: 14 x 4 = 56 goes in and out, and the partner's
    // 25 x 4 = 100 stays.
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
    CoiffeurScoreBoardController& b = Board();
    Spiel& spiel = Deal(b, "a", 0);
    // The row index is the factor less one, so 0 and 9 would point to -1 and 8, outside the eight
    // rows.
    spiel.trumpfFactor = 0;  // a row already played
    b.AddStichPoints(0, 20, 1);
    spiel.trumpfFactor = 9;
    b.AddStichPoints(0, 20, 1);
    EXPECT_EQ(b.partieStichPoints[0], 0);
    // There are ten factors, so 10 and -1 lie just outside both ends and must change nothing.
    b.SetPlayedCoiffeurColor(1, 10);
    b.SetPlayedCoiffeurColor(1, -1);
    EXPECT_EQ(b.coiffeurTeamFactors[0], (Row{1, 2, 3, 4, 5, 6, 7, 8, 0, 0}));
}

TEST_F(CoiffeurBoard, RestoreSetsRowsAndTotals) {
    CoiffeurScoreBoardController& b = Board();
    // Takes seat, row and points that already include the factor.
    b.SetCoiffeurSpielStichPoints(0, 4, 500);
    b.SetCoiffeurSpielStichPoints(2, 4, 285);
    b.SetCoiffeurSpielStichPoints(1, 7, 800);
    EXPECT_EQ(b.partieStichPoints, (ScoreBoardController::SeatArray{500, 800, 285, 0}));
    // A second restore of the same table does not count the rows twice.
    b.SetCoiffeurSpielStichPoints(0, 4, 500);
    // A changed value replaces the old one in the seat's total: 800 - 800 + 400 = 400.
    b.SetCoiffeurSpielStichPoints(1, 7, 400);
    EXPECT_EQ(b.partieStichPoints, (ScoreBoardController::SeatArray{500, 400, 285, 0}));
    // Row 8 and seat 4 are one past the end, and both calls must be ignored.
    b.SetCoiffeurSpielStichPoints(0, 8, 100);
    b.SetCoiffeurSpielStichPoints(4, 0, 100);
    EXPECT_EQ(b.partieStichPoints[0], 500);
    b.ShowCounter();
    // The row adds both seats of the team: 500 + 285 = 785, cut to 78 tens.
    EXPECT_EQ(b.pointsTeam1Label[4]->Text(), "78");
    EXPECT_EQ(b.totalPoints1Label->Text(), "78");
    EXPECT_EQ(b.pointsTeam2Label[7]->Text(), "40");
}

struct WinnerCase {
    // Factored row points (seats 0 and 1 only) by row.
    std::array<int, 8> team1;
    std::array<int, 8> team2;
    // Expected totals in tens, and the team that wins with them.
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
        Scene s;
        // A new scene and board for each case, so no rows carry over from the case before.
        CoiffeurScoreBoardController b(s, prefs, texts);
        for (int row = 0; row < 8; ++row) {
            b.SetCoiffeurSpielStichPoints(0, row, c.team1[row]);
            b.SetCoiffeurSpielStichPoints(1, row, c.team2[row]);
        }
        EXPECT_EQ(b.GetCoffeurTeamPartieTotalPoints(1), c.total1);
        EXPECT_EQ(b.GetCoffeurTeamPartieTotalPoints(2), c.total2);
        // This call also stores the winner, which the two checks below depend on.
        EXPECT_EQ(b.GetCoiffeurWinnerTeam(), c.winner);
        EXPECT_EQ(b.winnerTeam, c.winner);
        // The points rule never ends a Coiffeur game, however many points a team holds.
        EXPECT_EQ(b.GetWinnerTeam(), c.winner);
    }
}

TEST_F(CoiffeurBoard, PointsTargetNeverEndsTheGame) {
    CoiffeurScoreBoardController& b = Board();
    b.SetCoiffeurSpielStichPoints(0, 7, 5000);
    EXPECT_GT(b.GetTeamPartieTotalPoints(1), b.targetPoints);
    // The team is far above the target, but no winner is set until GetCoiffeurWinnerTeam compares
    // the totals.
    EXPECT_EQ(b.GetWinnerTeam(), 0);
}

TEST_F(CoiffeurBoard, MeldsAndTargetAreNotShown) {
    CoiffeurScoreBoardController& b = Board();
    PlayRow("a", 0);
    b.AddWeisPoints(0, 100);
    b.SetTargetPoints(2000);
    EXPECT_EQ(b.partieWeisPoints, (ScoreBoardController::SeatArray{}));
    // The new target is ignored and the value stays at 1000.
    EXPECT_EQ(b.targetPoints, 1000);
    EXPECT_FALSE(b.targetPointsLabel->IsActive());
    // The shared counters still serve the authority.
    b.AddStiche(0, 9);
    EXPECT_EQ(b.GetMatchTeam(), 1);
}

TEST_F(CoiffeurBoard, ResetStartsSixteenNewRows) {
    CoiffeurScoreBoardController& b = Board();
    PlayRow("c", 0);
    b.AddStichPoints(0, 80, 1);
    b.ShowCounter();
    b.ShowTrumpfColor();
    // Called for its side effect: it sets winnerTeam to 1, so the 0 after the reset means
    // something.
    b.GetCoiffeurWinnerTeam();
    b.continueGame = true;
    b.Reset();
    EXPECT_TRUE(b.spiele.empty());
    EXPECT_EQ(b.winnerTeam, 0);
    // The reset clears rounds, rows and winner but must leave this flag as it was.
    EXPECT_TRUE(b.continueGame);
    EXPECT_FALSE(b.currentTrumpfSign->IsActive());
    EXPECT_EQ(b.colorFactors, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 0, 0}));
    EXPECT_EQ(b.coiffeurTeamFactors[0], (Row{1, 2, 3, 4, 5, 6, 7, 8, 0, 0}));
    EXPECT_EQ(b.partieStichPoints, (ScoreBoardController::SeatArray{}));
    EXPECT_EQ(b.pointsTeam1Label[2]->Text(), "-/-");
    EXPECT_EQ(b.totalPoints1Label->Text(), "-/-");
}

}  // namespace
}  // namespace varnok::test
