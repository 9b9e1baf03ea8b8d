// Card-mask helpers against plain loops, the hand as a mask, the seed generator, and the
// round record's debug checks.
#include <gtest/gtest.h>

#include <random>

#include "RulesFixture.h"
#include "rules/CardMasks.h"
#include "rules/SplitMix64.h"

namespace varnok {
namespace {
using test::Id;
using test::Table;

// Compares the mask helpers with a bit-by-bit loop that lists the set bits in ascending order,
// then moves up to what is built on masks. The hand tests check that positions follow card order
// and when a seat is told of a change. The generator is held to fixed outputs, and the round
// record is checked once with a deliberate contradiction and once over a full round in which each
// trick's winner leads the next.
std::vector<int> Plain(CardMask m) {
    std::vector<int> ids;
    for (int id = 0; id < 64; ++id)
        if (m & (CardMask{1} << id)) ids.push_back(id);
    return ids;
}

TEST(CardMasks, AgreeWithAPlainWalkOverTheBits) {
    std::mt19937_64 rng(5);
    std::vector<CardMask> masks = {0, 1, ALL_CARDS, Bit(35), ColorMask(3), ~CardMask{0}};
    // Odd rounds keep only bits of real cards; even rounds use all 64, so the helpers are also
    // tried above the deck's range.
    for (int i = 0; i < 2000; ++i) masks.push_back(rng() & (i % 2 ? ALL_CARDS : ~CardMask{0}));
    for (CardMask m : masks) {
        const std::vector<int> ids = Plain(m);
        ASSERT_EQ(mask::Count(m), static_cast<int>(ids.size())) << m;
        // An empty mask has no lowest or highest bit, so neither is asked for.
        if (!ids.empty()) {
            EXPECT_EQ(mask::Lowest(m), ids.front()) << m;
            EXPECT_EQ(mask::Highest(m), ids.back()) << m;
        }
        // Nth and PositionOf are inverses: with bits 3 and 7 set, Nth(m, 1) is 7 and PositionOf(m,
        // 7) is 1.
        for (int k = 0; k < static_cast<int>(ids.size()); ++k) {
            ASSERT_EQ(mask::Nth(m, k), ids[k]) << m << " position " << k;
            ASSERT_EQ(mask::PositionOf(m, static_cast<CardId>(ids[k])), k) << m;
        }
        EXPECT_EQ(mask::Nth(m, static_cast<int>(ids.size())), -1) << "past the end of " << m;
        EXPECT_EQ(mask::Nth(m, -1), -1);
        EXPECT_EQ(mask::Nth(m, 64), -1);
        std::vector<int> visited;
        mask::ForEach(m, [&](CardId id) { visited.push_back(id); });
        EXPECT_EQ(visited, ids);
    }
    EXPECT_EQ(mask::PositionOf(ColorMask(0), MakeCard(1, 0)), -1) << "a card the mask does not hold";
}

TEST(CardStack, IsTheHandInAscendingNameOrder) {
    Table t;
    t.Give(2, {"d50", "a07", "c20", "a06"});
    const CardStack& hand = t.seat(2).cardStack;
    ASSERT_EQ(hand.size(), 4u);
    std::vector<std::string> names;
    for (Card* c : hand) names.push_back(c->name());
    EXPECT_EQ(names, (std::vector<std::string>{"a06", "a07", "c20", "d50"}));
    EXPECT_EQ(hand[2]->name(), "c20");
    EXPECT_EQ(hand.front()->name(), "a06");
    EXPECT_EQ(hand.back()->name(), "d50");
    EXPECT_THROW((void)hand.at(4), std::out_of_range);
    EXPECT_EQ(t.seat(2).IndexOf(Id("c20")), 2);
    EXPECT_EQ(t.seat(2).IndexOf(Id("b06")), -1);
    EXPECT_EQ(t.card("a07")->playerNumber, 2);
    // Removal shifts later cards down, here c20 from position 2 to 1, so an index taken before it
    // no longer fits.
    t.seat(2).RemoveCardfromStack(t.card("a07"));
    EXPECT_EQ(t.seat(2).GetCardStackAsString(), "a06,c20,d50");
    EXPECT_EQ(hand[1]->name(), "c20") << "positions close up after a card leaves";
}

// Counts the hand-change notifications a seat sends itself, in place of any drawing.
struct CountingSeat : PlayerController {
    using PlayerController::PlayerController;
    int changes = 0;
    void OnHandChanged() override { ++changes; }
};

TEST(CardStack, RedrawsOnlyForARemovedCardWithCardsLeft) {
    RoundTable table(0, 3);
    CountingSeat seat(1, PlayerController::offlineAI, &table);
    Card* a06 = table.desk.GetCard(Id("a06"));
    Card* b06 = table.desk.GetCard(Id("b06"));
    seat.AddCardToStack(a06);
    seat.AddCardToStack(b06);
    seat.RemoveCardfromStack(table.desk.GetCard(Id("c06")));  // not held
    // Zero also covers the two additions above: adding a card does not notify.
    EXPECT_EQ(seat.changes, 0);
    EXPECT_EQ(seat.cardStack.size(), 2u);
    seat.RemoveCardfromStack(a06);
    EXPECT_EQ(seat.changes, 1);
    seat.RemoveCardfromStack(b06);
    EXPECT_EQ(seat.changes, 1) << "an empty hand is not redrawn";
    EXPECT_TRUE(seat.cardStack.empty());
}

TEST(SplitMix64, IsTheReferenceGenerator) {
    SplitMix64 zero(0);
    EXPECT_EQ(zero.Next(), 0xe220a8397b1dcdafULL);
    EXPECT_EQ(zero.Next(), 0x6e789e6aa1b965f4ULL);
    // Spread must equal the first draw of a fresh generator with the same seed, including the
    // largest seed.
    for (std::uint64_t seed : {0ULL, 1ULL, 42ULL, ~0ULL}) EXPECT_EQ(SplitMix64::Spread(seed), SplitMix64(seed).Next());
    SplitMix64 draws(9);
    for (int i = 0; i < 1000; ++i) ASSERT_LT(draws.Below(7), 7u);
}

#ifndef NDEBUG
// Relies on an assertion that NDEBUG removes, hence the guard; EXPECT_DEATH runs the call in a
// child process and matches its error output.
TEST(RoundRecordDeathTest, ACardHeldAndLaidIsCaught) {
    Table t;
    t.Mode("a");
    t.Give(0, {"a06"});
    t.Trick(0, {"a06", "b06", "c06", "d06"});  // a06 still in seat 0's hand
    EXPECT_DEATH(t.spiel().AssertRecord(), "both held and laid");
}
#endif

TEST(RoundRecord, ADealtRoundPlayedOutPassesItsChecks) {
    RoundTable table(0, 12);
    table.NewSpiel();
    table.GiveCards();
    Spiel& spiel = *table.spiel;
    spiel.trumpfColor = spiel.originalTrumpfColor = TrumpfCode::Color(1);
    int leader = 0;
    for (int trick = 0; trick < 9; ++trick) {
        spiel.InitNewStich();  // checks the record in debug builds
        for (int k = 0; k < 4; ++k) {
            PlayerController& seat = *table.seats[(leader + k) % 4];
            // The first playable card is the lowest by id, which keeps the round the same on every
            // run.
            table.PlayCard(seat.playerNumber, seat.GetPlayableCards().front());
        }
        leader = spiel.stiche.back().GetWinnerPlayer();
    }
    spiel.stiche.back().AddPoints(5);
    // InitNewStich checks the record before a trick is played, so the ninth trick is checked only
    // here.
    spiel.AssertRecord();
    EXPECT_EQ(spiel.playedMask, ALL_CARDS);
    // All 36 cards are out, and each colour has nine.
    EXPECT_EQ(spiel.GetPlayedTrumpfCount(), 9);
}

}  // namespace
}  // namespace varnok
