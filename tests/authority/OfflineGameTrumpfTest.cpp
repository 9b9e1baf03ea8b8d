// Dealing, the dealer rule, the trump choice with its passes, and the Differenzler announcements.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "OfflineGameFixture.h"

namespace varnok::testing {
namespace {

// Runs the client's delayed actions until the authority waits for something the script does
// not give, or the first card is asked for or played.
void RunToFirstCard(OfflineGameHarness& table) {
    while (!table.pending.empty() && table.Count(1) == 0 && table.Count(19) == 0) {
        auto action = std::move(table.pending.front());
        table.pending.pop_front();
        action();
    }
}

std::function<std::string(int)> Script(std::map<int, std::string> choices) {
    return [choices](int seat) {
        auto it = choices.find(seat);
        return it == choices.end() ? std::string() : it->second;
    };
}

TEST(OfflineGameDeal, DealerMovesOnAndTheNextSeatChoosesAndLeads) {
    OfflineGameHarness table({.gameType = 0});
    table.board->geberPlayer = 3;
    table.computerTrumpf = Script({{1, "a"}});
    table.StartGame();
    EXPECT_EQ(table.board->geberPlayer, 0);
    // Four hands, seats 0..3, each naming seat 1 as first player; then 21 and 4.
    ASSERT_GE(table.sent.size(), 4u);
    std::set<CardId> dealt;
    for (int seat = 0; seat < 4; ++seat) {
        const auto hand = msg::DealtHand::Read(table.sent[seat].message);
        ASSERT_TRUE(hand);
        EXPECT_EQ(hand->seat, seat);
        EXPECT_EQ(hand->firstPlayer, 1);
        for (int i = 0; i < 9; ++i) {
            dealt.insert(hand->cards[i]);
            // The hand text is the seat's hand in ascending order, as dealt from the deck.
            EXPECT_EQ(hand->cards[i], table.seats[seat]->cardStack[i]->id);
        }
        // Seat s receives deck positions 3s..3s+2, 12+3s.., 24+3s..
        for (int pass = 0; pass < 3; ++pass)
            for (int k = 0; k < 3; ++k)
                EXPECT_TRUE(table.seats[seat]->HasCard(table.desk.cardDesk[pass * 12 + seat * 3 + k]->id));
    }
    EXPECT_EQ(dealt.size(), 36u);
    RunToFirstCard(table);
    ASSERT_GE(table.sent.size(), 6u);
    EXPECT_EQ(table.sent[4], (GameMessage{21, "1"}));
    EXPECT_EQ(table.sent[5], (GameMessage{4, "a,1,1,-1,1,1"}));
}

TEST(OfflineGameDeal, UnresetDeckIsResetInsteadOfDealtPastItsEnd) {
    OfflineGameHarness table({.gameType = 0});
    table.desk.currentPosition = 30;
    table.StartGame();
    std::set<CardId> dealt;
    for (const auto& seat : table.seats) {
        ASSERT_EQ(seat->cardStack.size(), 9u);
        for (const Card* card : seat->cardStack) dealt.insert(card->id);
    }
    EXPECT_EQ(dealt.size(), 36u);
}

TEST(OfflineGameDeal, StartIsIgnoredOutsideReadyToStart) {
    OfflineGameHarness table({.gameType = 0});
    table.StartGame();
    table.Request(27);
    EXPECT_EQ(table.Count(0), 4);
    EXPECT_TRUE(table.authority->LastError().empty());
}

struct PassCase {
    const char* name;
    int gameType;
    std::vector<int> colorFactors;
    std::map<int, std::string> computer;
    std::string trumpf;  // message 4
    std::string stich;   // message 21 of the first trick
};

class OfflineGameSchieberPass : public ::testing::TestWithParam<PassCase> {};

TEST_P(OfflineGameSchieberPass, PartnerChoosesAfterAPass) {
    const PassCase& c = GetParam();
    OfflineGameHarness table({.gameType = c.gameType, .colorFactors = c.colorFactors});
    table.board->geberPlayer = 3;  // dealer 0: seat 1 is asked first
    table.computerTrumpf = Script(c.computer);
    table.StartGame();
    RunToFirstCard(table);
    ASSERT_EQ(table.Types(0).size() >= 6, true);
    EXPECT_EQ(table.sent[4], (GameMessage{21, c.stich}));
    EXPECT_EQ(table.sent[5], (GameMessage{4, c.trumpf}));
    EXPECT_EQ(table.Count(20), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OfflineGameSchieberPass,
    ::testing::Values(
        // The partner's Undenufe, at its factor 3; seat 1 passed and still leads.
        PassCase{"Undenufe", 3, {}, {{1, "X"}, {3, "u"}}, "u,3,3,1,1,1", "1"},
        // Slalom: the trump player leads the first trick.
        PassCase{"Slalom", 4, {1, 1, 1, 1, 2, 2, 4, 4}, {{1, "X"}, {3, "os"}}, "os,3,4,1,3,1", "3"},
        // No pass: the first seat's colour.
        PassCase{"NoPass", 1, {}, {{1, "c"}}, "c,1,2,-1,1,1", "1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OfflineGameTrumpf, ComputerThatPassesTwiceIsMadeToChoose) {
    OfflineGameHarness table({.gameType = 0});
    table.board->geberPlayer = 3;
    table.computerTrumpf = Script({{1, "X"}, {3, "X"}});
    table.StartGame();
    RunToFirstCard(table);
    const auto trumpf = msg::TrumpfSet::Read(table.Payloads(4).at(0));
    ASSERT_TRUE(trumpf);
    EXPECT_EQ(trumpf->trumpfPlayer, 3);
    EXPECT_EQ(trumpf->schiebePlayer, 1);
    EXPECT_NE(std::string("abcd").find(trumpf->trumpfColor), std::string::npos);
}

TEST(OfflineGameTrumpf, HumanPassGoesToTheComputerPartnerAtOnce) {
    OfflineGameHarness table({.gameType = 0});
    table.board->geberPlayer = 2;  // dealer 3: the human is asked first
    table.humanTrumpf = [](int) { return std::vector<int>{8}; };
    table.computerTrumpf = Script({{2, "b"}});
    table.StartGame();
    RunToFirstCard(table);
    EXPECT_EQ(table.Payloads(20), (std::vector<std::string>{"-1,0,0"}));
    EXPECT_EQ(table.Payloads(4), (std::vector<std::string>{"b,2,1,0,0,0"}));
}

TEST(OfflineGameTrumpf, HumanPassToAHumanPartnerAsksThePartnerWhoMustChoose) {
    OfflineGameHarness table({.gameType = 0});
    table.seats[2]->playerType = PlayerController::multiClient;
    table.board->geberPlayer = 2;
    table.humanTrumpf = [](int) { return std::vector<int>{9}; };
    table.StartGame();
    table.Pump();
    EXPECT_EQ(table.Payloads(20), (std::vector<std::string>{"-1,0,0", "0,2,0"}));
    EXPECT_EQ(table.authority->ServerState(), State::WaitingForTrumpf);
    const std::size_t before = table.sent.size();

    // The local human may not answer for seat 2, seat 2 may not pass again, and a receipt does
    // not move the game on.
    table.Request(53, "1,-");
    EXPECT_FALSE(table.authority->LastError().empty());
    EXPECT_FALSE(table.authority->HandleClientTrumpf(msg::ClientTrumpf{8}, 2));
    table.Receipt();
    EXPECT_EQ(table.sent.size(), before);
    EXPECT_EQ(table.authority->ServerState(), State::WaitingForTrumpf);

    EXPECT_TRUE(table.authority->HandleClientTrumpf(msg::ClientTrumpf{1}, 2));
    EXPECT_EQ(table.Payloads(4), (std::vector<std::string>{"b,2,1,0,0,0"}));
}

TEST(OfflineGameTrumpf, ClosedModeIsRefused) {
    OfflineGameHarness table({.gameType = 0});  // colours only
    table.board->geberPlayer = 2;
    table.humanTrumpf = [](int) { return std::vector<int>{}; };  // the dialog stays open
    table.StartGame();
    table.Pump();
    ASSERT_EQ(table.authority->ServerState(), State::WaitingForTrumpf);
    table.Request(53, "4,-");
    EXPECT_FALSE(table.authority->LastError().empty());
    table.Request(53, "0,7");
    EXPECT_FALSE(table.authority->LastError().empty());
    EXPECT_EQ(table.Count(4), 0);
    table.Request(53, "0,-");
    EXPECT_TRUE(table.authority->LastError().empty());
    EXPECT_EQ(table.Payloads(4), (std::vector<std::string>{"a,0,1,-1,0,0"}));
}

TEST(OfflineGameTrumpf, PositionFourMeansUndenufeInSchieberAndObenabeInCoiffeur) {
    for (int gameType : {2, GAME_TYPE_COIFFEUR}) {
        OfflineGameHarness table({.gameType = gameType});
        table.board->geberPlayer = 2;
        table.humanTrumpf = [](int) { return std::vector<int>{4}; };
        table.StartGame();
        RunToFirstCard(table);
        const auto trumpf = msg::TrumpfSet::Read(table.Payloads(4).at(0));
        ASSERT_TRUE(trumpf);
        EXPECT_EQ(trumpf->trumpfColor, IsCoiffeur(gameType) ? "o" : "u");
        EXPECT_EQ(trumpf->trumpfFactor, IsCoiffeur(gameType) ? 5 : 1);
    }
}

TEST(OfflineGameTrumpf, CoiffeurPassesGoRoundTheTableAndBackToTheFirstSeat) {
    OfflineGameHarness table({.gameType = GAME_TYPE_COIFFEUR});
    table.board->geberPlayer = 3;  // dealer 0
    // Computer seats pass once (as the computer players do, marking the pass) and then choose c.
    table.computerTrumpf = [&table](int seat) -> std::string {
        Spiel* spiel = table.board->CurrentSpiel();
        if (spiel->coiffeurHasGeschoben[seat]) return "c";
        spiel->coiffeurHasGeschoben[seat] = true;
        return "X";
    };
    table.humanTrumpf = [](int) { return std::vector<int>{10}; };
    table.StartGame();
    RunToFirstCard(table);
    EXPECT_EQ(table.Payloads(20), (std::vector<std::string>{"-1,0,1"}));
    // Seat 1 chooses c (team 2's factor 3), is trump player and passing seat, and leads.
    EXPECT_EQ(table.Payloads(4), (std::vector<std::string>{"c,1,3,1,1,1"}));
    EXPECT_EQ(table.Payloads(21).at(0), "1");
}

// At a table with people at other seats than 0 (a local network or a server room) each
// person's seat is asked itself, whatever the seats before it did, and the choice goes on round
// the table after its answer. Answers ending in "!" must be refused.
struct PersonsCase {
    const char* name;
    std::set<int> people;  // besides seat 0
    std::map<int, std::vector<std::string>> answers;
    std::vector<int> askedPeople;     // seats of message 20, in order
    std::vector<int> askedComputers;  // seats whose choice the computer made, in order
    std::string trumpf;               // message 4
};

void PrintTo(const PersonsCase& c, std::ostream* os) { *os << c.name; }

class OfflineGameCoiffeurPeople : public ::testing::TestWithParam<PersonsCase> {};

TEST_P(OfflineGameCoiffeurPeople, EveryPersonIsAskedItself) {
    const PersonsCase& c = GetParam();
    OfflineGameHarness table({.gameType = GAME_TYPE_COIFFEUR});
    table.board->geberPlayer = 3;  // dealer 0: seat 1 is asked first
    for (int seat : c.people) table.seats[seat]->playerType = PlayerController::multiClient;
    std::vector<int> computers;
    // Computer seats pass once and then choose c.
    table.computerTrumpf = [&](int seat) -> std::string {
        computers.push_back(seat);
        Spiel* spiel = table.board->CurrentSpiel();
        if (spiel->coiffeurHasGeschoben[seat]) return "c";
        spiel->coiffeurHasGeschoben[seat] = true;
        return "X";
    };
    table.humanTrumpf = [](int) { return std::vector<int>{}; };  // seat 0 is answered below
    table.StartGame();
    table.Pump();
    std::map<int, std::size_t> next;
    std::vector<int> asked;
    while (table.authority->ServerState() == State::WaitingForTrumpf && asked.size() < 12) {
        const auto ask = msg::AskTrumpf::Read(table.Payloads(20).back());
        ASSERT_TRUE(ask);
        asked.push_back(ask->seat);
        for (bool answered = false; !answered;) {
            const auto& script = c.answers.at(ask->seat);
            ASSERT_LT(next[ask->seat], script.size()) << "seat " << ask->seat << " asked once more";
            std::string answer = script[next[ask->seat]++];
            const bool refuse = answer.ends_with("!");
            if (refuse) answer.pop_back();
            bool accepted;
            if (ask->seat == 0) {
                table.Request(53, answer);
                accepted = table.authority->LastError().empty();
            } else {
                accepted = table.authority->HandleClientTrumpf(*msg::ClientTrumpf::Read(answer), ask->seat);
            }
            EXPECT_EQ(accepted, !refuse) << "seat " << ask->seat << " answering " << answer;
            answered = accepted;
        }
        table.Pump();
    }
    EXPECT_EQ(asked, c.askedPeople);
    EXPECT_EQ(computers, c.askedComputers);
    EXPECT_EQ(table.Payloads(4), std::vector<std::string>{c.trumpf});
}

INSTANTIATE_TEST_SUITE_P(
    Tables, OfflineGameCoiffeurPeople,
    ::testing::Values(
        // Seat 1 passes, and seat 2's person chooses b (team 1's factor 2).
        PersonsCase{"PersonAfterAComputerThatPassed", {2}, {{2, {"1,-"}}}, {2}, {1}, "b,2,2,-1,2,1"},
        // Seat 2's person passes too: seat 3 is the computer's, then the local seat 0 chooses a.
        PersonsCase{"ThePersonsPassGoesOn", {2}, {{2, {"10,-"}}, {0, {"0,-"}}}, {2, 0}, {1, 3}, "a,0,1,-1,0,1"},
        // A room of people only: each passes once; seat 1, asked again, may not pass twice.
        PersonsCase{"ARoomOfPeople",
                    {1, 2, 3},
                    {{1, {"10,-", "10,-!", "3,-"}}, {2, {"10,-"}}, {3, {"10,-"}}, {0, {"10,-"}}},
                    {1, 2, 3, 0, 1},
                    {},
                    "d,1,4,1,1,1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OfflineGameTrumpf, CoiffeurRowChosenBeforeTheModeGivesItsFactor) {
    OfflineGameHarness table({.gameType = GAME_TYPE_COIFFEUR});
    table.board->geberPlayer = 2;  // dealer 3: the human chooses first
    table.humanTrumpf = [](int) { return std::vector<int>{7, 0}; };  // row 8, then a
    table.StartGame();
    RunToFirstCard(table);
    EXPECT_EQ(table.Payloads(4), (std::vector<std::string>{"a,0,8,-1,0,0"}));
    EXPECT_EQ(table.board->CurrentSpiel()->trumpfFactor, 8);
    EXPECT_EQ(table.board->coiffeurTeamFactors[0][7], 0);  // row 8 of team 1 is played
    EXPECT_EQ(table.board->coiffeurTeamFactors[0][0], 1);  // row a is still open
}

TEST(OfflineGameTrumpf, CoiffeurPlayedRowIsRefused) {
    OfflineGameHarness table({.gameType = GAME_TYPE_COIFFEUR});
    table.board->geberPlayer = 2;
    table.board->coiffeurTeamFactors[0][2] = 0;  // team 1 has played c
    table.board->coiffeurTeamFactors[0][6] = 0;  // and row 7
    table.humanTrumpf = [](int) { return std::vector<int>{}; };
    table.StartGame();
    table.Pump();
    ASSERT_EQ(table.authority->ServerState(), State::WaitingForTrumpf);
    for (const char* payload : {"2,-", "0,7", "6,-", "8,-"}) {
        table.Request(53, payload);
        EXPECT_FALSE(table.authority->LastError().empty()) << payload;
    }
    EXPECT_EQ(table.Count(4), 0);
    table.Request(53, "3,-");
    EXPECT_EQ(table.Payloads(4), (std::vector<std::string>{"d,0,4,-1,0,0"}));
}

TEST(OfflineGameAnsage, DifferenzlerDealAnnouncesTheLastCardsColour) {
    OfflineGameHarness table({.gameType = GAME_TYPE_DIFFERENZLER, .target = 1});
    table.board->geberPlayer = 2;
    table.humanAnsage = [](int) { return 66; };
    table.StartGame();
    ASSERT_GE(table.sent.size(), 6u);
    EXPECT_EQ(table.Types(0), (std::vector<int>{0, 0, 0, 0, 21, 4, 29}));
    const Card* last = table.desk.cardDesk[35];
    EXPECT_EQ(table.sent[5].message, std::string(1, last->Color()) + ",0");
    EXPECT_TRUE(table.seats[3]->HasCard(last->id));
    EXPECT_EQ(table.board->CurrentSpiel()->trumpfColor.Text(), std::string(1, last->Color()));
    EXPECT_EQ(table.sent[6].message, "0");
    // The hand's own layout receipt comes after 29 and must not skip the human's announcement.
    table.Pump();
    ASSERT_EQ(table.Count(30), 1);
    EXPECT_EQ(table.Payloads(30)[0].substr(0, 3), "66,");
    EXPECT_TRUE(table.faults.empty());
}

TEST(OfflineGameAnsage, AnnouncementsGoRoundFromTheSeatAfterTheDealer) {
    OfflineGameHarness table({.gameType = GAME_TYPE_DIFFERENZLER});
    table.seats[2]->playerType = PlayerController::multiClient;
    table.board->gameMode = GAME_MODE_HOST;
    table.board->geberPlayer = 2;  // dealer 3
    table.computerAnsage = [](int seat) { return 10 + seat; };
    table.humanAnsage = [](int) { return 70; };
    table.StartGame();
    table.Pump();
    EXPECT_EQ(table.Payloads(29), (std::vector<std::string>{"0", "2"}));
    EXPECT_EQ(table.board->spielAnsagePoints[1], 11);
    EXPECT_EQ(table.Count(30), 0);
    const std::size_t before = table.sent.size();

    // Only the asked seat may answer, with points a round can give; receipts change nothing.
    EXPECT_FALSE(table.authority->HandleClientAnsage(msg::ClientAnsage{3, 40}));
    EXPECT_FALSE(table.authority->HandleClientAnsage(msg::ClientAnsage{2, 158}));
    EXPECT_FALSE(table.authority->HandleClientAnsage(msg::ClientAnsage{2, -1}));
    table.Receipt();
    EXPECT_EQ(table.sent.size(), before);

    EXPECT_TRUE(table.authority->HandleClientAnsage(msg::ClientAnsage{2, 50}));
    EXPECT_EQ(table.Payloads(30), (std::vector<std::string>{"70,11,50,13,0"}));
    // The receipt of 30 opens play: the human leads.
    EXPECT_EQ(table.sent.back(), (GameMessage{19, "0"}));
}

}  // namespace
}  // namespace varnok::testing
