// The duel: mirrored deals cancel the cards, and a seed repeats a duel exactly.
#include <gtest/gtest.h>

#include "search/DuelMatch.h"

namespace varnok {
namespace {

TEST(DuelMatchTest, ALevelAgainstItselfSharesEvenlyOnMirroredDeals) {
    for (int gameType : {0, GAME_TYPE_COIFFEUR, GAME_TYPE_DIFFERENZLER}) {
        DuelOptions options;
        options.a = options.b = PlayerLevel::NORMAL;
        options.gameType = gameType;
        options.deals = 12;
        options.seed = 40;
        const DuelResult r = PlayDuel(options);
        EXPECT_EQ(r.deals, 12);
        EXPECT_EQ(r.pointsA, r.pointsB) << gameType;
        EXPECT_DOUBLE_EQ(r.pointsShareA, 0.5) << gameType;
        EXPECT_EQ(r.gamesWonA, 0) << gameType;
        EXPECT_GT(r.pointsA, 0) << gameType;
    }
}

TEST(DuelMatchTest, TheSameSeedAndIterationsRepeatTheDuel) {
    DuelOptions options;
    options.a = PlayerLevel::STRONG;
    options.b = PlayerLevel::RANDOM;
    options.deals = 3;
    options.seed = 9;
    options.strong.iterations = 4;
    const DuelResult first = PlayDuel(options);
    const DuelResult again = PlayDuel(options);
    EXPECT_EQ(first.signature, again.signature);
    EXPECT_EQ(first.pointsA, again.pointsA);
    EXPECT_EQ(first.pointsB, again.pointsB);
    // Deals played on several threads give the same duel.
    options.jobs = 3;
    const DuelResult threaded = PlayDuel(options);
    EXPECT_EQ(threaded.signature, first.signature);
    EXPECT_EQ(threaded.pointsA, first.pointsA);
    options.jobs = 1;
    // Another seed deals other cards.
    options.seed = 10;
    EXPECT_NE(PlayDuel(options).signature, first.signature);
    // The interval holds the share, and the strong level beats random play.
    EXPECT_LE(first.ci95Low, first.pointsShareA);
    EXPECT_GE(first.ci95High, first.pointsShareA);
    EXPECT_GT(first.pointsShareA, 0.5);
}

}  // namespace
}  // namespace varnok
