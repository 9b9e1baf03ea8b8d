// Closing a trick (bonuses, melds, the winner test) and ending a game (results, statistics).
#include <gtest/gtest.h>

#include "OfflineGameFixture.h"

namespace varnok::testing {
namespace {

// The parse result is dereferenced unchecked, so the name must be a valid card name such as "a20".
CardId C(const char* name) { return *ParseCardName(name); }

// Keeps the order of the names, which LayDeal turns into the order of dealing.
std::vector<CardId> Cards(std::initializer_list<const char*> names) {
    std::vector<CardId> ids;
    for (const char* name : names) ids.push_back(C(name));
    return ids;
}

struct LastStichCase {
    // Becomes part of the gtest name, so it must be unique in its suite and hold no spaces or
    // punctuation.
    const char* name;
    int gameType;
    std::array<int, 4> sticheBefore;  // tricks of the round's first eight won, per seat
    // Winner's seat, then the points: "1,125" is 125 points for seat 1.
    std::string expected;             // message 8
};

class OfflineGameLastStich : public ::testing::TestWithParam<LastStichCase> {};

// Calls EndOfStich directly on a prepared round instead of playing one, so the first entry in sent
// is already the trick's own message. Expected points are 20 for the cards, 5 for the last trick
// and, for a match, 100 more: 20 + 5 + 100 = 125, otherwise 25.
TEST_P(OfflineGameLastStich, NinthTrickCarriesTheBonuses) {
    const LastStichCase& c = GetParam();
    OfflineGameHarness table({.gameType = c.gameType});
    Spiel& spiel = table.board->AddSpiel(table.Players(), &table.desk);
    spiel.SetTrumpf(table.Players(), "a", 1, 1, c.gameType, table.board->colorFactors);
    // The round record tells who won the first eight tricks.
    for (int seat = 0; seat < 4; ++seat)
        for (int n = 0; n < c.sticheBefore[seat]; ++n) spiel.AddStich().vorhandPlayer = seat;
    // The counts of each case must add up to eight, or the trick added next would not be the
    // ninth.
    ASSERT_EQ(spiel.stiche.size(), 8u);
    Stich& last = spiel.AddStich();
    // Seat 1 leads the jack of trump (20 points) and wins; the sixes count nothing.
    const char* names[4] = {"a20", "b06", "c06", "d06"};
    for (int k = 0; k < 4; ++k) {
        Card* card = table.desk.GetCard(C(names[k]));
        // Seats play in the order 1, 2, 3, 0. The seat is written on the card before AddCard, the
        // same order LayOnTrick uses in the fixture.
        card->playerNumber = (1 + k) % 4;
        last.AddCard(card);
    }
    // Checks the starting value, so that the 25 further down is known to come from EndOfStich.
    ASSERT_EQ(last.points, 20);
    table.authority->EndOfStich(last, spiel);
    ASSERT_GE(table.sent.size(), 2u);
    EXPECT_EQ(table.sent[0], (GameMessage{8, c.expected}));
    // Winner seat 1 and its partner seat 3 are both computer players here, so the touch is asked
    // from seat 0.
    EXPECT_EQ(table.sent[1], (GameMessage{24, "0"}));
    EXPECT_EQ(last.points, 25);  // the trick itself keeps only the last-trick bonus
    // The winner of the trick leads the next one.
    EXPECT_EQ(table.board->nextPlayer, 1);
    EXPECT_EQ(table.authority->ServerState(), State::EndOfStich);
}

// Seats 1 and 3 are partners. With {0, 4, 0, 4} they hold all eight tricks and the ninth completes
// the match; in {1, 4, 0, 3} seat 0 took one, which rules it out. Differenzler gets the same
// tricks as the first case but no 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, OfflineGameLastStich,
    ::testing::Values(LastStichCase{"Match", 0, {0, 4, 0, 4}, "1,125"},
                      LastStichCase{"NoMatch", 0, {1, 4, 0, 3}, "1,25"},
                      LastStichCase{"DifferenzlerHasNoMatch", GAME_TYPE_DIFFERENZLER, {0, 4, 0, 4},
                                    "1,25"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OfflineGameEnd, TouchAskedFromTheWinnersDeviceElseThePartnersElseTheHost) {
    // {winner's type, partner's type, seat asked}
    struct Case {
        int winnerType, partnerType, expected;
    };
    // The winner's device comes first, then the partner's; the third row has neither, which leaves
    // seat 0.
    for (const Case& c : {Case{PlayerController::multiClient, PlayerController::offlineAI, 1},
                          Case{PlayerController::offlineAI, PlayerController::multiClient, 3},
                          Case{PlayerController::offlineAI, PlayerController::offlineAI, 0}}) {
        OfflineGameHarness table({.gameType = 0});
        // The harness makes seats 1 to 3 computer players, so the types are replaced before the
        // trick is closed.
        table.seats[1]->playerType = c.winnerType;
        table.seats[3]->playerType = c.partnerType;
        Spiel& spiel = table.board->AddSpiel(table.Players(), &table.desk);
        spiel.SetTrumpf(table.Players(), "a", 1, 1, 0, table.board->colorFactors);
        Stich& stich = spiel.AddStich();
        const char* names[4] = {"a20", "b06", "c06", "d06"};
        for (int k = 0; k < 4; ++k) {
            Card* card = table.desk.GetCard(C(names[k]));
            card->playerNumber = (1 + k) % 4;
            stich.AddCard(card);
        }
        table.authority->EndOfStich(stich, spiel);
        // Entry 0 is the trick's points, entry 1 the touch. The checked access turns a missing
        // message into a test failure instead of an invalid read.
        EXPECT_EQ(table.sent.at(1), (GameMessage{24, std::to_string(c.expected)}));
    }
}

// A meld is booked by the client when message 13 arrives, so the winner test has to run again
// after each meld and not just after the trick. Here the first of two melds decides the game, and
// the second must stay unshown.
TEST(OfflineGameEnd, TargetReachedThroughAMeldEndsTheGameBeforeTheNextMeld) {
    OfflineGameHarness table({.gameType = 0, .target = 1000, .weisen = true});
    // The deal moves the dealer on by one seat, and the seat after the dealer chooses trump, hence
    // 2 for a game opened by seat 0.
    table.board->geberPlayer = 2;  // dealer 3: the human chooses d and leads
    table.humanTrumpf = [](int) { return std::vector<int>{3}; };
    // Seat 0 holds a sequence of five (100) and one of three (20); nobody else melds.
    std::array<std::vector<CardId>, 4> hands;
    // b06 to b10 is the sequence of five and a06 to a08 the one of three; c06 fills the hand to
    // nine cards.
    hands[0] = Cards({"a06", "a07", "a08", "b06", "b07", "b08", "b09", "b10", "c06"});
    std::vector<CardId> rest;
    for (int id = 0; id < CARD_COUNT; ++id)
        if (std::find(hands[0].begin(), hands[0].end(), id) == hands[0].end())
            rest.push_back(static_cast<CardId>(id));
    // The other 27 cards go round seats 1, 2, 3 in id order, nine each. Cards with adjacent ids
    // thus land in different hands.
    for (std::size_t i = 0; i < rest.size(); ++i) hands[1 + i % 3].push_back(rest[i]);
    table.LayDeal(hands);
    // Team 1 stands so near the target that the first meld takes it there.
    table.board->partieStichPoints[0] = 900;
    table.StartGame();
    // A hand-made Pump that stops once message 13 is out, so that the round can be inspected while
    // both melds are still on its list.
    while (!table.pending.empty() && table.Count(13) == 0) {
        auto action = std::move(table.pending.front());
        table.pending.pop_front();
        action();
    }
    const Spiel& spiel = *table.board->CurrentSpiel();
    ASSERT_TRUE(spiel.weise);
    ASSERT_EQ(spiel.weise->size(), 2u);
    // Runs the rest. With gamesToPlay at 1 no new game is started, so the queue empties after
    // message 25.
    table.Pump();
    // The streamed text is evaluated on failure alone, so front() is not reached while the list is
    // empty.
    EXPECT_TRUE(table.faults.empty()) << table.faults.front();
    // The melds are shown from the last: the five first; then the game ends.
    ASSERT_EQ(table.Payloads(13).size(), 1u);
    EXPECT_EQ(table.Payloads(13)[0], "0,100,5,b06,0,b06,b07,b08,b09,b10");
    ASSERT_EQ(table.Payloads(14).size(), 1u);
    // Searching backwards from position 0 makes this a prefix test: message 14 repeats the meld of
    // message 13 and then carries more fields.
    EXPECT_EQ(table.Payloads(14)[0].rfind("0,100,5,b06,0,b06,b07,b08,b09,b10,", 0), 0u);
    const auto types = table.Types();
    const auto show = std::find(types.begin(), types.end(), 13) - types.begin();
    // Compares the complete tail of the record, so an extra trick, meld or deal after the decisive
    // meld would show up here.
    EXPECT_EQ(std::vector<int>(types.begin() + show, types.end()),
              (std::vector<int>{13, 14, 18, 24, 17, 25}));
    // Message 5 clears the trick; the game ends before that happens.
    EXPECT_EQ(table.Count(5), 0);
    EXPECT_EQ(msg::PartieResult::Read(table.Payloads(18)[0])->winnerTeam, 1);
}

TEST(OfflineGameEnd, StoeckeAreShownOnceBothCardsArePlayed) {
    // A target of 5000 lies far above what one round can bring, so the first round is played to
    // its end.
    OfflineGameHarness table({.gameType = 0, .target = 5000, .weisen = true});
    table.board->geberPlayer = 2;
    table.humanTrumpf = [](int) { return std::vector<int>{0}; };  // a
    // Seat 1 holds the queen and king of a and no other meld; nobody else melds.
    std::array<std::vector<CardId>, 4> hands;
    // All 36 cards are given, since a stray sequence or four of a kind in another hand would add a
    // meld pair to the count.
    hands[0] = Cards({"a06", "a08", "a10", "b07", "b09", "c06", "c08", "c10", "d07"});
    hands[1] = Cards({"a30", "a40", "b06", "b10", "c07", "c20", "d06", "d10", "d40"});
    hands[2] = Cards({"a07", "a20", "b08", "b30", "c09", "c40", "d08", "d20", "d50"});
    hands[3] = Cards({"a09", "a50", "b20", "b40", "b50", "c30", "c50", "d09", "d30"});
    // Fixes the first deal only; the deck is reset for later rounds, which is why the checks stop
    // at the first round result.
    table.LayDeal(hands);
    table.StartGame();
    table.Pump();
    EXPECT_TRUE(table.faults.empty()) << table.faults.front();
    // In the first round exactly one meld message pair: the Stoecke of seat 1.
    const auto types = table.Types();
    // Message 15 is the round result. Types() copies the whole record, so an index into types is
    // valid for sent as well.
    const auto firstRoundEnd = std::find(types.begin(), types.end(), 15) - types.begin();
    int shown = 0;
    for (int i = 0; i < firstRoundEnd; ++i)
        if (types[i] == 13) {
            ++shown;
            // Seat 1, value 20, and at the end the two cards a30 and a40. That both have been
            // played is checked by the fixture when message 13 arrives.
            EXPECT_EQ(table.sent[i].message, "1,20,2,a30,2,a30,a40");
            // The meld comes directly after a request for a touch, and message 14 directly after
            // the meld.
            EXPECT_EQ(types.at(i - 1), 24);
            EXPECT_EQ(table.sent.at(i + 1).messageType, 14);
        }
    EXPECT_EQ(shown, 1);
}

struct StatisticCase {
    const char* name;
    int gameType;
    int winner;
    std::array<int, 4> partieStichPoints;
    std::array<int, 4> partieDifferenzPoints;
    int rounds;  // Differenzler
    // Keys left out here stay unset, which is how a case starts without any earlier result.
    std::vector<std::pair<std::string, int>> stored;    // before
    std::vector<std::pair<std::string, int>> expected;  // after
    std::string result;                                 // message 18
};

class OfflineGameStatistic : public ::testing::TestWithParam<StatisticCase> {};

// Ends a game without playing it: the totals are put on the board, SetEndOfGame is called, and
// preferences and messages are compared.
TEST_P(OfflineGameStatistic, EndOfGameIsRecorded) {
    const StatisticCase& c = GetParam();
    OfflineGameHarness table({.gameType = c.gameType, .target = c.rounds});
    // Must happen before SetEndOfGame, which compares the new result with the stored one.
    for (const auto& [key, value] : c.stored) table.preferences.SetInt(key, value);
    table.board->partieStichPoints = c.partieStichPoints;
    table.board->partieDifferenzPoints = c.partieDifferenzPoints;
    table.authority->SetEndOfGame(c.winner);
    // -12345 is the fallback for an absent key, so a case expecting -12345 demands that the key
    // was not written.
    for (const auto& [key, value] : c.expected)
        EXPECT_EQ(table.preferences.GetInt(key, -12345), value) << key;
    ASSERT_EQ(table.sent.size(), 2u);
    EXPECT_EQ(table.sent[0], (GameMessage{18, c.result}));
    EXPECT_EQ(table.sent[1], (GameMessage{24, "0"}));
    EXPECT_EQ(table.authority->ServerState(), State::EndOfPartie);
}

// In Differenzler the winner passed is 0 and seat 0's own difference decides: 30 against 40, 50,
// 60 is won, 70 is lost. Lower is better, so 30 replaces 50 but not 20, and a stored -1 counts as
// no score. Ten rounds count the win but keep no high score. The Schieber payload has three values
// per seat and then the winning team.
INSTANTIATE_TEST_SUITE_P(
    Cases, OfflineGameStatistic,
    ::testing::Values(
        StatisticCase{"SchieberWon", 0, 1, {600, 300, 450, 200}, {}, 0, {},
                      {{"wonSchieberGames", 1}, {"lostSchieberGames", -12345}},
                      "600,0,0,300,0,0,450,0,0,200,0,0,1"},
        StatisticCase{"SchieberLost", 0, 2, {}, {}, 0, {{"lostSchieberGames", 4}},
                      {{"lostSchieberGames", 5}, {"wonSchieberGames", -12345}},
                      "0,0,0,0,0,0,0,0,0,0,0,0,2"},
        StatisticCase{"CoiffeurWonNewHighScore", GAME_TYPE_COIFFEUR, 1, {1234, 0, 100, 0}, {}, 0,
                      {{"coiffeur_high_score", 133}},
                      {{"wonCoiffeurGames", 1}, {"coiffeur_high_score", 133}}, "1"},
        StatisticCase{"CoiffeurWonLowerScore", GAME_TYPE_COIFFEUR, 1, {1234, 0, 100, 0}, {}, 0,
                      {{"coiffeur_high_score", 200}},
                      {{"wonCoiffeurGames", 1}, {"coiffeur_high_score", 200}}, "1"},
        StatisticCase{"CoiffeurLost", GAME_TYPE_COIFFEUR, 2, {}, {}, 0, {},
                      {{"lostCoiffeurGames", 1}, {"coiffeur_high_score", -12345}}, "2"},
        StatisticCase{"DifferenzlerWonBetter", GAME_TYPE_DIFFERENZLER, 0, {}, {30, 40, 50, 60}, 8,
                      {{"differenzler_8_high_score", 50}},
                      {{"wonDifferenzlerGames", 1}, {"differenzler_8_high_score", 30}},
                      "30,40,50,60,"},
        StatisticCase{"DifferenzlerWonWorse", GAME_TYPE_DIFFERENZLER, 0, {}, {30, 40, 50, 60}, 16,
                      {{"differenzler_16_high_score", 20}},
                      {{"wonDifferenzlerGames", 1}, {"differenzler_16_high_score", 20}},
                      "30,40,50,60,"},
        StatisticCase{"DifferenzlerNegativeStored", GAME_TYPE_DIFFERENZLER, 0, {}, {30, 40, 50, 60},
                      12, {{"differenzler_12_high_score", -1}},
                      {{"differenzler_12_high_score", 30}}, "30,40,50,60,"},
        StatisticCase{"DifferenzlerOtherRoundCount", GAME_TYPE_DIFFERENZLER, 0, {}, {30, 40, 50, 60},
                      10, {}, {{"wonDifferenzlerGames", 1}, {"differenzler_10_high_score", -12345}},
                      "30,40,50,60,"},
        StatisticCase{"DifferenzlerLost", GAME_TYPE_DIFFERENZLER, 0, {}, {70, 40, 50, 60}, 8, {},
                      {{"lostDifferenzlerGames", 1}, {"differenzler_8_high_score", -12345}},
                      "70,40,50,60,"}),
    [](const auto& info) { return std::string(info.param.name); });

// One authority ends three games in a row, so its counters must add up over games. Winner 1 counts
// in winsTeam0 and as a won game, winner 2 in winsTeam1 and as a lost one.
TEST(OfflineGameEnd, GamesWonAreCountedPerTeam) {
    OfflineGameHarness table({.gameType = 0});
    table.authority->SetEndOfGame(1);
    table.authority->SetEndOfGame(2);
    table.authority->SetEndOfGame(1);
    EXPECT_EQ(table.authority->winsTeam0, 2);
    EXPECT_EQ(table.authority->winsTeam1, 1);
    EXPECT_EQ(table.preferences.Get(Keys::WON_SCHIEBER_GAMES), 2);
    EXPECT_EQ(table.preferences.Get(Keys::LOST_SCHIEBER_GAMES), 1);
}

}  // namespace
}  // namespace varnok::testing
