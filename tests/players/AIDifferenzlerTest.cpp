// The Differenzler computer player: the announcement, shedding or scoring, and its tactics.
#include <gtest/gtest.h>

#include "PlayersTestSupport.h"
#include "players/AIDifferenzler.h"

namespace varnok {
namespace {

using testing::Card;
using testing::Cards;
using testing::MakeRound;

TEST(AIDifferenzlerAnsage, CountsTrumpsTwiceAndAces) {
    auto sit = MakeRound({.gameType = GAME_TYPE_DIFFERENZLER, .hands = {"a06"}, .trumpf = "c"});
    const Spiel& spiel = sit->spiel();
    EXPECT_EQ(AIDifferenzler::GetAnsagePoints(Cards("c20 c09 c50 a50 a06 a07 b06 b07 d06"), 0, spiel, "-"), 101);
    EXPECT_EQ(AIDifferenzler::GetAnsagePoints(Cards("a06 a07 a08 b06 b07 b08 d06 d07 d08"), 0, spiel, "-"), 0);
    EXPECT_EQ(AIDifferenzler::GetAnsagePoints(Cards("c20 c09 c50 a50"), 0, spiel, "c20"), 101 - 40);
    EXPECT_EQ(AIDifferenzler::GetAnsagePoints(Cards("c50"), 0, spiel, "c50"), 11)
        << "a left-out trump ace still counts as an ace";
}

TEST(AIDifferenzlerMode, ShedsOnceTheAnnouncementIsReached) {
    auto sit = MakeRound({.gameType = GAME_TYPE_DIFFERENZLER,
                          .hands = {"c20 c09 c50 a50 a06 a07 b06 b07 d06"},
                          .trumpf = "c",
                          .trumpfPlayer = 0});
    AIDifferenzler ai;
    sit->board.spielAnsagePoints = {20, 0, 0, 0};
    sit->board.totalSpielPoints = {25, 0, 0, 0};
    ASSERT_TRUE(ai.FillContext(sit->board, 0));
    EXPECT_EQ(ai.openDifferenzPoints, 0);
    EXPECT_EQ(ai.offeneGeplantePunkteFaktor, 2);
    EXPECT_TRUE(ai.IsShedding());
    // 101 planned against 101 announced: score.
    sit->board.spielAnsagePoints = {101, 0, 0, 0};
    sit->board.totalSpielPoints = {0, 0, 0, 0};
    ASSERT_TRUE(ai.FillContext(sit->board, 0));
    EXPECT_FALSE(ai.IsShedding());
    // 8 open points against 101 planned: too many, shed.
    sit->board.spielAnsagePoints = {8, 0, 0, 0};
    ASSERT_TRUE(ai.FillContext(sit->board, 0));
    EXPECT_TRUE(ai.IsShedding());
}

TEST(AIDifferenzlerMode, AnOverfullHandScoresFromTheSeventhTrick) {
    // Played out by the computer players; from the seventh trick a seat short of its
    // announcement scores even when its hand promises more.
    AISituation sit(GAME_TYPE_DIFFERENZLER, 5);
    sit.DealRandom(3);
    sit.SetTrumpf("d", 0);
    while (sit.spiel().stiche.size() < 7) ASSERT_FALSE(sit.Play(static_cast<CardId>(sit.ChooseCard())).has_value());
    const int seat = sit.SeatToMove();
    // Two aces planned per remaining card is more than 1.4 times 8 open points.
    sit.board.spielAnsagePoints[seat] = sit.board.totalSpielPoints[seat] + 8;
    AIDifferenzler ai;
    ASSERT_TRUE(ai.FillContext(sit.board, seat));
    EXPECT_EQ(ai.openDifferenzPoints, 8);
    EXPECT_FALSE(ai.IsShedding());
}

TEST(AIDifferenzlerTactics, VerwerfenFarbenTakesTheFirstWhenAllAreHigher) {
    auto sit = MakeRound({.gameType = GAME_TYPE_DIFFERENZLER,
                          .hands = {"b06", "b08 b20 b40 a06 a07 a08 a09 a10 c06"},
                          .trumpf = "c",
                          .played = "b06"});
    AIDifferenzler ai;
    ASSERT_TRUE(ai.FillContext(sit->board, 1));
    EXPECT_EQ(ai.VerwerfenFarben(), Card("b08"));
    auto under = MakeRound({.gameType = GAME_TYPE_DIFFERENZLER,
                            .hands = {"b10", "b06 b20 b40 a06 a07 a08 a09 a10 c06"},
                            .trumpf = "c",
                            .played = "b10"});
    ASSERT_TRUE(ai.FillContext(under->board, 1));
    EXPECT_EQ(ai.VerwerfenFarben(), Card("b06")) << "the last card below the winning card";
}

TEST(AIDifferenzlerTactics, VerwerfenVorhandWeighsTheHigherCardsOfOthers) {
    auto sit = MakeRound({.gameType = GAME_TYPE_DIFFERENZLER,
                          .hands = {"a06 a07 a08 a09 a10 a20 a30 a40 a50", "b50 c50"},
                          .trumpf = "d"});
    AIDifferenzler ai;
    ASSERT_TRUE(ai.FillContext(sit->board, 0));
    // a06 is beaten by 25 cards of others, less the 8 own higher ones; a50 only by the 9 trumps.
    EXPECT_EQ(ai.GetHigherCardCount(Card("a06")), 25 - 8);
    EXPECT_EQ(ai.GetHigherCardCount(Card("a50")), 9);
    EXPECT_EQ(ai.VerwerfenVorhand(), Card("a50"));
}

TEST(AIDifferenzlerTactics, ScoringWithNothingToWinFollowsLow) {
    // Factor 0 (nothing planned) and no card above the winner: the lowest card of the led colour.
    auto sit = MakeRound({.gameType = GAME_TYPE_DIFFERENZLER,
                          .hands = {"b50", "b06 b07 a06 a07 a08 a09 a10 c06 c07"},
                          .trumpf = "d",
                          .played = "b50"});
    sit->board.spielAnsagePoints = {0, 100, 0, 0};
    AIDifferenzler ai;
    const int index = ai.ChooseCardIndex(sit->board, 1);
    EXPECT_EQ(sit->table.seats[1]->cardStack[index]->name(), "b06");
}

TEST(AIDifferenzlerTactics, NothingProposedPlaysTheFirstPlayableCard) {
    // Shedding with only trumps after an untrumped lead: no tactic proposes a card.
    auto sit = MakeRound({.gameType = GAME_TYPE_DIFFERENZLER,
                          .hands = {"b06", "d06 d07 d08 d09 d10 d20 d30 d40 d50"},
                          .trumpf = "d",
                          .played = "b06"});
    AIDifferenzler ai;
    ASSERT_TRUE(ai.FillContext(sit->board, 1));
    ASSERT_TRUE(ai.IsShedding());
    for (int n : {2, 3, 4}) EXPECT_EQ(ai.RunTactic(n), AIDifferenzler::NONE) << n;
    const int index = ai.ChooseCardIndex(sit->board, 1);
    EXPECT_EQ(sit->table.seats[1]->cardStack[index]->name(), "d06");
}

}  // namespace
}  // namespace varnok
