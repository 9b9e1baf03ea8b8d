// Requests the authority refuses: cards out of turn or against the rules, malformed payloads.
#include <gtest/gtest.h>

#include "OfflineGameFixture.h"

namespace varnok::testing {
namespace {

CardId C(const char* name) { return *ParseCardName(name); }

std::vector<CardId> Cards(std::initializer_list<const char*> names) {
    std::vector<CardId> ids;
    for (const char* name : names) ids.push_back(C(name));
    return ids;
}

// Seat 1 chooses d and leads a07; seats 2 and 3 cannot follow; the human holds one "a" card
// and must play it.
class OfflineGameHumanCard : public ::testing::Test {
protected:
    void SetUp() override {
        table.board->geberPlayer = 3;  // dealer 0
        table.computerTrumpf = [](int) { return std::string("d"); };
        table.humanCard = [](int) { return CardId{0}; };  // unused: the test plays by hand
        table.LayDeal({Cards({"a06", "b06", "b07", "b08", "b09", "b10", "b20", "b30", "b40"}),
                       Cards({"a07", "a08", "a09", "a10", "a20", "a30", "a40", "a50", "c06"}),
                       Cards({"c07", "c08", "c09", "c10", "c20", "c30", "c40", "c50", "b50"}),
                       Cards({"d06", "d07", "d08", "d09", "d10", "d20", "d30", "d40", "d50"})});
        table.StartGame();
        while (!table.pending.empty() && table.clientState != State::PlayingHumanCard) {
            auto action = std::move(table.pending.front());
            table.pending.pop_front();
            action();
        }
        ASSERT_EQ(table.authority->ServerState(), State::WaitingForCard);
        ASSERT_EQ(table.board->CurrentSpiel()->CurrentStich()->cards.size(), 3u);
        table.pending.clear();  // the scripted human does not play; the tests send requests
        sentBefore = table.sent.size();
    }

    // Nothing has changed since SetUp.
    void ExpectUnchanged(const std::string& what) {
        EXPECT_FALSE(table.authority->LastError().empty()) << what;
        EXPECT_EQ(table.sent.size(), sentBefore) << what;
        EXPECT_EQ(table.authority->ServerState(), State::WaitingForCard) << what;
        EXPECT_EQ(table.board->nextPlayer, 0) << what;
        EXPECT_EQ(table.board->CurrentSpiel()->CurrentStich()->cards.size(), 3u) << what;
        EXPECT_EQ(table.seats[0]->cardStack.size(), 9u) << what;
    }

    OfflineGameHarness table{TableSettings{.gameType = 0}};
    std::size_t sentBefore = 0;
};

TEST_F(OfflineGameHumanCard, CardsAgainstTheRulesOrOutOfTurnAreRefused) {
    const std::vector<std::string> refused = {
        "b06,0",  // held, but the led colour must be followed
        "c08,0",  // not held
        "a07,0",  // in the trick, but laid by seat 1
        "a06,1",  // not seat 1's turn
        "a06,2",
    };
    for (const auto& payload : refused) {
        table.Request(52, payload);
        ExpectUnchanged(payload);
    }
}

TEST_F(OfflineGameHumanCard, PlayableCardStillHeldIsAccepted) {
    // The hand holds the card until the relay: the trick takes it only from message 1.
    EXPECT_FALSE(table.authority->CheckClientCard(C("a06"), 0).has_value());
    EXPECT_TRUE(table.authority->CheckClientCard(C("b06"), 0).has_value());
    EXPECT_TRUE(table.authority->HandleClientCard(msg::ClientCard{C("a06"), 0}));
    EXPECT_EQ(table.sent.at(sentBefore), (GameMessage{1, "a06,0"}));
    // The harness's client laid it on the relay, once.
    const Stich& stich = *table.board->CurrentSpiel()->CurrentStich();
    ASSERT_EQ(stich.cards.size(), 4u);
    EXPECT_EQ(stich.cards[3]->id, C("a06"));
    EXPECT_FALSE(table.seats[0]->HasCard(C("a06")));
    EXPECT_TRUE(table.faults.empty()) << table.faults.front();
}

// A client that writes the shared trick and hand before the authority has answered: the card is
// in no hand any more, so it is no card of that seat's to play, whether playable or not.
class OfflineGameCardLaidEarly : public OfflineGameHumanCard, public ::testing::WithParamInterface<const char*> {};

TEST_P(OfflineGameCardLaidEarly, IsRefused) {
    Card* card = table.desk.GetCard(C(GetParam()));
    table.seats[0]->RemoveCardfromStack(card);
    card->playerNumber = 0;
    table.board->CurrentSpiel()->CurrentStich()->AddCard(card);
    EXPECT_FALSE(table.authority->HandleClientCard(msg::ClientCard{card->id, 0}));
    EXPECT_NE(table.authority->LastError().find("does not hold"), std::string::npos) << table.authority->LastError();
    EXPECT_EQ(table.sent.size(), sentBefore);
    EXPECT_EQ(table.authority->ServerState(), State::WaitingForCard);
    EXPECT_EQ(table.board->nextPlayer, 0);
}

INSTANTIATE_TEST_SUITE_P(PlayableOrNot, OfflineGameCardLaidEarly, ::testing::Values("a06", "b06"));

TEST_F(OfflineGameHumanCard, MalformedRequestsChangeNothing) {
    const std::vector<std::pair<int, std::string>> requests = {
        {52, ""},          {52, "a06"},      {52, "a06,0,1"}, {52, "x06,0"},
        {52, "a06,4"},     {52, "a06,-1"},   {52, "A06,0"},   {53, "0,-"},
        {53, "11,-"},      {53, "a,-"},      {53, "1"},       {53, "1,9"},
        {57, "0,40"},      {57, "0"},        {57, "0,abc"},   {27, "x"},
        {17, "x"},         {52, " a06,0"},
    };
    for (const auto& [number, payload] : requests) {
        table.Request(number, payload);
        ExpectUnchanged(std::to_string(number) + " \"" + payload + "\"");
    }
}

TEST_F(OfflineGameHumanCard, ReceiptsAndTouchesWaitForTheHumansCard) {
    table.Receipt();
    table.Request(54);
    table.Request(56, "beat");
    table.Request(26, "hello, all");
    table.Request(99, "x");
    EXPECT_EQ(table.sent.size(), sentBefore);
    EXPECT_EQ(table.authority->ServerState(), State::WaitingForCard);
}

TEST_F(OfflineGameHumanCard, SeatHandedToTheComputerPlaysOnTheNextStep) {
    // A joined device that leaves: its seat becomes a computer seat and the step plays for it.
    table.seats[0]->playerType = PlayerController::offlineAI;
    table.authority->CheckNextStep();
    ASSERT_GT(table.sent.size(), sentBefore);
    EXPECT_EQ(table.sent.at(sentBefore), (GameMessage{1, "a06,0"}));
}

TEST(OfflineGameRequest, CardBeforeAnyCardIsAskedIsRefused) {
    OfflineGameHarness table({.gameType = 0});
    table.board->geberPlayer = 2;
    table.StartGame();
    const std::size_t before = table.sent.size();
    const std::string card = table.seats[0]->cardStack.front()->name() + ",0";
    table.Request(52, card);
    EXPECT_FALSE(table.authority->LastError().empty());
    EXPECT_EQ(table.sent.size(), before);
    EXPECT_EQ(table.authority->ServerState(), State::Running);
}

}  // namespace
}  // namespace varnok::testing
