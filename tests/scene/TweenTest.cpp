// Tweens: eased moves, punches, rewinds, completion, cancellation and destroyed targets.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "scene/FrameLoop.h"
#include "scene/Scene.h"

namespace varnok {
namespace {

class TweenTest : public testing::Test {
  protected:
    FrameLoop loop;
    Scene scene;
    Tweens& tweens = loop.GetTweens();
    SceneObject& card = scene.Create("card");
};

TEST(TweenEaseTest, InOutSineEndpointsAndMidpoint) {
    EXPECT_FLOAT_EQ(EaseValue(Ease::InOutSine, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(EaseValue(Ease::InOutSine, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(EaseValue(Ease::InOutSine, 1.0f), 1.0f);
    EXPECT_NEAR(EaseValue(Ease::InOutSine, 0.25f), (1 - std::cos(std::numbers::pi / 4)) / 2, 1e-6);
    EXPECT_FLOAT_EQ(EaseValue(Ease::InOutSine, 2.0f), 1.0f);  // clamped
}

TEST_F(TweenTest, MoveEasesAndLandsExactlyOnTimeWithOneCallback) {
    card.SetPosition({0, 0, 3});
    int completed = 0;
    double completedAt = -1;
    Tween t = tweens.Move(card, {10, -4, 3}, 1.0f).OnComplete([&] {
        ++completed;
        completedAt = loop.Now();
    });
    loop.Advance(0.25);
    EXPECT_NEAR(card.Position().x, 10 * (1 - std::cos(std::numbers::pi / 4)) / 2, 1e-4);
    loop.Advance(0.25);
    EXPECT_NEAR(card.Position().x, 5, 1e-4);
    EXPECT_NEAR(card.Position().y, -2, 1e-4);
    EXPECT_TRUE(t.IsActive());
    EXPECT_TRUE(tweens.IsTweening(card));
    loop.Advance(0.48);
    EXPECT_EQ(completed, 0);
    loop.Advance(0.02);
    EXPECT_EQ(completed, 1);
    EXPECT_DOUBLE_EQ(completedAt, 1.0);
    EXPECT_EQ(card.Position(), (Vec3{10, -4, 3}));
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(tweens.IsTweening(card));
    loop.Advance(1.0);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, WorldMoveOfAChildReachesTheWorldTarget) {
    SceneObject& hand = scene.Create("hand");
    hand.SetLocalPosition({5, 5, 0});
    hand.SetLocalScale(2, 2);
    SceneObject& inHand = scene.Create("inHand", &hand);
    tweens.Move(inHand, {1, 2, 0}, 0.1f);
    tweens.MoveLocal(card, {3, 0, 0}, 0.1f);
    loop.Advance(0.2);
    EXPECT_NEAR(inHand.Position().x, 1, 1e-5);
    EXPECT_NEAR(inHand.Position().y, 2, 1e-5);
    EXPECT_EQ(card.LocalPosition(), (Vec3{3, 0, 0}));
}

TEST_F(TweenTest, ACompletionCanChainTheNextTween) {
    double secondDoneAt = -1;
    tweens.Move(card, {1, 0, 0}, 0.5f).OnComplete([&] {
        tweens.Move(card, {1, 1, 0}, 0.5f).OnComplete([&] { secondDoneAt = loop.Now(); });
    });
    loop.Advance(2.0);
    EXPECT_DOUBLE_EQ(secondDoneAt, 1.0);
    EXPECT_EQ(card.Position(), (Vec3{1, 1, 0}));
}

TEST_F(TweenTest, KillStopsWhereItIsOrCompletes) {
    int completed = 0;
    Tween t = tweens.Move(card, {10, 0, 0}, 1.0f).OnComplete([&] { ++completed; });
    loop.Advance(0.5);
    t.Kill();
    const Vec3 stopped = card.Position();
    loop.Advance(1.0);
    EXPECT_EQ(card.Position(), stopped);
    EXPECT_EQ(completed, 0);
    t.Kill(true);  // already over: nothing happens
    EXPECT_EQ(completed, 0);

    tweens.Move(card, {-2, 0, 0}, 1.0f).OnComplete([&] { ++completed; });
    tweens.ScaleTo(card, {3, 3, 1}, 1.0f);
    EXPECT_EQ(tweens.Kill(card, true), 2);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(card.Position(), (Vec3{-2, 0, 0}));
    EXPECT_EQ(card.LocalScale(), (Vec3{3, 3, 1}));
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, RewindReturnsToTheStartAndReportsIt) {
    int rewound = 0, completed = 0;
    Tween t = tweens.Move(card, {4, 0, 0}, 1.0f).OnRewind([&] { ++rewound; }).OnComplete([&] {
        ++completed;
    });
    loop.Advance(0.3);
    t.Rewind();
    EXPECT_EQ(card.Position(), (Vec3{0, 0, 0}));
    EXPECT_EQ(rewound, 1);

    // A smooth rewind plays back over the time already played.
    double backAt = -1;
    Tween s = tweens.Move(card, {4, 0, 0}, 1.0f).OnRewind([&] { backAt = loop.Now(); });
    const double start = loop.Now();
    loop.Advance(0.4);
    s.SmoothRewind();
    loop.Advance(0.2);
    EXPECT_GT(card.Position().x, 0.0f);
    EXPECT_LT(card.Position().x, 4 * EaseValue(Ease::InOutSine, 0.4f));
    loop.Advance(1.0);
    EXPECT_NEAR(backAt - start, 0.8, 1e-9);
    EXPECT_EQ(card.Position(), (Vec3{0, 0, 0}));
    EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, PunchSwingsAndSettlesOnTheStartScale) {
    card.SetLocalScale(1.5f, 1.5f);
    float highest = 0, lowest = 10;
    Subscription watch = loop.OnFrame([&](float) {
        highest = std::max(highest, card.LocalScale().x);
        lowest = std::min(lowest, card.LocalScale().x);
    });
    bool done = false;
    tweens.PunchScale(card, {0.3f, 0.3f, 0}, 0.5f, 1, 0.0f).OnComplete([&] { done = true; });
    loop.Advance(0.6);
    EXPECT_TRUE(done);
    EXPECT_EQ(card.LocalScale(), (Vec3{1.5f, 1.5f, 1}));
    EXPECT_GT(highest, 1.6f);
    EXPECT_LE(highest, 1.8f);
    EXPECT_GE(lowest, 1.5f);  // elasticity 0 never swings below the start

    highest = 0;
    lowest = 10;
    tweens.PunchScale(card, {0.3f, 0.3f, 0}, 1.0f, 5, 1.0f);
    loop.Advance(1.1);
    EXPECT_LT(lowest, 1.4f);  // full elasticity swings to the other side
    EXPECT_EQ(card.LocalScale(), (Vec3{1.5f, 1.5f, 1}));
}

TEST_F(TweenTest, ADestroyedTargetEndsItsTweenQuietly) {
    SceneObject& doomed = scene.Create("doomed");
    int completed = 0;
    Tween t = tweens.Move(doomed, {9, 9, 0}, 1.0f).OnComplete([&] { ++completed; });
    loop.Advance(0.5);
    scene.Destroy(doomed);
    loop.Advance(1.0);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, ValueTweenAndTweensStartedInAFrameMoveFromTheNext) {
    std::vector<float> seen;
    Subscription starter;
    starter = loop.OnFrame([&](float) {
        tweens.Value(0.04f, [&](float u) { seen.push_back(u); });
        starter.Reset();
    });
    loop.Advance(0.2);
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.0f}));
}

}  // namespace
}  // namespace varnok
