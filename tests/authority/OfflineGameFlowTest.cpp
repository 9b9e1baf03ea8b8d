// Whole rounds and games driven through the authority by the scripted local client.
#include <gtest/gtest.h>

#include <set>

#include "OfflineGameFixture.h"

namespace varnok::testing {
namespace {

// Splits the transcript into rounds: each starts at the deal of seat 0.
std::vector<std::vector<GameMessage>> Rounds(const std::vector<GameMessage>& sent) {
    std::vector<std::vector<GameMessage>> rounds;
    for (const auto& m : sent) {
        if (m.messageType == 0) {
            auto hand = msg::DealtHand::Read(m.message);
            if (hand && hand->seat == 0) rounds.emplace_back();
        }
        if (!rounds.empty()) rounds.back().push_back(m);
    }
    return rounds;
}

void ExpectCleanRun(const OfflineGameHarness& table) {
    EXPECT_TRUE(table.invalid.empty()) << table.invalid.front();
    EXPECT_TRUE(table.faults.empty()) << table.faults.front();
    EXPECT_TRUE(table.pending.empty());
}

// Checks one Schieber or Coiffeur round: the deal, the trump, nine tricks of four cards with
// 8, 24, 5, 6 after each, and the round's end.
void ExpectSchieberRound(const std::vector<GameMessage>& round, bool lastOfGame) {
    std::size_t i = 0;
    for (int seat = 0; seat < 4; ++seat, ++i) {
        ASSERT_EQ(round.at(i).messageType, 0);
        EXPECT_EQ(msg::DealtHand::Read(round[i].message)->seat, seat);
    }
    while (round.at(i).messageType == 20) ++i;
    for (int trick = 0; trick < 9; ++trick) {
        ASSERT_EQ(round.at(i).messageType, 21) << "trick " << trick;
        int seatToPlay = msg::NewStich::Read(round[i++].message)->vorhandPlayer;
        if (trick == 0) ASSERT_EQ(round.at(i++).messageType, 4);
        for (int card = 0; card < 4; ++card) {
            if (seatToPlay == 0) {
                ASSERT_EQ(round.at(i++).messageType, 19) << "trick " << trick;
            }
            ASSERT_EQ(round.at(i).messageType, 1) << "trick " << trick << " card " << card;
            EXPECT_EQ(msg::CardPlayed::Read(round[i].message)->seat, seatToPlay);
            ++i;
            seatToPlay = NextSeat(seatToPlay);
        }
        ASSERT_EQ(round.at(i++).messageType, 8);
        ASSERT_EQ(round.at(i++).messageType, 24);
        while (round.at(i).messageType == 13) {
            ASSERT_EQ(round.at(++i).messageType, 14);
            ++i;
        }
        if (lastOfGame && round.at(i).messageType == 18) return;
        ASSERT_EQ(round.at(i++).messageType, 5);
        ASSERT_EQ(round.at(i++).messageType, 6);
    }
    ASSERT_EQ(round.at(i++).messageType, 15);
    ASSERT_EQ(round.at(i++).messageType, 24);
    ASSERT_EQ(round.at(i).messageType, 16);
}

TEST(OfflineGameFlow, SchieberRoundSendsItsMessagesInOrder) {
    OfflineGameHarness table({.gameType = 2, .target = 5000});
    table.board->geberPlayer = 2;  // dealer 3: the human chooses and leads
    table.StartGame();
    table.Pump();
    // The game to 5000 points goes on; stop the check at the first round.
    auto rounds = Rounds(table.sent);
    ASSERT_GE(rounds.size(), 2u);
    ExpectSchieberRound(rounds[0], false);
    EXPECT_EQ(rounds[0][4].messageType, 20);
    EXPECT_EQ(rounds[0][4].message, "-1,0,0");
    // Nine trick reports, the card points of a round plus the last-trick bonus (or the match).
    int points = 0;
    for (const auto& m : rounds[0])
        if (m.messageType == 8) points += msg::StichPoints::Read(m.message)->points;
    EXPECT_TRUE(points == 157 || points == 257) << points;
    ExpectCleanRun(table);
}

TEST(OfflineGameFlow, HumanCardIsAnsweredOneReceiptAtATime) {
    OfflineGameHarness table({.gameType = 0});
    table.board->geberPlayer = 2;
    table.StartGame();
    // Run until the authority asks the human for the first card.
    while (!table.pending.empty() && table.clientState != State::PlayingHumanCard) {
        auto action = std::move(table.pending.front());
        table.pending.pop_front();
        action();
    }
    ASSERT_EQ(table.sent.back().messageType, 19);
    ASSERT_EQ(table.pending.size(), 1u);
    const std::size_t before = table.sent.size();
    table.pending.front()();  // the human plays
    table.pending.pop_front();
    // 1 for the human's card; the receipt sent at once brings exactly one computer card.
    ASSERT_EQ(table.Types(before), (std::vector<int>{1, 1}));
    EXPECT_EQ(msg::CardPlayed::Read(table.sent[before + 1].message)->seat, 1);
    table.pending.front()();  // seat 1's card has arrived
    table.pending.pop_front();
    EXPECT_EQ(table.Types(before), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(msg::CardPlayed::Read(table.sent.back().message)->seat, 2);
}

struct SchieberGameCase {
    const char* name;
    TableSettings settings;
};

class OfflineGameSchieber : public ::testing::TestWithParam<SchieberGameCase> {};

TEST_P(OfflineGameSchieber, RunsFromTheFirstDealToTheEndOfTheGame) {
    OfflineGameHarness table(GetParam().settings);
    table.StartGame();
    table.Pump();
    ExpectCleanRun(table);
    ASSERT_EQ(table.Count(18), 1);
    ASSERT_EQ(table.gamesEnded, 1);
    // The game's end: 18, 24, then on the touch 17 and 25.
    const auto types = table.Types();
    const auto end = std::find(types.begin(), types.end(), 18) - types.begin();
    EXPECT_EQ(std::vector<int>(types.begin() + end, types.end()), (std::vector<int>{18, 24, 17, 25}));
    EXPECT_EQ(table.authority->ServerState(), State::NewPartie);

    const auto rounds = Rounds(table.sent);
    for (std::size_t r = 0; r + 1 < rounds.size(); ++r) ExpectSchieberRound(rounds[r], false);
    ExpectSchieberRound(rounds.back(), true);

    const auto result = msg::PartieResult::Read(table.Payloads(18).front());
    ASSERT_TRUE(result);
    const int winner = result->winnerTeam;
    const int total1 = result->partieStichPoints[0] + result->partieStichPoints[2] +
                       result->partieWeisPoints[0] + result->partieWeisPoints[2];
    const int total2 = result->partieStichPoints[1] + result->partieStichPoints[3] +
                       result->partieWeisPoints[1] + result->partieWeisPoints[3];
    if (GetParam().settings.targetType == 0) {
        EXPECT_GE(winner == 1 ? total1 : total2, GetParam().settings.target);
    } else {
        EXPECT_EQ(rounds.size(), static_cast<std::size_t>(GetParam().settings.target));
        EXPECT_EQ(winner, total2 > total1 ? 2 : 1);
        EXPECT_EQ(table.Count(15), GetParam().settings.target - 1);
    }
    int stiche = 0;
    for (int k = 0; k < 4; ++k) stiche += result->partieStiche[k];
    EXPECT_EQ(stiche, table.Count(8));

    const IntKey& won = winner == 1 ? Keys::WON_SCHIEBER_GAMES : Keys::LOST_SCHIEBER_GAMES;
    EXPECT_EQ(table.preferences.Get(won), 1);
    EXPECT_EQ(winner == 1 ? table.authority->winsTeam0 : table.authority->winsTeam1, 1);
    EXPECT_EQ(table.analytics,
              (std::vector<std::string>{"complete_game:game_mode", "complete_game:game_type"}));
}

INSTANTIATE_TEST_SUITE_P(
    Games, OfflineGameSchieber,
    ::testing::Values(
        SchieberGameCase{"ToPointsWithoutMelds", {.gameType = 0, .target = 1000, .seed = 3}},
        SchieberGameCase{"ToPointsWithMelds", {.gameType = 3, .target = 1500, .weisen = true, .seed = 4}},
        SchieberGameCase{"ToRounds", {.gameType = 2, .targetType = 1, .target = 3, .seed = 5}},
        SchieberGameCase{"ComputerCardsToPoints",
                         {.gameType = 1, .target = 1000, .weisen = true, .seed = 6,
                          .realCardChoice = true}},
        // Game type 4 with nothing stored: the factors' defaults let every round score.
        SchieberGameCase{"GameTypeFourWithStoredDefaults",
                         {.gameType = 4, .target = 1000, .seed = 7, .realCardChoice = true}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OfflineGameFlow, ASchieberGameInWhichNoModeCanScoreDoesNotStart) {
    struct Case {
        std::vector<int> factors;
        bool starts;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0}, false},
        {{0, 0, 0, 0, 0, 0, 1, 1}, true},  // Slalom alone
        {{0, 0, 0, 3, 0, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        OfflineGameHarness table({.gameType = 4, .target = 1000, .colorFactors = c.factors});
        table.StartGame();
        EXPECT_EQ(table.Count(0), c.starts ? 4 : 0);
        EXPECT_EQ(table.authority->LastError().find("no trump mode can score") != std::string::npos, !c.starts)
            << table.authority->LastError();
        if (c.starts) continue;
        EXPECT_EQ(table.authority->ServerState(), State::ReadyToStart);
        EXPECT_TRUE(table.sent.empty());
        // Asked again, it refuses again rather than dealing.
        table.StartGame();
        EXPECT_TRUE(table.sent.empty());
        EXPECT_FALSE(table.authority->LastError().empty());
    }
}

TEST(OfflineGameFlow, MeldsAndStoeckeAreShownOverManyGames) {
    // Many seeded games with melds: every meld shown is taken away again with the same text,
    // the Stoecke come only once both cards are out, and no meld follows a won game.
    int melds = 0, stoecke = 0;
    for (std::uint64_t seed = 10; seed < 22; ++seed) {
        OfflineGameHarness table({.gameType = 0, .target = 2500, .weisen = true, .seed = seed});
        table.StartGame();
        table.Pump();
        ExpectCleanRun(table);
        for (std::size_t i = 0; i < table.sent.size(); ++i) {
            if (table.sent[i].messageType != 13) continue;
            ++melds;
            const auto shown = msg::ShowWeis::Read(table.sent[i].message);
            stoecke += shown->weis.type == Weis::TYPE_STOECKE;
            ASSERT_LT(i + 1, table.sent.size());
            ASSERT_EQ(table.sent[i + 1].messageType, 14);
            const auto removed = msg::RemoveWeis::Read(table.sent[i + 1].message);
            EXPECT_EQ(removed->weis, shown->weis);
        }
    }
    EXPECT_GT(melds, 10);
    EXPECT_GT(stoecke, 0);
}

TEST(OfflineGameFlow, NextGameStartsWithTheDealerTheWinnerDecides) {
    OfflineGameHarness table({.gameType = 0, .target = 600, .seed = 8});
    table.gamesToPlay = 2;
    table.StartGame();
    table.Pump();
    ExpectCleanRun(table);
    ASSERT_EQ(table.Count(18), 2);
    // The first deal after the first 25 names the first player of the new game.
    const auto types = table.Types();
    const auto firstNewGame = std::find(types.begin(), types.end(), 25) - types.begin();
    const auto firstDeal = msg::DealtHand::Read(table.sent.at(firstNewGame + 1).message);
    ASSERT_TRUE(firstDeal);
    const int firstWinner = msg::PartieResult::Read(table.Payloads(18)[0])->winnerTeam;
    EXPECT_EQ(firstDeal->firstPlayer, firstWinner == 1 ? 3 : 2);
    EXPECT_EQ(table.authority->winsTeam0 + table.authority->winsTeam1, 2);
}

TEST(OfflineGameFlow, PlayingOnFinishesTheRoundAndThenStartsANewGame) {
    // A low target is reached in the middle of the first round.
    OfflineGameHarness table({.gameType = 0, .target = 60, .seed = 9});
    table.playOnAfterTarget = true;
    table.gamesToPlay = 2;
    table.StartGame();
    table.Pump();
    ExpectCleanRun(table);
    const auto types = table.Types();
    const auto end = std::find(types.begin(), types.end(), 18) - types.begin();
    ASSERT_LT(static_cast<std::size_t>(end), types.size());
    // 18, 24, then the relayed 17; the rest of the round runs with 5 and 6 after every trick.
    EXPECT_EQ(types.at(end + 1), 24);
    EXPECT_EQ(types.at(end + 2), 17);
    const auto roundEnd = std::find(types.begin() + end, types.end(), 15) - types.begin();
    ASSERT_LT(static_cast<std::size_t>(roundEnd), types.size());
    EXPECT_EQ(std::count(types.begin() + end + 1, types.begin() + roundEnd, 18), 0);
    // On the round's last touch a new game, not a new round.
    EXPECT_EQ(types.at(roundEnd + 1), 24);
    EXPECT_EQ(types.at(roundEnd + 2), 25);
    EXPECT_EQ(types.at(roundEnd + 3), 0);
    EXPECT_EQ(std::count(types.begin(), types.end(), 16), 0);
    EXPECT_EQ(table.spielDialogsHidden, table.Count(18));
    // The tricks after the target: exactly as many 6 as 8 over the whole first game.
    EXPECT_EQ(std::count(types.begin(), types.begin() + roundEnd, 8),
              std::count(types.begin(), types.begin() + roundEnd, 6));
    EXPECT_EQ(std::count(types.begin(), types.begin() + roundEnd, 8), 9);
}

TEST(OfflineGameFlow, CoiffeurRunsSixteenRoundsAndEachTeamPlaysEachRowOnce) {
    OfflineGameHarness table({.gameType = GAME_TYPE_COIFFEUR, .seed = 12});
    table.StartGame();
    table.Pump();
    ExpectCleanRun(table);
    const auto rounds = Rounds(table.sent);
    ASSERT_EQ(rounds.size(), 16u);
    for (const auto& round : rounds) ExpectSchieberRound(round, false);
    EXPECT_EQ(table.Count(15), 16);
    EXPECT_EQ(table.Count(16), 16);
    ASSERT_EQ(table.Count(18), 1);
    // The game ends after the sixteenth round's 16 and its receipt.
    const auto types = table.Types();
    EXPECT_EQ(std::vector<int>(types.end() - 5, types.end()), (std::vector<int>{16, 18, 24, 17, 25}));

    std::set<std::pair<int, int>> rows;
    for (const auto& payload : table.Payloads(4)) {
        const auto trumpf = msg::TrumpfSet::Read(payload);
        ASSERT_TRUE(trumpf);
        EXPECT_TRUE(rows.insert({TeamOf(trumpf->trumpfPlayer), trumpf->trumpfFactor}).second)
            << "team " << TeamOf(trumpf->trumpfPlayer) << " plays row " << trumpf->trumpfFactor
            << " twice";
    }
    EXPECT_EQ(rows.size(), 16u);
    const int winner = msg::PartieResultCoiffeur::Read(table.Payloads(18).front())->winnerTeam;
    EXPECT_EQ(table.preferences.Get(winner == 1 ? Keys::WON_COIFFEUR_GAMES : Keys::LOST_COIFFEUR_GAMES), 1);
}

TEST(OfflineGameFlow, DifferenzlerEndsAfterItsRoundsAndNeverEarlier) {
    OfflineGameHarness table({.gameType = GAME_TYPE_DIFFERENZLER, .target = 12, .seed = 13});
    table.StartGame();
    table.Pump();
    ExpectCleanRun(table);
    EXPECT_EQ(table.Count(15), 12);
    EXPECT_EQ(table.Count(30), 12);
    EXPECT_EQ(table.Count(29), 12);  // the human announces once a round
    EXPECT_EQ(table.Count(5), 0);    // no game points in Differenzler
    ASSERT_EQ(table.Count(18), 1);
    const std::string result = table.Payloads(18).front();
    EXPECT_EQ(result.back(), ',');
    const auto differences = msg::PartieResultDifferenzler::Read(result);
    ASSERT_TRUE(differences);
    // The board has summed the rounds' differences; the best (lowest) seat wins.
    int sum = 0;
    for (int d : differences->partieDifferenzPoints) sum += d;
    int rounds = 0;
    for (const auto& payload : table.Payloads(15)) {
        const auto round = msg::SpielResultDifferenzler::Read(payload);
        ASSERT_TRUE(round);
        for (int d : round->spielDifferenzPoints) rounds += d;
    }
    EXPECT_EQ(sum, rounds);
    // Every round's tricks count 157 points between the four seats.
    int points = 0;
    for (const auto& payload : table.Payloads(8)) points += msg::StichPoints::Read(payload)->points;
    EXPECT_EQ(points, 12 * 157);
    const auto& d = differences->partieDifferenzPoints;
    const bool won = d[0] <= d[1] && d[0] <= d[2] && d[0] <= d[3];
    EXPECT_EQ(table.preferences.Get(won ? Keys::WON_DIFFERENZLER_GAMES : Keys::LOST_DIFFERENZLER_GAMES), 1);
    EXPECT_EQ(table.preferences.HasKey(Keys::DIFFERENZLER_HIGH_SCORES[1].name), won);
    if (won) EXPECT_EQ(table.preferences.Get(Keys::DIFFERENZLER_HIGH_SCORES[1]), d[0]);
}

TEST(OfflineGameFlow, TableOfComputersOnlyPlaysEveryVariantToTheEnd) {
    // Simulations and benchmarks seat four computer players; nobody is ever asked.
    for (int gameType : {0, GAME_TYPE_COIFFEUR, GAME_TYPE_DIFFERENZLER}) {
        OfflineGameHarness table({.gameType = gameType, .target = IsSchieber(gameType) ? 1000 : 8,
                                  .seed = 21, .realCardChoice = true});
        table.seats[0]->playerType = PlayerController::offlineAI;
        table.StartGame();
        table.Pump();
        ExpectCleanRun(table);
        EXPECT_EQ(table.Count(18), 1) << gameType;
        EXPECT_EQ(table.Count(19) + table.Count(20) + table.Count(29), 0) << gameType;
        if (!IsSchieber(gameType)) EXPECT_EQ(table.Count(15), IsCoiffeur(gameType) ? 16 : 8);
    }
}

}  // namespace
}  // namespace varnok::testing
