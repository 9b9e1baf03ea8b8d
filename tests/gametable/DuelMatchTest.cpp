// The duel: mirrored deals cancel the cards, and a seed repeats a duel exactly.
#include <gtest/gtest.h>

#include "gametable/DuelMatch.h"
#include "search/StrongPlayer.h"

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

// Whole Coiffeur games: a level against itself still shares evenly, and the rule-based players
// beat random play, whose choices often fill rows badly and whose passes give rounds away.
TEST(DuelMatchTest, WholeCoiffeurGamesAreMirroredToo) {
    DuelOptions options;
    options.a = options.b = PlayerLevel::NORMAL;
    options.gameType = GAME_TYPE_COIFFEUR;
    options.coiffeurGames = true;
    options.deals = 6;
    options.seed = 3;
    const DuelResult even = PlayDuel(options);
    EXPECT_EQ(even.pointsA, even.pointsB);
    // A game's points are those of sixteen rounds weighted by their rows, far above one round's.
    options.coiffeurGames = false;
    const DuelResult rounds = PlayDuel(options);
    EXPECT_GT(even.pointsA, 8 * rounds.pointsA);
    options.coiffeurGames = true;
    options.b = PlayerLevel::RANDOM;
    const DuelResult againstRandom = PlayDuel(options);
    EXPECT_GT(againstRandom.pointsShareA, 0.6);
    EXPECT_EQ(againstRandom.gamesWonA, 6);
}

// A time budget sizes the search: more time never means fewer deals, a small budget leaves the
// trump to the rule-based choice, and settings the budget does not size are kept.
TEST(DuelMatchTest, ABudgetPerMoveSizesTheSearch) {
    StrongOptions base;
    base.partnerWeight = 3;
    base.seed = 77;
    int lastCards = 0, lastTrumpf = 0;
    for (double ms : {1.0, 5.0, 12.0, 20.0, 200.0, 5000.0}) {
        const StrongOptions o = OptionsForBudget(ms, base);
        EXPECT_GE(o.iterations, lastCards) << ms;
        EXPECT_GE(o.trumpfIterations, lastTrumpf) << ms;
        EXPECT_GE(o.iterations, 1);
        EXPECT_LE(o.trumpfIterations, 200);
        EXPECT_EQ(o.searchTrumpf, o.trumpfIterations >= 50) << ms;
        EXPECT_EQ(o.partnerWeight, 3);
        EXPECT_EQ(o.seed, 77u);
        lastCards = o.iterations;
        lastTrumpf = o.trumpfIterations;
    }
    EXPECT_FALSE(OptionsForBudget(5).searchTrumpf);
    EXPECT_TRUE(OptionsForBudget(200).searchTrumpf);
    EXPECT_GT(OptionsForBudget(200).iterations, OptionsForBudget(20).iterations);
    // A level told to keep the rule-based trump keeps it at any budget.
    base.searchTrumpf = false;
    EXPECT_FALSE(OptionsForBudget(200, base).searchTrumpf);
}

}  // namespace
}  // namespace varnok
