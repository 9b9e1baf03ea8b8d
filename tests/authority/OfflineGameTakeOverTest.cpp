// A human seat handed to the computer while the authority waits for it (its device has left):
// the computer decides what the seat owed, and the game goes on.
#include "OfflineGameFixture.h"

namespace varnok::testing {
namespace {

// Hands seat `seat` to the computer the way the host does when its device leaves.
void Leave(OfflineGameHarness& table, int seat) {
    table.seats[seat]->playerType = PlayerController::offlineAI;
    table.authority->TakeOverSeat(seat);
}

TEST(OfflineGameTakeOver, ThePartnerOfASeatThatPassedChoosesThroughTheComputer) {
    OfflineGameHarness table({.gameType = 0});
    table.seats[2]->playerType = PlayerController::multiClient;
    table.board->geberPlayer = 2;
    table.humanTrumpf = [](int) { return std::vector<int>{9}; };  // seat 0 passes to seat 2
    table.computerTrumpf = [](int seat) { return seat == 2 ? std::string("d") : std::string(); };
    table.StartGame();
    table.Pump();
    ASSERT_EQ(table.Payloads(20), (std::vector<std::string>{"-1,0,0", "0,2,0"}));

    Leave(table, 2);
    // Seat 2 chose (it may not pass back), seat 0 is still the seat that passed.
    EXPECT_EQ(table.Payloads(4), (std::vector<std::string>{"d,2,1,0,0,0"}));
    EXPECT_EQ(table.board->CurrentSpiel()->trumpfPlayer, 2);
    EXPECT_EQ(table.Count(20), 2);
    table.Pump();
    EXPECT_GT(table.Count(1), 0);
    EXPECT_TRUE(table.faults.empty()) << table.faults.front();
}

TEST(OfflineGameTakeOver, TheFirstChooserIsAskedAgainThroughTheComputer) {
    OfflineGameHarness table({.gameType = 0});
    table.seats[1]->playerType = PlayerController::multiClient;
    table.board->geberPlayer = 3;  // seat 0 deals next, seat 1 chooses
    table.computerTrumpf = [](int seat) { return seat == 1 ? std::string("b") : std::string(); };
    table.StartGame();
    table.Pump();
    ASSERT_EQ(table.Payloads(20), (std::vector<std::string>{"-1,1,1"}));
    Leave(table, 1);
    EXPECT_EQ(table.Payloads(4), (std::vector<std::string>{"b,1,1,-1,1,1"}));
    EXPECT_EQ(table.Count(20), 1);
}

TEST(OfflineGameTakeOver, TheCardOwedIsPlayedAndTheNextSeatIsAsked) {
    OfflineGameHarness table({.gameType = 0});
    table.seats[1]->playerType = PlayerController::multiClient;
    table.board->geberPlayer = 3;
    table.StartGame();
    table.Pump();
    ASSERT_TRUE(table.authority->HandleClientTrumpf(msg::ClientTrumpf{0}, 1));
    table.Pump();
    // Seat 1 leads the first trick and is asked for its card.
    ASSERT_EQ(table.Payloads(19), (std::vector<std::string>{"1"}));
    ASSERT_EQ(table.authority->ServerState(), State::WaitingForCard);
    Leave(table, 1);
    ASSERT_EQ(table.Count(1), 1);
    EXPECT_EQ(table.Payloads(1)[0].substr(3), ",1");
    table.Pump();
    // Seats 2 and 3 are computers; the local seat 0 is asked next, and the game plays out.
    const auto asked = table.Payloads(19);
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked[1], "0");
    EXPECT_EQ(table.Count(18), 1);
    EXPECT_TRUE(table.faults.empty()) << table.faults.front();
}

TEST(OfflineGameTakeOver, TheAnnouncementOwedIsTheComputers) {
    OfflineGameHarness table({.gameType = 6, .target = 1});
    table.seats[1]->playerType = PlayerController::multiClient;
    table.board->geberPlayer = 3;
    table.computerAnsage = [](int seat) { return seat == 1 ? 77 : 30; };
    table.StartGame();
    table.Pump();
    ASSERT_EQ(table.Payloads(29), (std::vector<std::string>{"1"}));
    Leave(table, 1);
    // Seat 1's announcement is the computer's, not nothing; seat 0 is asked after the others.
    EXPECT_EQ(table.board->spielAnsagePoints[1], 77);
    EXPECT_EQ(table.Payloads(29), (std::vector<std::string>{"1", "0"}));
    table.Pump();
    ASSERT_EQ(table.Count(30), 1);
    EXPECT_EQ(table.Payloads(30)[0].substr(0, 6), "40,77,");
}

TEST(OfflineGameTakeOver, ASeatThatOwesNothingChangesNothing) {
    OfflineGameHarness table({.gameType = 0});
    table.seats[1]->playerType = PlayerController::multiClient;
    table.seats[2]->playerType = PlayerController::multiClient;
    table.board->geberPlayer = 3;
    table.StartGame();
    table.Pump();
    ASSERT_TRUE(table.authority->HandleClientTrumpf(msg::ClientTrumpf{0}, 1));
    table.Pump();
    ASSERT_EQ(table.authority->ServerState(), State::WaitingForCard);
    ASSERT_EQ(table.board->nextPlayer, 1);
    const std::size_t before = table.sent.size();
    Leave(table, 2);  // seat 1 is to play, not seat 2
    EXPECT_EQ(table.sent.size(), before);
    EXPECT_EQ(table.authority->ServerState(), State::WaitingForCard);
}

}  // namespace
}  // namespace varnok::testing
