// The Coiffeur score board on the table: row labels, totals, the current trump sign, the Fass mark.
#include "table/CoiffeurScoreBoardController.h"

#include <gtest/gtest.h>

#include "ScoreBoardViewFixture.h"
#include "rules/CardDesk.h"

namespace varnok::test {
namespace {

// The model and its view are built on the first call to Board() or V(), not in a SetUp. A test can
// therefore store preferences first and have the board start with them, as the first test does
// with the game type and the meld setting. A preference the board reads while it is built must be
// set before either call.
struct CoiffeurBoard : BoardViewTable, ::testing::Test {
    CoiffeurScoreBoardModel& Board() {
        if (!board) {
            // The model comes first because the view is constructed on *board. Both are made in
            // the same step, so a non-null board means that the view exists too.
            board = std::make_unique<CoiffeurScoreBoardModel>(Settings(ScoreBoardSettings::Kind::Coiffeur));
            view = std::make_unique<CoiffeurScoreBoardController>(scene, *board, prefs, texts, &host);
        }
        return *board;
    }
    // Board() is called for its side effect: without it view would still be null in a test that
    // touches the view first.
    CoiffeurScoreBoardController& V() {
        Board();
        return *view;
    }
    // A row as the client plays it: the chooser's open rows, the trump, the row closed.
    Spiel& PlayRow(const std::string& code, int trumpfPlayer) {
        CoiffeurScoreBoardModel& b = Board();
        const int team = TeamOf(trumpfPlayer);
        // Row 0 offers the team's open rows with their own factors. A one-letter code such as "c"
        // is then dealt with the factor of its own row, here 3.
        b.ResetCoiffeurColorFactors(team, 0);
        // A two-character code names the row in its first digit: "8u" gives '8' - '0' = 8, which
        // puts factor 8 on the modes before "u" is dealt.
        if (code.size() == 2) b.ResetCoiffeurColorFactors(team, code[0] - '0');
        Spiel& spiel = Deal(b, code, trumpfPlayer);
        b.ResetCoiffeurColorFactors(team, spiel.trumpfFactor);
        // Rows are closed by zero-based index while factors start at 1, so factor 3 closes index
        // 2. The team's entry there becomes 0 and the row is no longer offered.
        b.SetPlayedCoiffeurColor(team, spiel.trumpfFactor - 1);
        return spiel;
    }
    std::unique_ptr<CoiffeurScoreBoardModel> board;
    // Declared after board, so it is destroyed before the model it was built on.
    std::unique_ptr<CoiffeurScoreBoardController> view;
};

using Row = std::array<int, 10>;

TEST_F(CoiffeurBoard, StartsAsANewCoiffeurGame) {
    prefs.Set(Keys::GAME_TYPE, 2);  // the Schieber kind stored for the other table
    prefs.Set(Keys::WEISEN, "0");
    CoiffeurScoreBoardModel& b = Board();
    // The stored type 2 belongs to the other table and must not leak in: this board has the fixed
    // type 5. The stored "0" for melds is overridden in the same way by 1.
    EXPECT_EQ(b.gameType, 5);
    EXPECT_EQ(b.weisSetting, 1);
    // Ten entries stand for ten signs, but just the first eight are rows. The last two carry
    // factor 0, which means not on offer.
    EXPECT_EQ(b.colorFactors, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 0, 0}));
    EXPECT_EQ(b.coiffeurTeamFactors[0], (Row{1, 2, 3, 4, 5, 6, 7, 8, 0, 0}));
    EXPECT_EQ(b.coiffeurTeamFactors[1], (Row{1, 2, 3, 4, 5, 6, 7, 8, 0, 0}));
    for (int row = 0; row < 8; ++row) {
        // "-/-" marks a row that has not been played, which is different from a row or total of 0
        // points.
        EXPECT_EQ(V().pointsTeam1Label[row]->Text(), "-/-");
        EXPECT_EQ(V().pointsTeam2Label[row]->Text(), "-/-");
    }
    EXPECT_EQ(V().totalPoints1Label->Text(), "-/-");
    EXPECT_EQ(V().totalPoints2Label->Text(), "-/-");
    // Addresses are compared, so an equal copy of the list would not pass.
    EXPECT_EQ(&b.GetCardColors(), &CardDesk::COIFFEUR_CARD_COLORS);
    // Calls through the base class reach this board.
    ScoreBoardModel& base = b;
    EXPECT_EQ(&base.GetCardColors(), &CardDesk::COIFFEUR_CARD_COLORS);
}

