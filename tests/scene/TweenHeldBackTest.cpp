// Tween values held back between frames: whoever looks sees exactly what every-frame applying gives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "scene/FrameLoop.h"
#include "scene/Scene.h"

namespace varnok {
namespace {

// One loop and scene; `watched` reads every object after every frame, as a window draws.
struct Table {
    explicit Table(bool watched) : watched(watched) {
        for (const char* name : {"a", "b", "c"}) objects.push_back(&scene.Create(name));
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            loop.Advance(FrameLoop::DEFAULT_FRAME_TIME);
            if (watched) Snapshot();
        }
    }
    // Every transform value and the draw order, as text; children are read before their
    // parents, so a child cannot lean on its parent having been brought up to date.
    std::string Snapshot() const {
        std::vector<SceneObject*> all;
        scene.ForEach([&](SceneObject& o) { all.push_back(&o); });
        std::string text;
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            const SceneObject& o = **it;
            const Vec3 p = o.Position(), l = o.LocalPosition(), s = o.LocalScale();
            for (float v : {p.x, p.y, p.z, l.x, l.y, l.z, s.x, s.y, s.z})
                text += std::to_string(v) + ",";
            text += o.Name() + ";";
        }
        for (const SceneObject* o : scene.DrawOrder()) text += o->Name() + " ";
        return text;
    }
    SceneObject& A() { return *objects[0]; }
    SceneObject& B() { return *objects[1]; }
    SceneObject& C() { return *objects[2]; }

    bool watched;
    FrameLoop loop;
    Scene scene;
    std::vector<SceneObject*> objects;
    Tween back;
    std::vector<float> seen;  // what callbacks read
};

// Steps that each change the table between frames; after each, both tables must agree. The
// comparison reads everything, so a step that writes must run frames first.
using TableStep = std::function<void(Table&)>;

void ExpectSameAsWatched(const std::vector<TableStep>& steps) {
    Table watched(true), unwatched(false);
    for (Table* t : {&watched, &unwatched})
        for (SceneObject* o : t->objects) o->SetPicture("p", 0);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i](watched);
        steps[i](unwatched);
        EXPECT_EQ(unwatched.Snapshot(), watched.Snapshot()) << "after step " << i;
        EXPECT_EQ(unwatched.seen, watched.seen) << "after step " << i;
    }
}

TEST(TweenHeldBack, MovesScalesAndPunchesLookTheSameReadLate) {
    ExpectSameAsWatched({
        [](Table& t) {
            t.loop.GetTweens().Move(t.A(), {3, 1, 2}, 0.5f);
            t.loop.GetTweens().ScaleTo(t.B(), {2, 2, 1}, 0.3f, Ease::OutQuad);
            t.loop.GetTweens().PunchScale(t.C(), {0.5f, 0.5f, 0}, 0.4f);
            t.Frames(7);
        },
        // A second move on the same object: the later one wins in every frame.
        [](Table& t) {
            t.loop.GetTweens().MoveLocal(t.A(), {-1, 0, 5}, 0.2f, Ease::Linear);
            t.Frames(4);
        },
        [](Table& t) { t.Frames(30); },
    });
}

TEST(TweenHeldBackMidMove, WritesRewindsAndEasesAreSeenInOrder) {
    ExpectSameAsWatched({
        [](Table& t) {
            t.loop.GetTweens().Move(t.A(), {4, 4, 1}, 1.0f);
            t.loop.GetTweens().Move(t.B(), {-4, 2, 3}, 1.0f).SetEase(Ease::InSine);
            t.Frames(9);
        },
        // A write to the moving object between frames, then the move goes on over it.
        [](Table& t) {
            t.Frames(2);
            t.A().SetLocalPosition({0, -2, 0});
        },
        [](Table& t) { t.Frames(3); },
        [](Table& t) {
            t.loop.GetTweens().Kill(t.B(), false);
            t.Frames(2);
        },
        [](Table& t) {
            t.back = t.loop.GetTweens().Move(t.C(), {1, 1, 1}, 0.6f);
            t.Frames(10);
        },
        // Turned round by a routine, which runs before the tweens of its frame, and looked at.
        [](Table& t) {
            t.loop.Delay(0.05, [&t] {
                t.back.SmoothRewind();
                t.seen.push_back(t.C().Position().x);
            });
            t.Frames(4);
        },
        [](Table& t) {
            t.Frames(3);
            t.back.SetEase(Ease::OutSine);
            t.seen.push_back(t.C().Position().x);
        },
        [](Table& t) { t.Frames(20); },
    });
}

TEST(TweenHeldBackParents, ChildrenAndParentsSeeTheMoveOfEveryFrame) {
    ExpectSameAsWatched({
        [](Table& t) {
            t.loop.GetTweens().Move(t.A(), {5, 0, 0}, 0.8f);
            t.loop.GetTweens().ScaleTo(t.A(), {2, 1, 1}, 0.8f);
            t.Frames(6);
        },
        // A child appears under the moving object and reads its world position.
        [](Table& t) {
            SceneObject& child = t.scene.Create("child", &t.A());
            child.SetPicture("p", 0);
            child.SetLocalPosition({1, 0, 0});
        },
        [](Table& t) { t.Frames(5); },
        // An object moved under a moving parent keeps its place in the world.
        [](Table& t) {
            t.B().SetParent(&t.A(), true);
            t.Frames(5);
            t.B().SetParent(nullptr, true);
            t.Frames(20);
        },
    });
}

TEST(TweenHeldBack, CompletionCallbacksSeeTheOtherObjectsWhereTheyAre) {
    std::vector<std::string> seen[2];
    int run = 0;
    for (bool watched : {true, false}) {
        Table t(watched);
        t.loop.GetTweens().Move(t.A(), {9, 0, 0}, 1.0f);
        t.loop.GetTweens().Move(t.B(), {0, 1, 0}, 0.3f).OnComplete([&, run] {
            seen[run].push_back(std::to_string(t.A().Position().x));
        });
        t.Frames(60);
        ++run;
    }
    ASSERT_EQ(seen[0].size(), 1u);
    EXPECT_EQ(seen[1], seen[0]);
}

}  // namespace
}  // namespace varnok
