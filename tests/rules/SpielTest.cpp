// The round record: trump and factor, tricks, and the knowledge gathered from them.
#include <gtest/gtest.h>

#include "RulesFixture.h"
#include "platform/Localisation.h"

namespace varnok {
namespace {
using test::Table;

// Plays rounds on the fixture's table and checks what the round record derives from them: factor
// and team of a trump choice, then the trumps, colours and discards it notes for the seats.
// Opening a trick closes the one before, so the tests call InitNewStich once more before they read
// that knowledge. The last test compares the stronger-card masks with the card forces. Both factor
// lists are indexed by mode, in an order that depends on the game type.
const std::vector<int> kSchieberFactors = {1, 2, 3, 4, 5, 6, 7, 7};
const std::vector<int> kCoiffeurFactors = {1, 2, 3, 4, 5, 6, 7, 8, 0, 0};

// The digit decides the factor: 7a gives 7, not the 1 that stands first in the list for a.
// trumpfColor keeps the bare mode and originalTrumpfColor the whole code. Seat 1 belongs to team
// 2.
TEST(SetTrumpf, CoiffeurRowCode) {
    Table t(5);
    t.spiel().SetTrumpf(t.table.Players(), "7a", 1, 1, 5, kCoiffeurFactors);
    EXPECT_EQ(t.spiel().trumpfColor.Text(), "a");
    EXPECT_EQ(t.spiel().originalTrumpfColor.Text(), "7a");
    EXPECT_EQ(t.spiel().coiffeurTrumpfColor, 0);
    EXPECT_EQ(t.spiel().trumpfFactor, 7);
    EXPECT_EQ(t.spiel().trumpfTeam, 2);
    EXPECT_EQ(t.spiel().trumpfPlayer, 1);
}

struct FactorCase {
    int gameType;
    const char* code;
    int factor;
};

TEST(SetTrumpf, FactorByModeList) {
    // The game type changes the mode order: u is entry 4 of the Schieber list, so 5, but entry 5
    // of the Coiffeur list, so 6. 8u takes its row digit. The texts s and X name no mode and leave
    // factor 1.
    const FactorCase cases[] = {{0, "a", 1}, {0, "d", 4}, {0, "u", 5}, {0, "o", 6}, {0, "os", 7},
                                {0, "us", 7}, {5, "u", 6}, {5, "o", 5}, {5, "os", 7}, {5, "8u", 8},
                                {0, "s", 1}, {0, "X", 1}};
    for (const auto& c : cases) {
        Table t(c.gameType);
        const auto& factors = c.gameType == 5 ? kCoiffeurFactors : kSchieberFactors;
        t.spiel().SetTrumpf(t.table.Players(), c.code, 2, 1, c.gameType, factors);
        EXPECT_EQ(t.spiel().trumpfFactor, c.factor) << c.gameType << " " << c.code;
        EXPECT_EQ(t.spiel().trumpfTeam, 1);
    }
}

TEST(Knowledge, SeatThatDoesNotFollowTrumpHasNone) {
    Table t;
    t.Mode("d");
    t.spiel().trumpfPlayer = 1;
    // Seat 1 leads, so the cards fall to seats 1, 2, 3 and 0. The a07 on a trump lead is seat 2's,
    // which is then taken to hold no trump.
    t.Trick(1, {"d06", "a07", "d08", "d10"});
    t.spiel().InitNewStich();  // closes the trick's bookkeeping
    EXPECT_EQ(t.spiel().playerHasTrumpf, (std::array<bool, 4>{true, true, false, true}));
    EXPECT_EQ(t.spiel().playerHasNichtAngegeben[2], "d");
    EXPECT_EQ(t.spiel().playerHasVerworfen[2], "a");
    EXPECT_TRUE(t.spiel().weiterZiehen);
}

// Not following a side colour proves nothing about trumps, so all four flags must stay true.
TEST(Knowledge, TrickLedWithNonTrumpLeavesTrumpAlone) {
    Table t;
    t.Mode("d");
    t.spiel().trumpfPlayer = 0;
    t.Trick(0, {"a06", "b07", "c08", "a10"});
    t.spiel().InitNewStich();
    EXPECT_EQ(t.spiel().playerHasTrumpf, (std::array<bool, 4>{true, true, true, true}));
    EXPECT_FALSE(t.spiel().weiterZiehen);
    // Seats 1 and 2 did not follow "a"; the eight of seat 2 is thrown away, the ten never counts.
    EXPECT_EQ(t.spiel().playerHasNichtAngegeben[1], "a");
    EXPECT_EQ(t.spiel().playerHasVerworfen[1], "b");
    EXPECT_EQ(t.spiel().playerHasVerworfen[2], "c");
}

// The same c08 counts as thrown away under a trump colour, but not under Obenabe, where an eight
// is worth 8 points.
TEST(Knowledge, TenAndNoTrumpEightAreNotThrownAway) {
    Table t;
    t.Mode("o");
    t.Trick(0, {"a06", "b10", "c08", "a50"});
    t.spiel().InitNewStich();
    EXPECT_EQ(t.spiel().playerHasNichtAngegeben[1], "a");
    EXPECT_EQ(t.spiel().playerHasNichtAngegeben[2], "a");
    EXPECT_EQ(t.spiel().playerHasVerworfen[1], "");
    EXPECT_EQ(t.spiel().playerHasVerworfen[2], "");
}

TEST(Knowledge, NineOfTrumpRules) {
    // An opponent of the trump team who plays the nine and does not win the trick is marked.
    Table t;
    t.Mode("b");
    t.spiel().trumpfPlayer = 0;
    // The jack has force 100 and the nine 99, so seat 1 loses with b09. Seat 3 is an opponent too
    // but plays b07 and keeps its flag.
    t.Trick(0, {"b20", "b09", "b06", "b07"});
    t.spiel().InitNewStich();
    EXPECT_FALSE(t.spiel().playerHasTrumpf[1]);
    EXPECT_TRUE(t.spiel().playerHasTrumpf[0]);
    EXPECT_TRUE(t.spiel().playerHasTrumpf[2]);  // partner of the trump player
    EXPECT_TRUE(t.spiel().playerHasTrumpf[3]);
}

TEST(Knowledge, AngezogenRecordedOncePerTeam) {
    Table t;
    t.Mode("d");
    t.Give(1, {"a50"});  // keeps a06 from being the highest "a" still out
    t.Trick(0, {"a06", "a10", "a07", "a08"});   // seat 0 leads low and loses
    // Trick does not ask who won the last one: seat 1 took it with a10, yet seat 2 may lead here.
    t.Trick(2, {"a09", "b10", "a20", "c10"});   // partner leads the same colour and loses
    t.spiel().InitNewStich();
    EXPECT_EQ(t.spiel().playerHasAngezogen[0], "a");
    EXPECT_EQ(t.spiel().playerHasAngezogen[2], "");
}

TEST(Knowledge, AllTrumpsPlayedMarksEverySeat) {
    Table t;
    t.Mode("a");
    t.Trick(0, {"a06", "a07", "a08", "a09"});
    t.Trick(0, {"a10", "a20", "a30", "a40"});
    // Seats 1 to 3 fail to follow this trump lead, but seat 0 plays the ninth trump itself, so its
    // flag can fall only through the count of nine.
    t.Trick(0, {"a50", "b06", "b07", "b08"});
    t.spiel().InitNewStich();
    EXPECT_EQ(t.spiel().GetPlayedTrumpfCount(), 9);
    EXPECT_EQ(t.spiel().playerHasTrumpf, (std::array<bool, 4>{false, false, false, false}));
    EXPECT_EQ(t.spiel().playedCards.size(), 12u);
    EXPECT_EQ(t.spiel().PlayedCardNames().front(), "a06");
    EXPECT_EQ(t.spiel().GetColorCounter('b'), 3);
    EXPECT_EQ(t.spiel().spielPoints, 14 + 10 + 20 + 3 + 4 + 11);
}

TEST(Knowledge, HandQueries) {
    Table t;
    t.Mode("a");
    t.Give(0, {"b50", "b06"});
    t.Give(1, {"b40", "a20"});
    EXPECT_TRUE(t.spiel().IsHighestColorCard("b50"));
    EXPECT_FALSE(t.spiel().IsHighestColorCard("b40"));
    EXPECT_TRUE(t.spiel().IsHighestColorCard("c06"));  // nobody holds a higher "c"
    EXPECT_FALSE(t.spiel().IsCardGone("b40"));
    // No hand holds c40, which is enough to be gone even though it was never played.
    EXPECT_TRUE(t.spiel().IsCardGone("c40"));
    // With a seat the counter counts cards in that hand; without one it counts played cards.
    EXPECT_EQ(t.spiel().GetColorCounter('b', 0), 2);
    EXPECT_EQ(t.spiel().GetColorCounter('a', 1), 1);
}

TEST(Knowledge, TeamTricksCountOnlyCompleteTricks) {
    Table t;
    t.Mode("a");
    // Seat 2 is ahead with b50 for team 1, but two cards make no finished trick.
    t.Trick(1, {"b06", "b50"});
    EXPECT_FALSE(t.spiel().HasTeamStiche(1));
    t.spiel().stiche.back().AddCard(t.card("b07"));
    t.spiel().stiche.back().AddCard(t.card("b08"));
    t.spiel().stiche.back().ShowWinnerCard(t.spiel().stiche.back().GetWinnerPlayer());
    EXPECT_TRUE(t.spiel().HasTeamStiche(1));
    EXPECT_FALSE(t.spiel().HasTeamStiche(2));
    EXPECT_FALSE(t.spiel().HasTeamStiche(3));
}

TEST(Knowledge, ResetKeepsTrumpAndPoints) {
    Table t;
    t.Mode("c");
    t.spiel().trumpfFactor = 2;
    t.Trick(0, {"a06", "b07", "c08", "d10"});
    t.spiel().InitNewStich();
    // These counts must be above zero first, or the zeros after the reset would prove nothing.
    ASSERT_EQ(t.spiel().GetPlayedTrumpfCount(), 1);
    ASSERT_EQ(t.spiel().GetColorCounter('b'), 1);
    const int points = t.spiel().spielPoints;
    t.spiel().ResetAIData();
    EXPECT_TRUE(t.spiel().stiche.empty());
    EXPECT_TRUE(t.spiel().playedCards.empty());
    EXPECT_EQ(t.spiel().GetPlayedTrumpfCount(), 0) << "the played-card mask starts again too";
    EXPECT_EQ(t.spiel().GetColorCounter('b'), 0) << "and the colour counts";
    EXPECT_TRUE(t.spiel().weiterZiehen);
    EXPECT_EQ(t.spiel().playerHasNichtAngegeben[1], "");
    EXPECT_EQ(t.spiel().trumpfColor.Text(), "c");
    EXPECT_EQ(t.spiel().trumpfFactor, 2);
    EXPECT_EQ(t.spiel().spielPoints, points);
}

TEST(Spiel, TrumpText) {
    Localisation texts;
    texts.SetTables("de", {{"0_color_a", "Schaufel"}}, {{"0_color_a", "Spades"}, {"1_color_a", "Acorns"}});
    Table t;
    t.Mode("a");
    // The first argument becomes the prefix of the text key, here 0_color_a.
    EXPECT_EQ(t.spiel().GetTrumpfColorAsText(0, texts), "Schaufel");
    EXPECT_EQ(t.spiel().GetTrumpfColorAsText(1, texts), "Acorns");  // English fallback
}

}  // namespace
}  // namespace varnok