// The two team columns never read the same while the names differ: initials, the number a
// name ends in, and longer beginnings where the initials alone would match.
TEST_F(CoiffeurBoard, TeamNamesAreShortAndTellTheTeamsApart) {
    const struct {
        std::array<const char*, 4> names;  // seats 0 to 3
        const char* team1;
        const char* team2;
    } cases[] = {
        {{"Anna", "Österreicher", "Ueli", "Beat"}, "A+U", "Ö+B"},
        {{"Player", "Comp2", "Comp3", "Comp4"}, "P+C3", "C2+C4"},
        {{"Anna", "Alex", "Andi", "Alma"}, "An+An", "Al+Al"},
        {{"Ölbert", "Öli", "Ömer", "Öllo"}, "Öl+Öm", "Öl+Öl"},
        {{"Player12345", "Comp2", "Comp3", "Comp4"}, "P345+C3", "C2+C4"},
        // Names that cannot be told apart stay as they are, cut short.
        {{"Same", "Same", "Same", "Same"}, "Same+Same", "Same+Same"},
    };
    for (const auto& c : cases) {
        CoiffeurScoreBoardModel& b = Board();
        for (int seat = 0; seat < 4; ++seat) b.SetPlayerName(c.names[seat], seat);
        EXPECT_EQ(V().teamName1Label->Text(), c.team1) << c.names[0];
        EXPECT_EQ(V().teamName2Label->Text(), c.team2) << c.names[0];
    }
}

TEST_F(CoiffeurBoard, SignsStandInOneColumnBesideTheirRows) {
    CoiffeurScoreBoardModel& b = Board();
    // An assertion that ends the test, because the loop below indexes ten signs.
    ASSERT_EQ(V().trumpfSigns.size(), 10u);
    // Maps the position in the row list to the picture in the sheet. The two orders differ from
    // position 4 on: "u" stands at position 5 but uses picture 4, so the picture index can't be
    // taken from the position.
    const std::array<int, 10> pictures = {0, 1, 2, 3, 5, 4, 8, 9, 6, 7};
    for (int i = 0; i < 10; ++i) {
        SceneObject& sign = *V().trumpfSigns[i];
        EXPECT_EQ(sign.Name(), CoiffeurScoreBoardModel::CARD_COLORS_COIFFEUR[i]);
        EXPECT_EQ(sign.GetPicture().index, pictures[i]) << sign.Name();
        EXPECT_EQ(sign.IsActiveSelf(), i < 8) << sign.Name();
        EXPECT_EQ(sign.LocalScale(), (Vec3{0.5f, 0.5f, 1.0f}));
        // The last two signs are inactive, so no place in the column is required of them.
        if (i < 8) {
            EXPECT_NEAR(sign.LocalPosition().x, -1.0f, 1e-6);
            // Rows go down in steps of 0.45 from 1.55. Row index 7 ends at 1.55 - 3.15 = -1.6, the
            // value checked again after the loop.
            EXPECT_NEAR(sign.LocalPosition().y, 1.55f - 0.45f * i, 1e-5) << sign.Name();
            // Each row's two labels stand on the sign's line.
            EXPECT_NEAR(V().pointsTeam1Label[i]->LocalPosition().y, sign.LocalPosition().y, 1e-5);
            EXPECT_NEAR(V().pointsTeam2Label[i]->LocalPosition().y, sign.LocalPosition().y, 1e-5);
        }
        EXPECT_TRUE(sign.IsDescendantOf(V().Root()));
    }
    EXPECT_NEAR(V().trumpfSigns[7]->LocalPosition().y, -1.6f, 1e-5);
    EXPECT_EQ(V().sprites, "trumpfcolors_0");
}

