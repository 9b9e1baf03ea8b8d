// The authority moves itself on and writes only its own fields of the board it shares.
#include <gtest/gtest.h>

#include "OfflineGameFixture.h"

namespace varnok::testing {
namespace {

// A round with `tricks` full tricks, the last one just scored (messages 8 and 24 sent and
// forgotten): the authority's next step clears it.
void LayTricks(OfflineGameHarness& table, int tricks) {
    Spiel& spiel = table.board->AddSpiel(table.Players(), &table.desk);
    spiel.SetTrumpf(table.Players(), "d", 1, 1, table.board->gameType, table.board->colorFactors);
    CardId next = 0;
    for (int t = 0; t < tricks; ++t) {
        Stich& stich = spiel.AddStich();
        stich.vorhandPlayer = 1;
        for (int k = 0; k < 4; ++k) {
            Card* card = table.desk.GetCard(next++);
            card->playerNumber = (1 + k) % 4;
            stich.AddCard(card);
        }
    }
    table.authority->EndOfStich(spiel.stiche.back(), spiel);
    ASSERT_EQ(table.authority->ServerState(), State::EndOfStich);
    table.sent.clear();
}

TEST(OfflineGameOwnership, ClearingATrickOpensTheNextOneWithoutTheClient) {
    OfflineGameHarness table({.gameType = 0});
    LayTricks(table, 1);
    table.board->nextPlayer = 2;
    table.authority->CheckNextStep();
    EXPECT_EQ(table.Types(), (std::vector<int>{5, 6, 21}));
    EXPECT_EQ(table.sent.back().message, "2");
    EXPECT_EQ(table.authority->ServerState(), State::Running);
    EXPECT_EQ(table.board->CurrentSpiel()->stiche.size(), 2u);  // the client opened it on 21
}

TEST(OfflineGameOwnership, ClearingTheNinthTrickEndsTheRound) {
    OfflineGameHarness table({.gameType = 0});
    LayTricks(table, 9);
    table.authority->CheckNextStep();
    EXPECT_EQ(table.Types(), (std::vector<int>{5, 6}));
    EXPECT_EQ(table.authority->ServerState(), State::EndOfSpiel);
    // The client's receipt after the cards have gone shows the round's result.
    table.Receipt();
    EXPECT_EQ(table.Types(2), (std::vector<int>{15, 24}));
}

TEST(OfflineGameOwnership, PlayingOnIsTheAuthoritysOwnStepAfterAWonGame) {
    OfflineGameHarness table({.gameType = 0});
    LayTricks(table, 3);
    table.Request(MessageNumber(MessageType::PlayOn));
    EXPECT_FALSE(table.authority->LastError().empty());
    EXPECT_FALSE(table.board->continueGame);
    EXPECT_EQ(table.authority->ServerState(), State::EndOfStich);
    EXPECT_TRUE(table.sent.empty());

    table.authority->SetEndOfGame(1);
    ASSERT_EQ(table.authority->ServerState(), State::EndOfPartie);
    table.sent.clear();
    table.Request(MessageNumber(MessageType::PlayOn));
    EXPECT_TRUE(table.authority->LastError().empty());
    EXPECT_TRUE(table.board->continueGame);
    EXPECT_EQ(table.authority->ServerState(), State::EndOfStich);
    EXPECT_EQ(table.Types(), (std::vector<int>{17}));
}

TEST(OfflineGameOwnership, NewGameClearsTheOutcomeAndDealsFromTheWinnersSide) {
    struct Case {
        int gameType;
        int winnerTeam;  // passed to the end of the game
        std::array<int, 4> partieDifferenzPoints;
        int geber;  // the first dealer of the next game
    };
    for (const Case& c : {Case{0, 1, {}, 2}, Case{0, 2, {}, 1},
                          Case{GAME_TYPE_DIFFERENZLER, 0, {30, 12, 40, 50}, 2},
                          Case{GAME_TYPE_DIFFERENZLER, 0, {10, 12, 40, 50}, 1}}) {
        SCOPED_TRACE("game type " + std::to_string(c.gameType) + ", winner " +
                     std::to_string(c.winnerTeam));
        OfflineGameHarness table({.gameType = c.gameType});
        LayTricks(table, 9);
        table.board->partieDifferenzPoints = c.partieDifferenzPoints;
        table.board->winnerTeam = c.winnerTeam;
        table.authority->SetEndOfGame(c.winnerTeam);
        table.sent.clear();
        // The end dialog's touch: the authority clears the outcome before it opens a new game.
        table.authority->CheckNextStep();
        EXPECT_EQ(table.Types(), (std::vector<int>{17, 25}));
        EXPECT_EQ(table.board->winnerTeam, 0);
        EXPECT_FALSE(table.board->continueGame);
        EXPECT_EQ(table.authority->ServerState(), State::NewPartie);
        // The new-game dialog's receipt: the winner's side deals, then the deal moves it on.
        table.Receipt();
        EXPECT_EQ(table.board->geberPlayer, c.geber);
    }
}

TEST(OfflineGameOwnership, CoiffeurRowsAreOfferedWithoutWritingTheBoardsFactors) {
    OfflineGameHarness table({.gameType = GAME_TYPE_COIFFEUR, .seed = 4});
    for (auto& seat : table.seats) seat->playerType = PlayerController::offlineAI;
    const std::vector<int> untouched(10, 9);
    table.board->colorFactors = untouched;
    table.StartGame();
    table.Pump();
    EXPECT_TRUE(table.faults.empty()) << table.faults.front();
    EXPECT_EQ(table.Count(18), 1) << "the game ran to its end";
    ASSERT_GE(table.offeredFactors.size(), 16u);
    // The first choice of the game: every row of the chooser's team is open.
    EXPECT_EQ(table.offeredFactors[0], (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 0, 0}));
    EXPECT_EQ(table.boardFactorsAtChoice[0], untouched);
    for (std::size_t i = 0; i < table.boardFactorsAtChoice.size(); ++i) {
        // The board holds only what the client loaded: nothing yet, or the last trump's factor.
        const auto& board = table.boardFactorsAtChoice[i];
        if (board == untouched) continue;
        ASSERT_EQ(board.size(), 10u) << "choice " << i;
        EXPECT_EQ(std::vector<int>(board.begin(), board.begin() + 6), std::vector<int>(6, board[0]))
            << "choice " << i;
        EXPECT_EQ(std::vector<int>(board.begin() + 6, board.end()), std::vector<int>(4, 0))
            << "choice " << i;
    }
}

}  // namespace
}  // namespace varnok::testing
