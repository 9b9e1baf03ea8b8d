// Frame loop: fixed-step accumulation, exact routine timing, cancellation, callbacks, speed.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "scene/FrameLoop.h"

namespace varnok {
namespace {

TEST(FrameLoopTest, FixedStepsAccumulateAcrossUnevenFrames) {
    FrameLoop loop;
    std::vector<double> fixedTimes;
    std::vector<float> deltas;
    Subscription fixed = loop.OnFixedStep([&](float dt) {
        EXPECT_TRUE(loop.InFixedStep());
        fixedTimes.push_back(loop.Now());
        deltas.push_back(dt);
    });
    loop.SetFrameTime(0.03);
    loop.Advance(0.3);  // ten frames of 0.03
    EXPECT_EQ(loop.FrameCount(), 10u);
    ASSERT_EQ(fixedTimes.size(), 15u);
    for (std::size_t i = 0; i < fixedTimes.size(); ++i) {
        EXPECT_DOUBLE_EQ(fixedTimes[i], 0.02 * static_cast<double>(i + 1));
        EXPECT_FLOAT_EQ(deltas[i], 0.02f);
    }
    EXPECT_DOUBLE_EQ(loop.Now(), 0.3);

    // A jump is one frame that still runs every fixed step it covers.
    loop.Jump(1.0);
    EXPECT_EQ(loop.FrameCount(), 11u);
    EXPECT_EQ(loop.FixedStepCount(), 65u);
    EXPECT_DOUBLE_EQ(fixedTimes.back(), 1.3);
}

TEST(FrameLoopTest, DelayFiresInTheFirstFrameAtItsTime) {
    struct Case {
        double frame;
        double expectedAt;
    };
    for (Case c : {Case{0.02, 3.5}, Case{0.03, 3.51}, Case{1.0 / 60.0, 3.5}}) {
        FrameLoop loop;
        loop.SetFrameTime(c.frame);
        double firedAt = -1;
        int fired = 0;
        Routine r = loop.Delay(3.5, [&] {
            ++fired;
            firedAt = loop.Now();
        });
        EXPECT_TRUE(r.IsPending());
        loop.AdvanceUntil([&] { return fired > 0; }, 10.0);
        EXPECT_EQ(fired, 1);
        EXPECT_NEAR(firedAt, c.expectedAt, 1e-6) << "frame " << c.frame;
        EXPECT_FALSE(r.IsPending());
        loop.Advance(5.0);
        EXPECT_EQ(fired, 1);
    }
}

TEST(FrameLoopTest, RoutinesRunInDueOrderAndWorkAddedInAFrameWaits) {
    FrameLoop loop;
    std::vector<int> order;
    loop.Delay(0.05, [&] { order.push_back(2); });
    loop.Delay(0.01, [&] { order.push_back(1); });
    loop.Delay(0.05, [&] { order.push_back(3); });  // same time: creation order
    loop.Jump(0.1);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    // A zero delay started by a routine runs in the next frame, not this one.
    order.clear();
    loop.Delay(0, [&] {
        order.push_back(loop.FrameCount());
        loop.Delay(0, [&] { order.push_back(loop.FrameCount()); });
    });
    const int frame = static_cast<int>(loop.FrameCount());
    loop.Advance(0.1);
    EXPECT_EQ(order, (std::vector<int>{frame + 1, frame + 2}));

    // The same for one started by a frame callback, before the routines of its frame run.
    order.clear();
    int startedIn = -1;
    Subscription once;
    once = loop.OnFrame([&](float) {
        startedIn = static_cast<int>(loop.FrameCount());
        loop.Delay(0, [&] { order.push_back(loop.FrameCount()); });
        once.Reset();
    });
    loop.Advance(0.1);
    EXPECT_EQ(order, (std::vector<int>{startedIn + 1}));
}

TEST(FrameLoopTest, CancelledRoutinesNeverRun) {
    FrameLoop loop;
    int ran = 0;
    Routine later = loop.Delay(1.0, [&] { ++ran; });
    Routine victim = loop.Delay(0.5, [&] { ++ran; });
    // An earlier routine of the same frame cancels a later one.
    loop.Delay(0.4, [&] { victim.Cancel(); });
    later.Cancel();
    EXPECT_FALSE(later.IsPending());
    loop.Jump(2.0);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(loop.PendingRoutines(), 0u);
    later.Cancel();  // twice is harmless

    loop.Delay(1.0, [&] { ++ran; });
    loop.CancelAllRoutines();
    loop.Advance(2.0);
    EXPECT_EQ(ran, 0);
}

TEST(FrameLoopTest, RepeatKeepsItsBeatUntilCancelled) {
    FrameLoop loop;
    loop.SetFrameTime(0.03);  // frames do not line up with the beat
    std::vector<double> beats;
    Routine tick;
    tick = loop.Repeat(1.0, [&] {
        beats.push_back(loop.Now());
        if (beats.size() == 3) tick.Cancel();
    });
    loop.Advance(10.0);
    ASSERT_EQ(beats.size(), 3u);
    EXPECT_NEAR(beats[0], 1.02, 1e-6);
    EXPECT_NEAR(beats[1], 2.01, 1e-6);
    EXPECT_NEAR(beats[2], 3.0, 1e-6);
    EXPECT_FALSE(tick.IsPending());
}

TEST(FrameLoopTest, SubscriptionsEndWithTheirHandle) {
    FrameLoop loop;
    int a = 0, b = 0;
    Subscription first = loop.OnFrame([&](float) { ++a; });
    Subscription second;
    second = loop.OnFrame([&](float) {
        ++b;
        second.Reset();  // unsubscribing from inside the callback
    });
    loop.Advance(0.1);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 1);
    EXPECT_FALSE(second.Active());
    {
        Subscription moved = std::move(first);
        EXPECT_TRUE(moved.Active());
        EXPECT_FALSE(first.Active());
    }
    loop.Advance(0.1);
    EXPECT_EQ(a, 5);
}

TEST(FrameLoopTest, ReusedCallbackEntriesKeepOrderAndReleaseWhatTheyHeld) {
    FrameLoop loop;
    std::vector<int> order;
    auto held = std::make_shared<int>(0);
    Subscription a = loop.OnFixedStep([&order, held](float) { order.push_back(1); });
    Subscription b = loop.OnFixedStep([&](float) { order.push_back(2); });
    loop.Jump(0.02);
    a.Reset();  // its entry waits for reuse, but what it captured must go now
    EXPECT_EQ(held.use_count(), 1);
    a = loop.OnFixedStep([&](float) { order.push_back(3); });  // re-registered: runs last
    loop.Jump(0.02);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 2, 3}));

    // A capture whose destruction drops another subscription, both removed during a pass.
    struct DropOnDeath {
        Subscription* other = nullptr;
        ~DropOnDeath() {
            if (other) other->Reset();
        }
    };
    int cRuns = 0;
    Subscription c = loop.OnFixedStep([&](float) { ++cRuns; });
    auto dropper = std::make_shared<DropOnDeath>();
    dropper->other = &c;
    Subscription d;
    d = loop.OnFixedStep([&d, dropper](float) { d.Reset(); });
    dropper.reset();
    loop.Jump(0.02);  // d removes itself; its capture then drops c
    EXPECT_EQ(cRuns, 1);
    EXPECT_FALSE(c.Active());
    EXPECT_FALSE(d.Active());
    loop.Jump(0.02);
    EXPECT_EQ(cRuns, 1);
    EXPECT_EQ(order.size(), 8u);  // b and a still run, in order
    EXPECT_EQ(order[6], 2);
    EXPECT_EQ(order[7], 3);
}