// A row's sign is the picture the Schieber board shows for the same mode, in either card set:
// hearts is hearts in the row list and on the Schieber board.
TEST_F(CoiffeurBoard, EachModeRowShowsItsOwnModesSign) {
    for (int cardType : {0, 1}) {
        SCOPED_TRACE("card type " + std::to_string(cardType));
        // Set before the views are constructed, since the sheet name they take at that moment ends
        // in the card type.
        prefs.Set(Keys::CARD_TYPE, cardType);
        // A fresh scene for each card type replaces the fixture's own, so that signs from the
        // first pass can't be found in the second.
        Scene scene;
        CoiffeurScoreBoardModel coiffeurModel(Settings(ScoreBoardSettings::Kind::Coiffeur));
        CoiffeurScoreBoardController coiffeurView(scene, coiffeurModel, prefs, texts);
        ScoreBoardModel schieberModel(Settings(ScoreBoardSettings::Kind::Schieber));
        ScoreBoardController schieberView(scene, schieberModel, prefs, texts);
        EXPECT_EQ(coiffeurView.sprites, "trumpfcolors_" + std::to_string(cardType));
        for (const char* mode : {"a", "b", "c", "d", "o", "u"}) {
            // Signs are looked up by mode and not by position, because the two boards need not
            // list the modes in the same order.
            const SceneObject* row = coiffeurView.GetTrumpfSign(mode);
            const SceneObject* schieber = schieberView.GetTrumpfSign(mode);
            ASSERT_NE(row, nullptr);
            ASSERT_NE(schieber, nullptr);
            EXPECT_EQ(row->GetPicture(), schieber->GetPicture()) << mode;
        }
    }
}

TEST_F(CoiffeurBoard, RowCWithTheLastTrickCountsThreeTimes) {
    CoiffeurScoreBoardModel& b = Board();
    Spiel& spiel = PlayRow("c", 0);
    ASSERT_EQ(spiel.trumpfFactor, 3);
    b.AddStichPoints(0, 100, 1);
    b.AddStichPoints(2, 57, 1);  // includes the 5 of the last trick
    EXPECT_EQ(b.coiffeurSpielStichPoints[0][2], 300);
    EXPECT_EQ(b.coiffeurSpielStichPoints[2][2], 171);
    EXPECT_EQ(b.partieStichPoints[0] + b.partieStichPoints[2], 471);
    b.ShowCounter();
    // The winner total cuts the unfactored 157 to 15 tens before the factor; the row and the
    // total show that, not the 47 tens of the factored 471.
    EXPECT_EQ(b.GetCoffeurTeamPartieTotalPoints(1), 45);
    EXPECT_EQ(V().pointsTeam1Label[2]->Text(), "45");
    EXPECT_EQ(V().totalPoints1Label->Text(), "45");
    EXPECT_EQ(V().pointsTeam1Label[1]->Text(), "-/-");
    EXPECT_EQ(V().pointsTeam2Label[2]->Text(), "-/-");
    EXPECT_EQ(V().totalPoints2Label->Text(), "0");
    EXPECT_EQ(b.coiffeurTeamFactors[0], (Row{1, 2, 0, 4, 5, 6, 7, 8, 0, 0}));
    EXPECT_EQ(b.coiffeurTeamFactors[1], (Row{1, 2, 3, 4, 5, 6, 7, 8, 0, 0}));
}

TEST_F(CoiffeurBoard, OnlyTheTrumpTeamScores) {
    CoiffeurScoreBoardModel& b = Board();
    PlayRow("a", 1);
    for (int trick = 0; trick < 8; ++trick) b.AddStichPoints(trick % 2 == 0 ? 0 : 2, 19, 1);
    b.AddStichPoints(0, 5 + 100, 1);
    EXPECT_EQ(b.partieStichPoints, (ScoreBoardModel::SeatArray{}));
    EXPECT_EQ(b.coiffeurSpielStichPoints, (std::array<std::array<int, 8>, 4>{}));
    b.ShowCounter();
    for (int row = 0; row < 8; ++row) EXPECT_EQ(V().pointsTeam1Label[row]->Text(), "-/-");
    EXPECT_EQ(V().totalPoints1Label->Text(), "0");
    // The trump team played its row and made nothing: 0, not the open row's "-/-".
    EXPECT_EQ(V().pointsTeam2Label[0]->Text(), "0");
    for (int row = 1; row < 8; ++row) EXPECT_EQ(V().pointsTeam2Label[row]->Text(), "-/-");
    EXPECT_EQ(V().totalPoints2Label->Text(), "0");
    b.AddStichPoints(3, 20, 1);
    EXPECT_EQ(b.coiffeurSpielStichPoints[3][0], 20);
}