namespace varnok {
namespace {

// The stronger-card masks are the force comparison itself, under every mode, with and without
// the Slalom estimate, early and late in the round.
TEST(Ranking, StrongerCardsAgreeWithTheForces) {
    for (const char* mode : {"a", "d", "o", "u", "os", "us"}) {
        // The Slalom estimate is in force at one trick and has ended at eight, so both sides of
        // that limit are covered.
        for (int tricks : {1, 8}) {
            test::Table t;
            t.Mode(mode);
            for (int k = 0; k < tricks; ++k) t.spiel().AddStich();
            for (bool slalom : {false, true}) {
                for (CardId id = 0; id < CARD_COUNT; ++id) {
                    // Built the slow way from all cards of the same colour. The strict comparison
                    // leaves out the card itself and cards of equal force.
                    CardMask expected = 0;
                    for (CardId other = 0; other < CARD_COUNT; ++other)
                        if (ColorOf(other) == ColorOf(id) &&
                            t.spiel().GetCardForce(other, slalom) > t.spiel().GetCardForce(id, slalom))
                            expected |= Bit(other);
                    ASSERT_EQ(t.spiel().GetStrongerCards(id, slalom), expected)
                        << mode << " " << CardName(id) << " tricks " << tricks << " slalom " << slalom;
                }
            }
        }
    }
}

}  // namespace
}  // namespace varnok
