// When card pictures are drawn again at another size.
#include <gtest/gtest.h>

#include "render/SceneRenderer.h"

namespace varnok {
namespace {

// Feeds CardScalePolicy a drawn scale, a wanted scale and a clock in milliseconds, and checks the
// scale it answers. Quantise gives the steps; Next decides when to leave the drawn scale and
// remembers the running wait between calls, so the calls within a test depend on their order and
// times.
TEST(CardScalePolicyTest, QuantiseRoundsUpToEighthOctaves) {
    EXPECT_FLOAT_EQ(CardScalePolicy::Quantise(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(CardScalePolicy::Quantise(2.0f), 2.0f);
    // Eight steps make a doubling, each about 1.09 times the last: 1.01 goes up to 1.0905, and 1.3
    // to 1.414, within the 1.1 bound below.
    EXPECT_FLOAT_EQ(CardScalePolicy::Quantise(1.01f), std::exp2(1.0f / 8));
    EXPECT_GE(CardScalePolicy::Quantise(1.3f), 1.3f);
    EXPECT_LT(CardScalePolicy::Quantise(1.3f), 1.3f * 1.1f);
    EXPECT_GE(CardScalePolicy::Quantise(0.0f), CardScalePolicy::MIN_SCALE);
    EXPECT_LT(CardScalePolicy::Quantise(0.0f), CardScalePolicy::MIN_SCALE * 1.1f);
    EXPECT_FLOAT_EQ(CardScalePolicy::Quantise(100.0f), CardScalePolicy::MAX_SCALE);
}

TEST(CardScalePolicyTest, GrowsAfterAQuarterSecondOfDemand) {
    CardScalePolicy policy;
    EXPECT_FLOAT_EQ(policy.Next(1.0f, 2.0f, 1000), 1.0f);
    EXPECT_FLOAT_EQ(policy.Next(1.0f, 2.0f, 1200), 1.0f);
    EXPECT_FLOAT_EQ(policy.Next(1.0f, 2.0f, 1250), 2.0f);
}

TEST(CardScalePolicyTest, SmallChangesAndGapsInDemandChangeNothing) {
    CardScalePolicy policy;
    EXPECT_FLOAT_EQ(policy.Next(1.0f, 1.05f, 0), 1.0f);
    EXPECT_FLOAT_EQ(policy.Next(1.0f, 1.05f, 5000), 1.0f);
    EXPECT_FLOAT_EQ(policy.Next(1.0f, 0.8f, 6000), 1.0f);
    EXPECT_FLOAT_EQ(policy.Next(1.0f, 0.8f, 9000), 1.0f);
    // A punch that is over before the wait ends leaves the pictures alone.
    EXPECT_FLOAT_EQ(policy.Next(1.0f, 1.5f, 10000), 1.0f);
    EXPECT_FLOAT_EQ(policy.Next(1.0f, 1.0f, 10100), 1.0f);
    // The call at 10100 ended the first wait. Counted from 10000, this one would be 300 ms in and
    // would already grow.
    EXPECT_FLOAT_EQ(policy.Next(1.0f, 1.5f, 10300), 1.0f);
    EXPECT_FLOAT_EQ(policy.Next(1.0f, 1.5f, 10500), 1.0f);
    EXPECT_FLOAT_EQ(policy.Next(1.0f, 1.5f, 10550), CardScalePolicy::Quantise(1.5f));
    EXPECT_FLOAT_EQ(policy.Next(1.0f, 0.0f, 10600), 1.0f);
}

TEST(CardScalePolicyTest, ShrinksOnlyAfterASecond) {
    CardScalePolicy policy;
    EXPECT_FLOAT_EQ(policy.Next(2.0f, 0.5f, 0), 2.0f);
    EXPECT_FLOAT_EQ(policy.Next(2.0f, 0.5f, 900), 2.0f);
    EXPECT_FLOAT_EQ(policy.Next(2.0f, 0.5f, 1000), 0.5f);
    // Turning from shrink to grow restarts the wait.
    EXPECT_FLOAT_EQ(policy.Next(2.0f, 0.5f, 2000), 2.0f);
    // Had the wait from 2000 carried on, its 500 ms would be enough to grow here; it counts from
    // 2500 instead.
    EXPECT_FLOAT_EQ(policy.Next(2.0f, 4.0f, 2500), 2.0f);
    EXPECT_FLOAT_EQ(policy.Next(2.0f, 4.0f, 2700), 2.0f);
    EXPECT_FLOAT_EQ(policy.Next(2.0f, 4.0f, 2750), 4.0f);
}

}  // namespace
}  // namespace varnok
