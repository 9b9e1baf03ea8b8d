// Card force and points under every mode, and who wins a trick.
#include <gtest/gtest.h>

#include "RulesFixture.h"

namespace varnok {
namespace {
using test::Id;
using test::Table;

struct TrickCase {
    const char* trumpf;
    const char* original;
    int vorhand;
    std::vector<std::string> cards;
    int winnerIndex;
    int points;
};

class TrickWinner : public ::testing::TestWithParam<TrickCase> {};

TEST_P(TrickWinner, WinnerAndPoints) {
    const TrickCase& c = GetParam();
    Table t;
    t.Mode(c.trumpf, c.original);
    Stich& stich = t.Trick(c.vorhand, c.cards);
    EXPECT_EQ(stich.GetWinnerCardIndex(), c.winnerIndex);
    EXPECT_EQ(stich.GetWinnerPlayer(), (c.vorhand + c.winnerIndex) % 4);
    EXPECT_EQ(stich.winnerPlayer, stich.GetWinnerPlayer());
    EXPECT_EQ(stich.points, c.points);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrickWinner,
    ::testing::Values(
        TrickCase{"b", "", 1, {"b07", "a50", "b20", "b09"}, 2, 45},   // jack over nine
        TrickCase{"a", "", 0, {"c50", "c06", "a06", "c40"}, 2, 15},   // the weakest trump wins
        TrickCase{"u", "", 2, {"d10", "d06", "d50", "a06"}, 1, 32},   // Undenufe: low wins
        TrickCase{"o", "", 3, {"a08", "b50", "a09", "c50"}, 2, 30},   // off colour never wins
        TrickCase{"c", "", 0, {"a07", "c06", "c20", "a50"}, 2, 31},   // higher trump over-trumps
        TrickCase{"d", "", 1, {"a10"}, 0, 10},                        // one card wins alone
        TrickCase{"a", "7a", 0, {"a20", "a09", "a50", "a40"}, 0, 49}, // row 7 of a colour
        TrickCase{"u", "7u", 0, {"b06", "b08", "b50", "b10"}, 0, 29}, // row 7 Undenufe points
        TrickCase{"o", "8o", 0, {"b06", "b08", "b50", "b10"}, 2, 29}  // row 8 Obenabe points
        ));

// Every mode's round holds 152 card points (157 with the last trick), Coiffeur rows included.
TEST(CardPoints, EveryModeSumsTo152) {
    for (const char* code : {"a", "b", "c", "d", "o", "u", "os", "us", "7a", "8d", "7o", "7u", "8o", "8u"}) {
        Table t;
        std::string c = code;
        std::string mode = (c[0] == '7' || c[0] == '8') ? c.substr(1) : c;
        t.Mode(mode, c);
        int sum = 0;
        for (int id = 0; id < CARD_COUNT; ++id) sum += t.spiel().GetCardPoint(static_cast<CardId>(id));
        EXPECT_EQ(sum, 152) << code;
    }
}

TEST(CardForce, TableOfForces) {
    Table t;
    t.Mode("a");
    const int trump[] = {51, 52, 53, 99, 55, 100, 75, 85, 95};
    for (int r = 0; r < 9; ++r) {
        EXPECT_EQ(t.spiel().GetCardForce(MakeCard(0, r), false), trump[r]);
        EXPECT_EQ(t.spiel().GetCardForce(MakeCard(1, r), false), RANK_VALUES[r]);
    }
    t.Mode("us");
    for (int r = 0; r < 9; ++r) {
        EXPECT_EQ(t.spiel().GetCardForce(MakeCard(2, r), false), 51 - RANK_VALUES[r]);
        EXPECT_EQ(t.spiel().GetCardForce(MakeCard(2, r), true), std::max(RANK_VALUES[r], 56 - RANK_VALUES[r]));
    }
    // The Slalom estimate stops after the seventh trick.
    for (int i = 0; i < 8; ++i) t.spiel().AddStich();
    EXPECT_EQ(t.spiel().GetCardForce(Id("c06"), true), 45);
}

TEST(Slalom, DirectionFlipsEveryTrickAndPointsStay) {
    Table t;
    t.Mode("os");
    Stich& first = t.Trick(0, {"a06", "a50", "b07", "c08"});
    EXPECT_EQ(first.GetWinnerCardIndex(), 1);
    EXPECT_EQ(first.points, 0 + 11 + 0 + 8);
    Stich& second = t.Trick(1, {"b06", "b50", "c07", "d08"});
    EXPECT_EQ(t.spiel().trumpfColor.Text(), "us");
    EXPECT_EQ(second.GetWinnerCardIndex(), 0);
    EXPECT_EQ(second.points, 0 + 11 + 0 + 8);  // still Obenabe values
    // A finished trick keeps the winner of the direction it was played in.
    EXPECT_EQ(t.spiel().GetLastWinCard(1), "a50");
    t.Trick(1, {"c06", "c50"});
    EXPECT_EQ(t.spiel().trumpfColor.Text(), "os");
    EXPECT_EQ(t.spiel().stiche.back().GetWinnerCardIndex(), 1);
    EXPECT_EQ(t.spiel().originalTrumpfColor.Text(), "os");
}

TEST(Stich, LookingBack) {
    Table t;
    t.Mode("a");
    EXPECT_EQ(t.spiel().GetLastVorhandPlayer(), -1);
    t.Trick(2, {"b06", "b50", "b07", "b08"});
    EXPECT_EQ(t.spiel().GetLastVorhandPlayer(), -1);
    t.Trick(2, {"c06", "c50"});
    EXPECT_EQ(t.spiel().GetLastVorhandPlayer(), 2);
    EXPECT_EQ(t.spiel().GetLastWinCard(1), "b50");
    EXPECT_EQ(t.spiel().GetLastWinCard(0), "c50");
    EXPECT_EQ(t.spiel().GetLastWinCard(2), "");
    EXPECT_EQ(t.spiel().stiche[1].GetPlayerFromCard("c50"), 3);
    EXPECT_EQ(t.spiel().stiche[1].GetPlayerFromCard("d50"), 0);
}

}  // namespace
}  // namespace varnok
