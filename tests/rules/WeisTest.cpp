// Melds: values, fours, sequences, the best team, Stoecke and what leaves the melds.
#include <gtest/gtest.h>

#include "RulesFixture.h"

namespace varnok {
namespace {
using test::Table;

// Gives hands to the seats, sets the trump and compares the melds that remain as text. Determine
// does the set-up, and SetTrumpf inside it finds the melds, so options and hands must be in place
// before that call. A text lists seat, points, number of cards, first card, kind and then the
// cards; the kind is 0 for a sequence, 1 for a four and 2 for Stoecke. Melds of the losing team
// are missing from the list, except Stoecke.
std::vector<std::string> WeisTexts(Spiel& spiel) {
    std::vector<std::string> texts;
    for (const Weis& w : *spiel.weise) texts.push_back(w.ToString());
    return texts;
}

// The defaults describe a plain round: a is trump, seat 0 chose it, nobody passed and both meld
// options are on. A test changes just what it is about.
struct Melds {
    std::string trumpf = "a";
    int trumpfPlayer = 0;
    int schiebePlayer = -1;
    bool four678 = true;
    bool big = true;
    std::array<std::vector<std::string>, 4> hands;
};

std::vector<std::string> Determine(Table& t, const Melds& m) {
    t.spiel().four678Weis = m.four678;
    t.spiel().bigWeis = m.big;
    t.spiel().schiebePlayer = m.schiebePlayer;
    for (int s = 0; s < 4; ++s) t.Give(s, m.hands[s]);
    const std::vector<int> factors;
    t.spiel().SetTrumpf(t.table.Players(), m.trumpf, m.trumpfPlayer, 0, 0, factors);
    return WeisTexts(t.spiel());
}

TEST(Weis, SequenceOfFour) {
    Table t;
    Melds m;
    // Four cards in a row are worth 50. The c50 is of another colour and stays out of the meld.
    m.hands[2] = {"b07", "b08", "b09", "b10", "c50"};
    EXPECT_EQ(Determine(t, m), (std::vector<std::string>{"2,50,4,b07,0,b07,b08,b09,b10"}));
    EXPECT_EQ(t.spiel().weisCounter, 1);
}

TEST(Weis, NoSequenceAcrossColours) {
    Table t;
    Melds m;
    // Read as one row, the ace of a is followed by the six of b, so a search that ignores the
    // colour would find four in a row.
    m.hands[0] = {"a40", "a50", "b06", "b07"};
    EXPECT_TRUE(Determine(t, m).empty());
    EXPECT_EQ(t.spiel().weisCounter, 0);
}

TEST(Weis, SequenceValues) {
    Table t;
    // Indexed by sequence length; the loop starts at 3, so the first three entries are not read.
    // Without bigWeis five or more cards stay at 100: seven give 200 with it and 100 without.
    const int big[] = {0, 0, 0, 20, 50, 100, 150, 200, 250, 300};
    for (int q = 3; q <= 9; ++q) {
        t.spiel().bigWeis = true;
        EXPECT_EQ(t.spiel().GetWeisValue(Weis::TYPE_NORMAL, q, "a06"), big[q]);
        t.spiel().bigWeis = false;
        EXPECT_EQ(t.spiel().GetWeisValue(Weis::TYPE_NORMAL, q, "a06"), q >= 5 ? 100 : big[q]);
    }
    EXPECT_EQ(t.spiel().GetWeisValue(Weis::TYPE_4GLEICHE, 4, "a20"), 200);
    EXPECT_EQ(t.spiel().GetWeisValue(Weis::TYPE_4GLEICHE, 4, "a09"), 150);
    EXPECT_EQ(t.spiel().GetWeisValue(Weis::TYPE_4GLEICHE, 4, "a40"), 100);
}

// A hand can hold two fours; both count, and the jacks are never lost to a higher rank text.
TEST(Weis, TwoFoursBothCount) {
    Table t;
    Melds m;
    m.hands[1] = {"a20", "b20", "c20", "d20", "a50", "b50", "c50", "d50", "c06"};
    m.trumpfPlayer = 1;
    auto texts = Determine(t, m);
    // The first two melds share a seat and differ in rank only. The jacks with 200 come before the
    // aces with 100, and c06 belongs to neither.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "1,200,4,a20,1,a20,b20,c20,d20");
    EXPECT_EQ(texts[1], "1,100,4,a50,1,a50,b50,c50,d50");
    // The single answer the trump choice asks for is the most valuable four.
    EXPECT_EQ(t.spiel().Search4CardWeis(1, t.seat(1).cardStack).value, 200);
}

struct FourCase {
    const char* rank;
    const char* trumpf;
    bool counts;
};

TEST(Weis, FoursWithoutFour678) {
    // With the option off, sevens and eights drop out here, sixes drop out under Obenabe and aces
    // under Undenufe. Under a trump colour both sixes and aces count.
    const FourCase cases[] = {{"07", "b", false}, {"08", "o", false}, {"06", "b", true},
                              {"06", "u", true},  {"06", "o", false}, {"50", "b", true},
                              {"50", "o", true},  {"50", "u", false}, {"09", "u", true}};
    for (const auto& c : cases) {
        Table t;
        Melds m;
        m.four678 = false;
        m.trumpf = c.trumpf;
        for (char col : {'a', 'b', 'c', 'd'}) m.hands[3].push_back(std::string(1, col) + c.rank);
        EXPECT_EQ(Determine(t, m).size(), c.counts ? 1u : 0u) << c.rank << " " << c.trumpf;
    }
    Table t;
    Melds m;
    m.hands[0] = {"a07", "b07", "c07", "d07"};
    EXPECT_EQ(Determine(t, m).size(), 1u);  // with the option on, sevens count
}

TEST(Weis, HigherRankWinsAndUndenufeReverses) {
    for (const char* trumpf : {"o", "u"}) {
        Table t;
        Melds m;
        m.trumpf = trumpf;
        m.hands[1] = {"c08", "c09", "c10"};
        m.hands[2] = {"d06", "d07", "d08"};
        auto texts = Determine(t, m);
        ASSERT_EQ(texts.size(), 1u) << trumpf;
        // The first character is the seat. Both sequences have three cards, so rank decides: c10
        // is the highest card under o, d06 the lowest under u.
        EXPECT_EQ(texts[0][0], std::string(trumpf) == "o" ? '1' : '2');
    }
}

TEST(Weis, EqualSequencesTrumpWinsElseFirstMet) {
    {
        Table t;
        Melds m;
        m.trumpf = "d";
        m.hands[1] = {"c08", "c09", "c10"};
        m.hands[2] = {"d08", "d09", "d10"};
        auto texts = Determine(t, m);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0][0], '2');
    }
    // Neither in trump: the one met first from the start seat stays best.
    for (int trumpfPlayer : {0, 2}) {
        Table t;
        Melds m;
        m.trumpf = "a";
        m.trumpfPlayer = trumpfPlayer;
        m.hands[1] = {"c08", "c09", "c10"};
        m.hands[2] = {"d08", "d09", "d10"};
        auto texts = Determine(t, m);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0][0], trumpfPlayer == 0 ? '1' : '2');
    }
}