TEST_F(CoiffeurBoard, RowEightWithUndenufe) {
    CoiffeurScoreBoardModel& b = Board();
    // Choosing the free row 8 sets every mode to factor 8, then the mode is chosen.
    b.ResetCoiffeurColorFactors(2, 0);
    b.ResetCoiffeurColorFactors(2, 8);
    // Only the six modes that can be played in row 8 get the factor. The entries of rows 7 and 8
    // themselves go to 0, so a row can't be picked a second time in place of a mode.
    EXPECT_EQ(b.colorFactors, (std::vector<int>{8, 8, 8, 8, 8, 8, 0, 0, 0, 0}));
    Spiel& spiel = Deal(b, "8u", 3);
    ASSERT_EQ(spiel.trumpfFactor, 8);
    ASSERT_EQ(spiel.trumpfColor.Text(), "u");
    // Row 8 is index 7.
    b.SetPlayedCoiffeurColor(2, 7);
    V().ShowTrumpfColor();
    ASSERT_TRUE(V().currentTrumpfSign->IsActive());
    EXPECT_EQ(V().currentTrumpfSign->GetPicture(), (Picture{"trumpfcolors_0", 4}));
    EXPECT_EQ(ScoreBoardController::SignFactorText(*V().currentTrumpfSign)->Text(), "8x");
    EXPECT_EQ(V().currentTrumpfSign->LocalPosition(), (Vec3{0.0f, 2.4f, 0.0f}));
    b.AddStichPoints(1, 30, 1);
    // Seat 1 takes the trick as the partner of seat 3: 30 * 8 = 240, shown as 24 tens.
    EXPECT_EQ(b.coiffeurSpielStichPoints[1][7], 240);
    b.ShowCounter();
    EXPECT_EQ(V().pointsTeam2Label[7]->Text(), "24");
    EXPECT_EQ(b.coiffeurTeamFactors[1], (Row{1, 2, 3, 4, 5, 6, 7, 0, 0, 0}));
    // Next time team 2 chooses, only its open rows are offered.
    b.ResetCoiffeurColorFactors(2, 0);
    EXPECT_EQ(b.colorFactors, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 0, 0, 0}));
    // Open rows are kept per team, so asking for team 1 brings back its row 8, which team 2 alone
    // has used.
    b.ResetCoiffeurColorFactors(1, 0);
    EXPECT_EQ(b.colorFactors, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 0, 0}));
}

TEST_F(CoiffeurBoard, FassMarkFollowsThePass) {
    CoiffeurScoreBoardModel& b = Board();
    // The round is added by hand here because the pass has to be on record before the trump is
    // set.
    Spiel& spiel = Board().AddSpiel(table.Players(), &table.desk);
    spiel.coiffeurHasGeschoben[2] = true;
    spiel.SetTrumpf(table.Players(), "d", 2, 1, b.gameType, b.colorFactors);
    V().ShowTrumpfColor();
    EXPECT_TRUE(V().fassIcon->IsActive());
    EXPECT_EQ(ScoreBoardController::SignFactorText(*V().currentTrumpfSign)->Text(), "4x");
    // Takes away the mark alone, while HideTrumpfColor below is the call that hides the sign.
    V().RemoveFassIcon();
    EXPECT_FALSE(V().fassIcon->IsActive());

    // A new round without a pass: showing its trump must not bring the mark back.
    Deal(b, "b", 1);
    V().ShowTrumpfColor();
    EXPECT_FALSE(V().fassIcon->IsActive());
    V().HideTrumpfColor();
    EXPECT_FALSE(V().currentTrumpfSign->IsActive());
}

TEST_F(CoiffeurBoard, TrumpCounterIsOnTheCurrentSign) {
    prefs.Set(Keys::SHOW_TRUMPF_COUNTER, true);
    CoiffeurScoreBoardModel& b = Board();
    Spiel& spiel = PlayRow("b", 0);
    V().ShowTrumpfColor();
    Stich& stich = spiel.AddStich();
    // One of the nine cards of colour "b" is now on the table, so the count of trumps still out is
    // 9 - 1 = 8.
    stich.AddCard(table.desk.GetCardByName("b06"));
    V().ShowTrumpfCounter();
    TextElement* counter = ScoreBoardController::SignCounterText(*V().currentTrumpfSign);
    EXPECT_EQ(counter->Text(), "8");
    // A round without trump shows no count, also none left from the round before.
    V().HideTrumpfColor();
    PlayRow("o", 1);
    V().ShowTrumpfColor();
    V().ShowTrumpfCounter();
    // The pointer was fetched in the round before. It still reads the right text because the
    // current sign keeps its counter element from round to round.
    EXPECT_EQ(counter->Text(), "");
}

