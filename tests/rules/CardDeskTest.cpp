// The deck: names and order, creation orders, reset, the deal and the shuffle's uniformity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "RulesFixture.h"
#include "rules/CardDesk.h"

namespace varnok {
namespace {

const char* const RANK_NAMES[RANK_COUNT] = {"06", "07", "08", "09", "10", "20", "30", "40", "50"};

TEST(CardNames, ParseAndNameRoundTrip) {
    std::set<std::string> names;
    for (int id = 0; id < CARD_COUNT; ++id) {
        const std::string& name = CardName(static_cast<CardId>(id));
        EXPECT_EQ(ParseCardName(name), id);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 36u);
    EXPECT_EQ(CardName(0), "a06");
    EXPECT_EQ(CardName(35), "d50");
    for (const char* bad : {"", "a6", "e06", "a05", "a11", "a00", "a99", "a21", "a060", "A06", "a 6", "x50"})
        EXPECT_FALSE(ParseCardName(bad)) << bad;
}

TEST(CardNames, IdOrderIsAscendingNameOrder) {
    // Sorting by name reversed ("greater first") then reversing gives ascending names.
    std::vector<std::string> names;
    for (int id = CARD_COUNT - 1; id >= 0; --id) names.push_back(CardName(static_cast<CardId>(id)));
    std::sort(names.begin(), names.end(), std::greater<>());
    std::reverse(names.begin(), names.end());
    for (int id = 0; id < CARD_COUNT; ++id) EXPECT_EQ(names[id], CardName(static_cast<CardId>(id)));
}

TEST(CardDesk, EveryCardShowsItsOwnPictureWhateverTheCreationOrder) {
    // The Coiffeur table creates its cards in a permuted colour order; the picture still
    // follows the name: colour * 9 + rank in the set of the card type.
    for (const char* scene : {"SchieberScene", "CoiffeurScene", "DifferenzlerScene"})
        for (int cardType : {0, 1}) {
            SCOPED_TRACE(std::string(scene) + " card type " + std::to_string(cardType));
            CardDesk desk(cardType, scene, {}, 1);
            EXPECT_EQ(desk.spriteNames, "carddesk_" + std::to_string(cardType));
            EXPECT_EQ(desk.spriteVersion, 36);
            for (int colour = 0; colour < 4; ++colour)
                for (int rank = 0; rank < RANK_COUNT; ++rank) {
                    const std::string name = std::string(1, "abcd"[colour]) + RANK_NAMES[rank];
                    ASSERT_NE(desk.GetCardByName(name), nullptr) << name;
                    EXPECT_EQ(desk.GetCardByName(name)->imageIndex, colour * 9 + rank) << name;
                }
        }
    // The creation orders themselves stay as they are.
    EXPECT_EQ(CardDesk(0, "CoiffeurScene", {}, 1).CreationOrder()[9], "d06");
    EXPECT_EQ(CardDesk(1, "CoiffeurScene", {}, 1).CreationOrder()[0], "c06");
    EXPECT_EQ(CardDesk(1, "SchieberScene", {}, 1).CreationOrder()[9], "b06");
}

TEST(CardDesk, ResetDealsEveryCardOnceAndClearsFields) {
    CardDesk desk(0, "SchieberScene", {}, 3);
    desk.GetCardByName("b09")->isPlayed = true;
    desk.GetCardByName("b09")->points = 14;
    desk.GetCardByName("b09")->isBock = true;
    desk.GetNextCard();
    desk.Reset();
    EXPECT_FALSE(desk.IsCardPlayed("b09"));
    EXPECT_EQ(desk.GetCardByName("b09")->points, 0);
    EXPECT_FALSE(desk.GetCardByName("b09")->isBock);
    std::set<CardId> seen;
    for (int i = 0; i < 36; ++i) seen.insert(desk.GetNextCard()->id);
    EXPECT_EQ(seen.size(), 36u);
    EXPECT_EQ(desk.GetNextCard(), nullptr);
}

TEST(CardDesk, UnknownNames) {
    CardDesk desk(0, "SchieberScene", {}, 3);
    EXPECT_EQ(desk.GetCardByName("z99"), nullptr);
    EXPECT_TRUE(desk.IsCardPlayed("z99"));
    EXPECT_TRUE(desk.IsCardPlayed(""));
}

TEST(CardDesk, SeedReproducesTheDeal) {
    RoundTable a(0, 42), b(0, 42), c(0, 43);
    for (RoundTable* t : {&a, &b, &c}) t->GiveCards();
    for (int s = 0; s < 4; ++s) EXPECT_EQ(a.seats[s]->GetCardStackAsString(), b.seats[s]->GetCardStackAsString());
    EXPECT_NE(a.seats[0]->GetCardStackAsString(), c.seats[0]->GetCardStackAsString());
    // Pinned: the deal of seed 42 must not change silently (it fixes every seeded game).
    EXPECT_EQ(a.seats[0]->GetCardStackAsString(), "a06,a08,a30,a40,a50,b30,b50,c10,d40");
}

TEST(CardDesk, DealOrderGivesSeatZeroThePositionsOfItsPasses) {
    RoundTable table(0, 5);
    std::vector<CardId> order;
    for (Card* c : table.desk.cardDesk) order.push_back(c->id);
    table.GiveCards();
    for (int pos : {0, 1, 2, 12, 13, 14, 24, 25, 26}) EXPECT_TRUE(table.seats[0]->HasCard(order[pos])) << pos;
    EXPECT_TRUE(table.seats[3]->HasCard(order[35]));
    for (int s = 0; s < 4; ++s) {
        const auto& hand = table.seats[s]->cardStack;
        EXPECT_EQ(hand.size(), 9u);
        EXPECT_TRUE(std::is_sorted(hand.begin(), hand.end(), [](Card* x, Card* y) { return x->id < y->id; }));
    }
}

TEST(CardDesk, ShuffleIsUniform) {
    // Chi-square over (card, position) cells: 36 x 36 cells, 72,000 shuffles, 2000 per cell.
    CardDesk desk(0, "SchieberScene", {}, 20261222);
    constexpr int kShuffles = 72000;
    std::vector<int> counts(36 * 36, 0);
    for (int n = 0; n < kShuffles; ++n) {
        desk.Shuffle();
        for (int pos = 0; pos < 36; ++pos) ++counts[desk.cardDesk[pos]->id * 36 + pos];
    }
    const double expected = kShuffles / 36.0;
    double chi2 = 0;
    for (int c : counts) chi2 += (c - expected) * (c - expected) / expected;
    // 1225 degrees of freedom: mean 1225, sd about 49.5; 1400 is 3.5 sd above.
    EXPECT_LT(chi2, 1400.0);
    EXPECT_GT(chi2, 1050.0);  // too regular would be just as wrong
    // The first dealt card of seat 0 also spreads evenly over the deck.
    for (int id = 0; id < 36; ++id) EXPECT_NEAR(counts[id * 36], expected, 5 * std::sqrt(expected));
}

}  // namespace
}  // namespace varnok
