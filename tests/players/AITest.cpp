// The Schieber and Coiffeur computer player: selectors, knowledge queries, tactics and the decision.
#include <gtest/gtest.h>

#include "PlayersTestSupport.h"
#include "players/AI.h"

namespace varnok {
namespace {

using testing::Card;
using testing::Cards;
using testing::MakeRound;
using testing::NameAt;
using testing::RoundSpec;

// Fills a fresh context for the seat to move.
AI Decider(AISituation& sit) {
    AI ai;
    EXPECT_TRUE(ai.FillContext(sit.board, sit.SeatToMove()));
    return ai;
}

// ---------------------------------------------------------------------------------------------
// Selectors

TEST(AISelectors, GetLowestCardOfASingleCardListIsItsFirstPosition) {
    auto sit = MakeRound({.hands = {"c10 c20 a06 a07 a08 b06 b07 b08 d06"}});
    AI ai = Decider(*sit);
    EXPECT_EQ(ai.GetLowestCard('b', Cards("a06")), 0);
    EXPECT_EQ(ai.GetLowestCard('a', Cards("a20 b06")), AI::NONE) << "the trump jack is never the lowest";
    EXPECT_EQ(NameAt(Cards("a20 a50"), ai.GetLowestCard('a', Cards("a20 a50"))), "a50");
    EXPECT_EQ(ai.GetLowestCard('a', Cards("a20")), 0) << "unless it is the only card";
}

TEST(AISelectors, GetLowestCardTakesTheJackInsteadOfTheTen) {
    // c30, c40 and c50 are out, so neither c10 nor c20 is Bock; the ten is lowest by value.
    auto sit = MakeRound({.hands = {"c10 c20 a06 a07 a08 b06 b07 b08 d06"}});
    AI ai = Decider(*sit);
    EXPECT_EQ(NameAt(ai.possibleCardStock, ai.GetLowestCard('c', ai.possibleCardStock)), "c20");
}

TEST(AISelectors, GetLowestCardInUndenufeTakesTheNineInsteadOfTheTen) {
    auto sit = MakeRound({.hands = {"a09 a10 b30 b40 c30 c40 d30 d40 d50"}, .trumpf = "u"});
    AI ai = Decider(*sit);
    EXPECT_EQ(NameAt(ai.possibleCardStock, ai.GetLowestCard('a', ai.possibleCardStock)), "a09");
}

TEST(AISelectors, GetHighestCardSkipsSideAcesUnlessAllowed) {
    auto sit = MakeRound({.hands = {"a50 b40 b50 c06 c07 c08 d06 d07 d08"}});
    AI ai = Decider(*sit);
    const CardMask list = Cards("a50 b40 b50");
    ai.playAs = false;
    EXPECT_EQ(NameAt(list, ai.GetHighestCard('b', list)), "b40");
    EXPECT_EQ(NameAt(list, ai.GetHighestCard(0, list)), "a50") << "the trump ace is never skipped";
    ai.playAs = true;
    EXPECT_EQ(NameAt(list, ai.GetHighestCard('b', list)), "b50");
}

TEST(AISelectors, GetCardNumberOfAMissingCardIsZero) {
    EXPECT_EQ(AI::GetCardNumber(Card("d50"), Cards("a06 b07")), 0);
    EXPECT_EQ(AI::GetCardNumber(Card("b07"), Cards("a06 b07")), 1);
}

// ---------------------------------------------------------------------------------------------
// Knowledge queries

// Two tricks of colour d and a third led in b that seat 0 cannot follow.
RoundSpec NineDiamondsSpec() {
    return {.hands = {"d06 d07 d08 a06 a07 c06 c07 c08 c09", "d09 d10", "d20 d30",
                      "d40 d50 b06 b07 b08 b09 b10 b20 b30"},
            .played = "d06 d09 d20 d40 d50 d07 d10 d30 b06"};
}

TEST(AIQueries, HasOnlyColorCountsPlayedTableAndOwnCards) {
    auto sit = MakeRound(NineDiamondsSpec());
    ASSERT_EQ(sit->SeatToMove(), 0);
    AI holder = Decider(*sit);
    EXPECT_TRUE(holder.hasOnlyColor('d')) << "eight played and the last one in hand";
    EXPECT_FALSE(holder.HasOtherTeamColor('d'));
    ASSERT_FALSE(sit->Play(Card("d08")).has_value());
    AI next = Decider(*sit);
    EXPECT_FALSE(next.hasOnlyColor('d')) << "all nine played or on the table";
}

TEST(AIQueries, OneComputerPlayerAnswersEveryDecisionFromItsOwnSituation) {
    // A table keeps one computer player for all its seats: what one decision knew about the
    // colours, the voids and the hands must not carry into the next.
    auto sit = MakeRound(NineDiamondsSpec());
    AI ai;
    ASSERT_TRUE(ai.FillContext(sit->board, 0));
    EXPECT_TRUE(ai.hasOnlyColor('d'));
    EXPECT_FALSE(ai.HasOtherTeamColor('d'));
    ASSERT_FALSE(sit->Play(Card("d08")).has_value());
    ASSERT_TRUE(ai.FillContext(sit->board, sit->SeatToMove()));
    EXPECT_FALSE(ai.hasOnlyColor('d')) << "all nine played or on the table";

    auto bock = MakeRound({.hands = {"b40 a06 a07 c06 c07 c08 d06 d07 d08", "", "b50"}});
    ASSERT_TRUE(ai.FillContext(bock->board, 0));
    EXPECT_FALSE(ai.IsBock(Card("b40"), 0, false, false)) << "the other hands are this round's";
    EXPECT_TRUE(ai.IsBock(Card("b50"), 0, false, false));
}

TEST(AIQueries, IsBockLooksIntoThePartnersHandToo) {
    auto sit = MakeRound({.hands = {"b40 a06 a07 c06 c07 c08 d06 d07 d08", "", "b50"}});
    AI ai = Decider(*sit);
    EXPECT_FALSE(ai.IsBock(Card("b40"), 0, false, false));
    EXPECT_TRUE(ai.IsBock(Card("b50"), 0, false, false));
}

TEST(AIQueries, IsBockIsTrueWhenBothOpponentsAreKnownVoid) {
    auto sit = MakeRound({.hands = {"b06 a06 a07 c06 c07 c08 d06 d07 d08", "", "b50"}});
    sit->spiel().playerHasNichtAngegeben[1] = "b";
    sit->spiel().playerHasNichtAngegeben[3] = "b";
    AI ai = Decider(*sit);
    EXPECT_TRUE(ai.IsBock(Card("b06"), 0, false, false));
    sit->spiel().playerHasNichtAngegeben[3] = "";
    AI again = Decider(*sit);
    EXPECT_FALSE(again.IsBock(Card("b06"), 0, false, false));
    EXPECT_FALSE(again.IsBock(Card("b06"), 0, true, false)) << "seat 3 plays after and may follow";
}

TEST(AIQueries, GetBestColorIsEmptyForAHandOfTrumps) {
    auto sit = MakeRound({.hands = {"a06 a07 a08 a09 a10 a20 a30 a40 a50"}});
    AI ai = Decider(*sit);
    EXPECT_EQ(ai.GetBestColor(), 0);
}

TEST(AIQueries, HasOtherTeamTrumpfForBothNeedsBothOpponents) {
    auto sit = MakeRound({.hands = {"a06 b07 b08 c06 c07 c08 d06 d07 d08"}});
    AI ai = Decider(*sit);
    EXPECT_TRUE(ai.HasOtherTeamTrumpf(false));
    EXPECT_TRUE(ai.HasOtherTeamTrumpf(true));
    sit->spiel().playerHasTrumpf[1] = false;
    AI again = Decider(*sit);
    EXPECT_TRUE(again.HasOtherTeamTrumpf(false));
    EXPECT_FALSE(again.HasOtherTeamTrumpf(true));
}

TEST(AIQueries, NoTrumpHoldingsInTheDirectionModes) {
    auto sit = MakeRound({.hands = {"a06 b07 b08 c06 c07 c08 d06 d07 d08"}, .trumpf = "o"});
    AI ai = Decider(*sit);
    EXPECT_FALSE(ai.HasOtherTeamTrumpf(false));
    EXPECT_TRUE(ai.IsUndeObe());
    EXPECT_TRUE(ai.playAs) << "aces may always take tricks in Obenabe";
}

TEST(AIQueries, AverageStichPointsInTheNinthTrickIsWhatIsLeftOfTheRound) {
    // Played out by the computer players; in the ninth trick no trick follows, so the open points
    // are the other seats' last cards plus the last-trick bonus.
    AISituation sit(0, 99);
    sit.DealRandom(3);
    sit.SetTrumpf("b", 0);
    while (sit.spiel().stiche.size() < 9) ASSERT_FALSE(sit.Play(static_cast<CardId>(sit.ChooseCard())).has_value());
    AI ai = Decider(sit);
    int others = 0;
    for (int s = 0; s < 4; ++s)
        if (s != sit.SeatToMove())
            for (const varnok::Card* c : sit.table.seats[s]->cardStack) others += sit.spiel().GetCardPoint(c->id);
    EXPECT_EQ(ai.GetAverageStichPoints(), others + 5);
}

// ---------------------------------------------------------------------------------------------
// Decision order

TEST(AIDecision, OnePlayableCardIsPlayedWithoutTactics) {
    // b06 led; seat 1 holds one b card and no trump.
    auto sit = MakeRound({.hands = {"b06", "b07 c06 c07 c08 c09 d06 d07 d08 d09", "", "a06"}, .played = "b06"});
    sit->table.seats[1]->lastAction = 13;
    AI ai;
    const int index = ai.ChooseCardIndex(sit->board, 1);
    EXPECT_EQ(sit->table.seats[1]->cardStack[index]->name(), "b07");
    EXPECT_EQ(sit->table.seats[1]->lastAction, 13);
}

TEST(AIDecision, TacticListsFollowRolePositionAndTrick) {
    struct Case {
        std::string trumpf;
        int schiebePlayer, trumpfPlayer;
        std::string played;
        std::array<int, 8> expected;
    };
    const Case cases[] = {
        {"a", -1, 0, "", {7}},                              // role 1 leads the first trick
        {"o", -1, 0, "", {2}},                              // ... in Obenabe
        {"os", -1, 0, "", {2}},                             // Slalom reads as a direction mode
        {"a", -1, 0, "b06", {11, 14, 3, 6, 10, 5}},         // role 5, second hand
        {"a", -1, 0, "b06 b07", {11, 14, 8, 6, 10, 5}},     // role 3, third hand, first trick
        {"u", -1, 0, "b06 b07", {11, 14, 3, 6, 10, 5}},     // ... in Undenufe
        {"a", 2, 0, "b06 b07", {11, 14, 8, 6, 10, 5}},      // role 4, third hand, first trick
        {"a", -1, 0, "b06", {11, 14, 3, 6, 10, 5}},         // role 5 second hand
        {"a", -1, 1, "", {}},                               // role 5 leads the first trick
    };
    for (const Case& c : cases) {
        auto sit = MakeRound({.hands = {"b06 a06", "b07", "b08"},
                              .trumpf = c.trumpf,
                              .trumpfPlayer = c.trumpfPlayer,
                              .schiebePlayer = c.schiebePlayer,
                              .played = c.played});
        AI ai = Decider(*sit);
        EXPECT_EQ(ai.GetTacticList(), c.expected) << c.trumpf << " / " << c.played;
    }
}

TEST(AIDecision, AProposalAtPositionZeroWins) {
    // Three trumps with the jack: tactic 7 leads the jack, the first playable card.
    auto sit = MakeRound({.hands = {"a20 a40 a50 b06 b07 c06 c07 d06 d07"}});
    sit->table.seats[0]->lastAction = 13;
    AI ai;
    EXPECT_EQ(ai.ChooseCardIndex(sit->board, 0), 0);
    EXPECT_EQ(sit->table.seats[0]->lastAction, 7);
}

TEST(AIDecision, EmptyTacticListPlaysTheLowestCardAndKeepsLastAction) {
    auto sit = MakeRound({.hands = {"b06 c06 c07 c08 c09 d06 d07 d08 d09", "b20 b30 b40 a06 a07 a08 a09 c10 d10"},
                          .trumpfPlayer = 1,
                          .played = "b06"});
    sit->table.seats[1]->lastAction = 13;
    AI ai;
    AI probe = Decider(*sit);
    ASSERT_EQ(probe.playerRole, 1);
    ASSERT_EQ(probe.GetTacticList()[0], 0);
    const int index = ai.ChooseCardIndex(sit->board, 1);
    EXPECT_EQ(sit->table.seats[1]->cardStack[index]->name(),
              NameAt(probe.possibleCardStock, probe.GetLowestCard('b', probe.possibleCardStock)));
    EXPECT_EQ(sit->table.seats[1]->cardStack[index]->name(), "b20");
    EXPECT_EQ(sit->table.seats[1]->lastAction, 13);
}

TEST(AIDecision, UnknownTrumpsCarryOverInTheDirectionModes) {
    auto obenabe = MakeRound({.hands = {"a06 b07 b08 c06 c07 c08 d06 d07 d08"}, .trumpf = "o"});
    AI ai;
    ai.trumpfCount = 5;
    ASSERT_TRUE(ai.FillContext(obenabe->board, 0));
    EXPECT_EQ(ai.trumpfCount, 5);
    auto colour = MakeRound({.hands = {"a06 a07 b08 c06 c07 c08 d06 d07 d08"}});
    ASSERT_TRUE(ai.FillContext(colour->board, 0));
    EXPECT_EQ(ai.trumpfCount, 7) << "9 trumps, none played, two of them held";
}

// ---------------------------------------------------------------------------------------------
// Leading tactics

TEST(AILeading, ZiehenOnlyWhileTrumpsAreDrawnOrAfterATakeOver) {
    struct Case {
        bool weiterZiehen;
        int lastAction;
        std::string expected;
    };
    const Case cases[] = {{true, 0, "a06"}, {false, 0, ""}, {false, 9, "a06"}};
    for (const Case& c : cases) {
        auto sit = MakeRound({.hands = {"a06 a07 b06 b07 c06 c07 d06 d07 d08"}});
        sit->spiel().weiterZiehen = c.weiterZiehen;
        sit->table.seats[0]->lastAction = c.lastAction;
        AI ai = Decider(*sit);
        EXPECT_EQ(NameAt(ai.possibleCardStock, ai.Ziehen()), c.expected) << c.weiterZiehen << c.lastAction;
    }
}

TEST(AILeading, RetournierenReturnsAPulledColourOnce) {
    auto sit = MakeRound({.hands = {"c06 c40 a06 a07 b06 b07 d06 d07 d08"}});
    sit->spiel().playerHasAngezogen[2] = "c";
    AI ai = Decider(*sit);
    EXPECT_EQ(NameAt(ai.possibleCardStock, ai.Retournieren()), "c40");
    EXPECT_EQ(sit->spiel().playerHasAngezogen[2], "");
    EXPECT_EQ(ai.Retournieren(), AI::NONE);
}

TEST(AILeading, GetBockCardLeadsTheHighestSideBock) {
    // Early in a colour round with opponents holding trump, side aces may not take tricks, so the
    // highest Bock left is the king; in Obenabe the aces count, the first of equal forces wins.
    auto colour = MakeRound({.hands = {"b50 c50 c40 a06 b06 d06 d07 d08 d09"}});
    AI ai = Decider(*colour);
    ASSERT_FALSE(ai.playAs);
    EXPECT_EQ(NameAt(ai.possibleCardStock, ai.GetBockCard()), "c40");
    auto obenabe = MakeRound({.hands = {"b50 c50 c40 a06 b06 d06 d07 d08 d09"}, .trumpf = "o"});
    AI top = Decider(*obenabe);
    EXPECT_EQ(NameAt(top.possibleCardStock, top.GetBockCard()), "b50");
}

// ---------------------------------------------------------------------------------------------
// Following tactics

TEST(AIFollowing, SchmierenOnlyAfterTheSeatHasDiscarded) {
    auto sit = MakeRound({.hands = {"b50", "b06", "b10 c06 c07 c08 c09 d06 d07 d08 d09"}, .played = "b50 b06"});
    AI ai = Decider(*sit);
    ASSERT_TRUE(ai.isPartnerBock);
    EXPECT_EQ(ai.GetSchmierCard(), AI::NONE);
    sit->spiel().playerHasVerworfen[2] = "c";
    AI again = Decider(*sit);
    EXPECT_EQ(NameAt(again.possibleCardStock, again.GetSchmierCard()), "b10");
}

TEST(AIFollowing, UebernehmenWithTheNineAsHighestTrumpPlaysTheLowest) {
    // Seat 0 passed, seat 2 chose; seat 0 led a trump and seat 1 over-trumped.
    auto sit = MakeRound({.hands = {"a07 b06 b07 b08 b09 b10 b20 b30 b40", "a10 a20 b50 c06 c07 c08 c09 c10 c20",
                                    "a06 a08 a09 c30 c40 c50 d06 d07 d08"},
                          .trumpfPlayer = 2,
                          .schiebePlayer = 0,
                          .played = "a07 a10"});
    AI ai = Decider(*sit);
    ASSERT_EQ(ai.playerRole, 2);
    EXPECT_EQ(NameAt(ai.possibleCardStock, ai.Uebernehmen()), "a06");
}

// Three tricks: two of colour c won by seat 0, then b06 b07 and a b card from seat 2; seat 3,
// void in b, holds the trump nine and six.
RoundSpec NellSpec(const std::string& thirdCard) {
    const bool ten = thirdCard == "b10";
    return {.hands = {"c50 c40 b06 a07 a08 a10 a20 a30 a40",
                      ten ? "c06 c09 b07 a50 b08 b09 b20 b30 b40" : "c06 c09 b07 a50 b10 b09 b20 b30 b40",
                      ten ? "c07 c10 b10 b50 c30 d20 d30 d40 d50" : "c07 c10 b08 b50 c30 d20 d30 d40 d50",
                      "c08 c20 a06 a09 d06 d07 d08 d09 d10"},
            .played = "c50 c06 c07 c08 c40 c09 c10 c20 b06 b07 " + thirdCard};
}

TEST(AIFollowing, TrumpNineIsKeptForAPoorTrick) {
    auto poor = MakeRound(NellSpec("b08"));
    AI ai = Decider(*poor);
    ASSERT_EQ(ai.playerPosition, 4);
    EXPECT_EQ(ai.GetBattingCard(), AI::NONE) << "0 points and no match: no Nell";
    auto rich = MakeRound(NellSpec("b10"));
    AI again = Decider(*rich);
    EXPECT_EQ(NameAt(again.possibleCardStock, again.GetBattingCard()), "a09") << "10 points are worth the Nell";
}

TEST(AIFollowing, FarbenFollowsLowAndPassesWhenVoid) {
    auto sit = MakeRound({.hands = {"b10", "b20 b07 c06 c07 c08 c09 d06 d07 d08"}, .played = "b10"});
    AI ai = Decider(*sit);
    EXPECT_EQ(NameAt(ai.possibleCardStock, ai.GetFarbenCard()), "b07");
    auto voidSeat = MakeRound({.hands = {"b10", "c06 c07 c08 c09 d06 d07 d08 d09 d10"}, .played = "b10"});
    AI none = Decider(*voidSeat);
    EXPECT_EQ(none.GetFarbenCard(), AI::NONE);
}

// ---------------------------------------------------------------------------------------------
// Special cases

TEST(AISpecialCases, WinningTheGameOnlyWhenPlayingToPoints) {
    struct Case {
        int gameType;
        GameTarget::Kind target;
        std::string expected;
    };
    const Case cases[] = {{0, GameTarget::Kind::Points, "a20"},
                          {0, GameTarget::Kind::Rounds, ""},
                          {GAME_TYPE_COIFFEUR, GameTarget::Kind::Points, ""}};
    for (const Case& c : cases) {
        auto sit = MakeRound({.gameType = c.gameType, .hands = {"a20 a40 b06 b07 c06 c07 d06 d07 d08"}});
        sit->board.openPoints = {10, 10};
        sit->board.targetKind = c.target;
        AI ai = Decider(*sit);
        EXPECT_EQ(NameAt(ai.possibleCardStock, ai.SpecialCases()), c.expected) << c.gameType << "/" << static_cast<int>(c.target);
    }
}

}  // namespace
}  // namespace varnok