TEST_F(CoiffeurBoard, RestoreSetsRowsAndTotals) {
    CoiffeurScoreBoardModel& b = Board();
    b.SetCoiffeurSpielStichPoints(0, 4, 500);
    b.SetCoiffeurSpielStichPoints(2, 4, 285);
    b.SetCoiffeurSpielStichPoints(1, 7, 800);
    EXPECT_EQ(b.partieStichPoints, (ScoreBoardModel::SeatArray{500, 800, 285, 0}));
    // A second restore of the same table does not count the rows twice.
    b.SetCoiffeurSpielStichPoints(0, 4, 500);
    b.SetCoiffeurSpielStichPoints(1, 7, 400);
    EXPECT_EQ(b.partieStichPoints, (ScoreBoardModel::SeatArray{500, 400, 285, 0}));
    b.SetCoiffeurSpielStichPoints(0, 8, 100);
    b.SetCoiffeurSpielStichPoints(4, 0, 100);
    EXPECT_EQ(b.partieStichPoints[0], 500);
    b.ShowCounter();
    // Row o: 785 is 157 unfactored, 15 tens, times 5.
    EXPECT_EQ(V().pointsTeam1Label[4]->Text(), "75");
    EXPECT_EQ(V().totalPoints1Label->Text(), "75");
    EXPECT_EQ(V().pointsTeam2Label[7]->Text(), "40");
    EXPECT_EQ(V().totalPoints2Label->Text(), "40");
    EXPECT_EQ(V().pointsTeam1Label[0]->Text(), "-/-");
}

struct WinnerCase {
    // Factored row points (seats 0 and 1 only) by row.
    std::array<int, 8> team1;
    std::array<int, 8> team2;
    int total1, total2, winner;
};

TEST_F(CoiffeurBoard, MeldsAndTargetAreNotShown) {
    CoiffeurScoreBoardModel& b = Board();
    PlayRow("a", 0);
    b.AddWeisPoints(0, 100);
    b.SetTarget({GameTarget::Kind::Points, 2000});
    EXPECT_EQ(b.partieWeisPoints, (ScoreBoardModel::SeatArray{}));
    EXPECT_EQ(b.target.value, 1000);
    EXPECT_FALSE(V().targetPointsLabel->IsActive());
    // The shared counters still serve the authority.
    b.AddStiche(0, 9);
    EXPECT_EQ(b.GetMatchTeam(), 1);
}

TEST_F(CoiffeurBoard, ResetStartsSixteenNewRows) {
    CoiffeurScoreBoardModel& b = Board();
    PlayRow("c", 0);
    b.AddStichPoints(0, 80, 1);
    b.ShowCounter();
    V().ShowTrumpfColor();
    b.GetCoiffeurWinnerTeam();
    // Set by hand to show that Reset keeps this flag, although it clears the rounds and the
    // winner.
    b.continueGame = true;
    b.Reset();
    EXPECT_TRUE(b.spiele.empty());
    EXPECT_EQ(b.winnerTeam, 0);
    EXPECT_TRUE(b.continueGame);
    // Nothing was called on the view since the reset, so the model's Reset has to reach the view
    // by itself.
    EXPECT_FALSE(V().currentTrumpfSign->IsActive());
    EXPECT_EQ(b.colorFactors, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 0, 0}));
    EXPECT_EQ(b.coiffeurTeamFactors[0], (Row{1, 2, 3, 4, 5, 6, 7, 8, 0, 0}));
    EXPECT_EQ(b.partieStichPoints, (ScoreBoardModel::SeatArray{}));
    EXPECT_EQ(V().pointsTeam1Label[2]->Text(), "-/-");
    EXPECT_EQ(V().totalPoints1Label->Text(), "-/-");
}

}  // namespace
}  // namespace varnok::test