TEST(Weis, StoeckeStayAndLoseToSequenceOfThree) {
    Table t;
    Melds m;
    m.trumpf = "b";
    m.hands[0] = {"b30", "b40"};
    m.hands[1] = {"a06", "a07", "a08"};
    auto texts = Determine(t, m);
    // Queen and king of trump keep their 20 points although seat 1 of the other team has the best
    // meld, and weisCounter counts both.
    EXPECT_EQ(texts, (std::vector<std::string>{"0,20,2,b30,2,b30,b40", "1,20,3,a06,0,a06,a07,a08"}));
    EXPECT_EQ(t.spiel().stoeckePlayer, 0);
    EXPECT_EQ(t.spiel().weisCounter, 2);
}

TEST(Weis, OpponentsFourDroppedForSequenceOfFive) {
    Table t;
    Melds m;
    m.hands[0] = {"a40", "b40", "c40", "d40"};
    m.hands[1] = {"b06", "b07", "b08", "b09", "b10"};
    m.hands[3] = {"c06", "c07", "c08"};
    auto texts = Determine(t, m);
    // Four kings and five in a row are both worth 100, and the sequence wins. Seat 3 is seat 1's
    // partner, so its smaller sequence counts as well.
    EXPECT_EQ(texts, (std::vector<std::string>{"1,100,5,b06,0,b06,b07,b08,b09,b10", "3,20,3,c06,0,c06,c07,c08"}));
}

TEST(Weis, NotDeterminedAgainAfterFirstTrick) {
    Table t;
    Melds m;
    m.hands[0] = {"a06", "a07", "a08"};
    Determine(t, m);
    t.spiel().InitNewStich();
    // This run of four would be worth 50 and beat the 20 of seat 0, so a second search would show
    // in the result.
    t.Give(1, {"b06", "b07", "b08", "b09"});
    const std::vector<int> factors;
    t.spiel().SetTrumpf(t.table.Players(), "a", 0, 0, 0, factors);
    EXPECT_EQ(WeisTexts(t.spiel()), (std::vector<std::string>{"0,20,3,a06,0,a06,a07,a08"}));
}

TEST(Weis, StoeckeCounterAndShownKnowledge) {
    Table t;
    Melds m;
    m.trumpf = "c";
    m.hands[2] = {"c30", "c40", "c09", "c10", "c20"};
    Determine(t, m);
    EXPECT_TRUE(t.spiel().GetAIWeise().empty());  // not shown before the first trick ends
    t.spiel().InitNewStich();
    t.spiel().AddStich();
    EXPECT_TRUE(t.spiel().IsWeisCard("c10"));
    EXPECT_TRUE(t.spiel().IsWeisCard("c10", 2));
    EXPECT_FALSE(t.spiel().IsWeisCard("c10", 1));
    // The sequence c09..c40 holds c09, c10, c30, c40 as unplayed trumps plus the jack.
    EXPECT_EQ(t.spiel().GetWeisTrumpfCount(2, true), 5);
    EXPECT_EQ(t.spiel().GetWeisTrumpfCount(2, false), 4);
    t.spiel().RemoveWeisCard("c30");
    EXPECT_EQ(t.spiel().stoeckCounter, 1);
    t.spiel().RemoveWeisCard("c40");
    EXPECT_EQ(t.spiel().stoeckCounter, 2);
    // The two cards removed above leave c09, c10 and the jack.
    EXPECT_EQ(t.spiel().GetWeisTrumpfCount(2, true), 3);
}

}  // namespace
}  // namespace varnok
