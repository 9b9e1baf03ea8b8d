// A game finished at a table in the window counts once in the local player's statistics.
#include <gtest/gtest.h>

#include "platform/Localisation.h"
#include "platform/Preferences.h"
#include "scene/FrameLoop.h"
#include "table/TableScene.h"

namespace varnok {
namespace {

TEST(TableStatistics, AFinishedGameCountsOnceAsWonOrLostByTheWinner) {
    for (std::uint64_t seed : {9u, 10u, 11u}) {
        FrameLoop loop;
        Preferences preferences;
        preferences.Set(Keys::AUTO_RESUME, true);
        preferences.Set(Keys::TARGET_TYPE, 1);
        preferences.Set(Keys::TARGET_ROUNDS, 1);
        Localisation texts;
        TableSceneOptions options;
        options.seed = seed;
        options.computerSeat0 = true;
        TableScene table(loop, preferences, texts, options);
        table.Parts().record.enabled = false;
        bool over = false;
        table.Parts().newGameDialog.onShow = [&] { over = true; };
        std::vector<GameOutcome> outcomes;
        ASSERT_NE(table.Game(), nullptr);
        table.Game()->AddOutcomeListener([&](const GameOutcome& o) { outcomes.push_back(o); });
        table.Client().ScreenTouched();
        ASSERT_TRUE(loop.AdvanceUntil([&] { return over; }, 3000.0)) << seed;
        ASSERT_EQ(outcomes.size(), 1u);
        const int winner = table.Parts().endDialog.lastWinner;
        EXPECT_EQ(outcomes.front().winner, winner);
        EXPECT_EQ(preferences.Get(Keys::WON_SCHIEBER_GAMES), winner == 1 ? 1 : 0) << seed;
        EXPECT_EQ(preferences.Get(Keys::LOST_SCHIEBER_GAMES), winner == 1 ? 0 : 1) << seed;
    }
}

}  // namespace
}  // namespace varnok