TEST(FrameLoopTest, HandlesOutliveTheLoopHarmlessly) {
    Subscription sub;
    Routine routine;
    {
        FrameLoop loop;
        sub = loop.OnFrame([](float) {});
        routine = loop.Delay(1, [] {});
    }
    EXPECT_FALSE(sub.Active());
    EXPECT_FALSE(routine.IsPending());
    routine.Cancel();
    sub.Reset();
}

TEST(FrameLoopTest, RealStepsFollowTheTimeScaleAndTheStepCap) {
    FrameLoop loop;
    float seen = 0;
    Subscription s = loop.OnFrame([&](float dt) { seen = dt; });
    loop.SetTimeScale(2.0);
    loop.Step(0.05);
    EXPECT_DOUBLE_EQ(loop.Now(), 0.1);
    EXPECT_FLOAT_EQ(seen, 0.1f);
    loop.Step(10.0);  // a hung window does not replay seconds of work
    EXPECT_DOUBLE_EQ(loop.Now(), 0.35);
    loop.SetTimeScale(0);
    loop.Step(1.0);
    EXPECT_DOUBLE_EQ(loop.Now(), 0.35);
    loop.Step(-1.0);
    EXPECT_DOUBLE_EQ(loop.Now(), 0.35);
    // The virtual clock is game time already.
    loop.Advance(1.0);
    EXPECT_DOUBLE_EQ(loop.Now(), 1.35);

    Durations d;
    d.speedFactor = 2;
    EXPECT_FLOAT_EQ(d.Animation(0.4f), 0.2f);
}

}  // namespace
}  // namespace varnok
