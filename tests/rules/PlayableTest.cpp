// Which cards of a hand may be played into the current trick.
#include <gtest/gtest.h>

#include <random>

#include "RulesFixture.h"

namespace varnok {
namespace {
using test::Names;
using test::Table;

// Checks the rule for playable cards in three ways. A table of small positions gives the cards
// already in the trick, the hand of seat 0 and the exact cards it may play. Separate tests cover
// the empty name and the simple questions a seat answers about its hand. Last, seeded random
// rounds are played to the end, comparing the whole-hand mask with the single-card rule before
// every card and adding up the trick points.
struct PlayableCase {
    const char* name;
    int gameType;
    const char* trumpf;
    std::vector<std::string> trick;
    std::vector<std::string> hand;
    std::vector<std::string> playable;
};

// The table runs under the suite name Rules/Playable, so the plain tests named Playable below do
// not clash with this fixture.
class Playable : public ::testing::TestWithParam<PlayableCase> {};

TEST_P(Playable, Cards) {
    const PlayableCase& c = GetParam();
    Table t(c.gameType);
    t.Mode(c.trumpf);
    t.Give(0, c.hand);
    const int n = static_cast<int>(c.trick.size());
    // Picks the leader so that seat 0 is next: with two cards down, seat 2 leads, seat 3 follows
    // and seat 0 is to play. An empty trick gives 4 % 4 = 0, so seat 0 leads.
    t.Trick((4 - n) % 4, c.trick);
    // The order counts too, so expected cards are listed in ascending name order.
    EXPECT_EQ(Names(t.seat(0).GetPlayableCards()), c.playable);
    for (const auto& card : c.hand) {
        bool listed = std::find(c.playable.begin(), c.playable.end(), card) != c.playable.end();
        EXPECT_EQ(t.seat(0).IsCardPlayable(card), listed) << card;
    }
}

// With c as trumpf and a07, c40 lying, a hand of b10, c06 may play only b10, since c06 would go
// under c40. c09 and c20 outrank c40 and stay allowed, and a hand of nothing but trumps may play
// any of them. Game type 6 lifts the ban for a seat that cannot follow, but one holding a10 must
// still play it. The trump jack, c20, need not be shown when it is the only trump held.
INSTANTIATE_TEST_SUITE_P(
    Rules, Playable,
    ::testing::Values(
        PlayableCase{"FollowOrTrumpIn", 0, "c", {"a07"}, {"a50", "b10", "c06"}, {"a50", "c06"}},
        PlayableCase{"JackAloneDoesNotOblige", 0, "c", {"c08"}, {"a06", "b50", "c20"}, {"a06", "b50", "c20"}},
        PlayableCase{"NoUnderTrumping", 0, "c", {"a07", "c40"}, {"b10", "c06"}, {"b10"}},
        PlayableCase{"OnlyTrumpsMayUnderTrump", 0, "c", {"a07", "c40"}, {"c06", "c09"}, {"c06", "c09"}},
        PlayableCase{"UnderTrumpRefusedWithOtherCard", 0, "c", {"a07", "c40"}, {"b10", "c06", "c09"}, {"b10", "c09"}},
        PlayableCase{"DifferenzlerMayUnderTrumpWhenFree", 6, "c", {"a07", "c40"}, {"b10", "c06"}, {"b10", "c06"}},
        PlayableCase{"DifferenzlerMustFollowFirst", 6, "c", {"a07", "c40"}, {"a10", "c06"}, {"a10"}},
        PlayableCase{"TrumpLedAnyTrump", 0, "c", {"c07", "c40"}, {"c06"}, {"c06"}},
        PlayableCase{"ObenabeFollow", 0, "o", {"d10"}, {"a50", "d06"}, {"d06"}},
        PlayableCase{"SlalomFollow", 0, "us", {"b10"}, {"a50", "b06", "b50"}, {"b06", "b50"}},
        PlayableCase{"CannotFollowPlaysAnything", 0, "o", {"d10"}, {"a50", "b06"}, {"a50", "b06"}},
        PlayableCase{"LeaderPlaysAnything", 0, "a", {}, {"a06", "b07", "c08"}, {"a06", "b07", "c08"}},
        PlayableCase{"HigherTrumpOverTrumps", 0, "c", {"a07", "c40"}, {"b10", "c20"}, {"b10", "c20"}},
        PlayableCase{"TrumpLedMustFollowTrump", 0, "c", {"c40"}, {"c06", "b10"}, {"c06"}}),
    [](const auto& info) { return info.param.name; });

TEST(Playable, EmptyNameNeverPlayable) {
    Table t;
    t.Mode("a");
    t.Give(0, {"a06"});
    t.spiel().InitNewStich();
    EXPECT_FALSE(t.seat(0).IsCardPlayable(""));
    EXPECT_TRUE(t.seat(0).IsCardPlayable("a06"));
}

TEST(Playable, HandQueries) {
    Table t;
    t.Give(0, {"b06", "b07"});
    // Without a trump colour the answer is true even with no jack in hand; for colour b it needs
    // b20.
    EXPECT_TRUE(t.seat(0).HasBauer("o"));
    EXPECT_TRUE(t.seat(0).HasBauer("us"));
    EXPECT_FALSE(t.seat(0).HasBauer("b"));
    // Give adds to the hand rather than replacing it, as the three cards listed below show.
    t.Give(0, {"b20"});
    EXPECT_TRUE(t.seat(0).HasBauer("b"));
    EXPECT_TRUE(t.seat(0).HasOnlyTrumpf("b"));
    EXPECT_FALSE(t.seat(0).HasOnlyTrumpf("a"));
    EXPECT_EQ(t.seat(0).GetCardStackAsString(), "b06,b07,b20");
    t.seat(0).RemoveCardfromStack(t.card("b07"));
    EXPECT_EQ(t.seat(0).GetCardStackAsString(), "b06,b20");
    EXPECT_EQ(PlayerController().GetCardStackAsString(), "");
    // The partner sits two seats on, wrapping round: 1 and 3 are partners. Teams count from 1,
    // with even seats in team 1.
    EXPECT_EQ(t.seat(1).GetPartnerPlayer(), 3);
    EXPECT_EQ(t.seat(3).GetPartnerPlayer(), 1);
    EXPECT_EQ(PlayerController::GetTeam(2), 1);
    EXPECT_EQ(t.seat(3).GetTeam(), 2);
}

// Over many seeded rounds, a seat that holds cards always has a playable one.
TEST(Playable, NeverEmptyOverRandomRounds) {
    const char* modes[] = {"a", "b", "c", "d", "o", "u", "os", "us"};
    for (int seed = 0; seed < 300; ++seed) {
        // Even seeds play game type 6 with modes a, c, o and os; odd seeds play type 0 with b, d,
        // u and us.
        RoundTable table(seed % 2 ? 0 : 6, seed);
        table.NewSpiel();
        table.GiveCards();
        table.spiel->trumpfColor = table.spiel->originalTrumpfColor = TrumpfCode::FromText(modes[seed % 8]);
        int leader = seed % 4;
        std::mt19937 rng(seed);
        for (int trick = 0; trick < 9; ++trick) {
            table.spiel->InitNewStich();
            for (int k = 0; k < 4; ++k) {
                int seat = (leader + k) % 4;
                auto playable = table.seats[seat]->GetPlayableCards();
                // Must stop the test here, because the random pick below takes a remainder by the
                // list's size.
                ASSERT_FALSE(playable.empty()) << "seed " << seed;
                // The whole-hand mask and the card-by-card rule agree.
                CardMask oneByOne = 0;
                for (Card* c : table.seats[seat]->cardStack)
                    if (table.seats[seat]->IsCardPlayable(c->id)) oneByOne |= Bit(c->id);
                ASSERT_EQ(table.seats[seat]->GetPlayableMask(), oneByOne) << "seed " << seed;
                table.PlayCard(seat, playable[rng() % playable.size()]);
            }
            leader = table.spiel->stiche.back().GetWinnerPlayer();
        }
        int points = 0;
        for (const Stich& s : table.spiel->stiche) points += s.points;
        // Trick points add up to 152 in every mode; the five extra points for the last trick are
        // not added in this loop.
        EXPECT_EQ(points, 152);
    }
}

}  // namespace
}  // namespace varnok
