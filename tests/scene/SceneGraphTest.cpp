// Scene graph: transforms through parents, visibility, lookup, draw order and hit tests.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scene/Scene.h"

namespace varnok {
namespace {

void ExpectNear(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST(SceneGraphTest, TurnsComeOutTheSameEveryTimeAndQuarterTurnsExact) {
    // Far more angles than any memo of recent turns holds, asked twice in a row.
    std::vector<float> angles;
    for (int i = 0; i < 500; ++i) angles.push_back(-1000.0f + 4.37f * static_cast<float>(i));
    std::vector<Affine> first;
    for (float a : angles) first.push_back(Affine::Trs({}, {0, 0, a}, {1, 1, 1}));
    for (std::size_t i = 0; i < angles.size(); ++i) {
        const Affine again = Affine::Trs({}, {0, 0, angles[i]}, {1, 1, 1});
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) ASSERT_EQ(again.m[r][c], first[i].m[r][c]) << angles[i];
        const double rad = static_cast<double>(angles[i]) * 3.14159265358979323846 / 180.0;
        EXPECT_NEAR(again.m[1][0], std::sin(rad), 1e-5) << angles[i];
        EXPECT_NEAR(again.m[0][0], std::cos(rad), 1e-5) << angles[i];
    }
    // Whole quarter turns, also beyond one turn and negative, are exact.
    const struct { float degrees; float s, c; } quarters[] = {
        {0.0f, 0, 1}, {-0.0f, 0, 1}, {90.0f, 1, 0}, {-90.0f, -1, 0}, {180.0f, 0, -1},
        {360.0f, 0, 1}, {810.0f, 1, 0}, {-450.0f, -1, 0}, {-720.0f, 0, 1}};
    for (const auto& q : quarters) {
        const Affine m = Affine::Trs({}, {0, 0, q.degrees}, {1, 1, 1});
        EXPECT_EQ(m.m[1][0], q.s) << q.degrees;
        EXPECT_EQ(m.m[0][0], q.c) << q.degrees;
    }
}

TEST(SceneGraphTest, ParentTurnAndScaleApplyToChild) {
    Scene scene;
    SceneObject& parent = scene.Create("Board");
    parent.SetLocalPosition({2, 1, 5});
    parent.SetLocalTurn(90);
    parent.SetLocalScale(2, 3);
    SceneObject& child = scene.Create("Sign", &parent);
    child.SetLocalPosition({1, 1, -1});
    child.SetLocalTurn(30);

    // Scale first (2, 3), then the quarter turn maps (2, 3) to (-3, 2).
    ExpectNear(child.Position(), {2 - 3, 1 + 2, 4});
    EXPECT_FLOAT_EQ(child.Turn(), 120);
    ExpectNear(child.InverseTransformPoint(child.Position()), {0, 0, 0});

    // Moving the parent moves the child: the cached world matrix is refreshed.
    parent.SetLocalPosition({0, 0, 5});
    ExpectNear(child.Position(), {-3, 2, 4});

    // A world placement goes through the parent's inverse.
    child.SetPosition({7, -4, 1});
    ExpectNear(child.Position(), {7, -4, 1});
    child.SetTurn(-90);
    EXPECT_FLOAT_EQ(child.Turn(), -90);
    EXPECT_FLOAT_EQ(child.LocalTurn(), 180);
}

TEST(SceneGraphTest, TurnAroundYShowsTheBackAndMirrors) {
    Scene scene;
    SceneObject& card = scene.Create("card");
    SceneObject& mark = scene.Create("mark", &card);
    mark.SetLocalPosition({1, 0, 0});
    EXPECT_TRUE(card.IsFrontFacing());
    card.SetLocalRotation({0, 180, 0});
    EXPECT_FALSE(card.IsFrontFacing());
    EXPECT_FALSE(mark.IsFrontFacing());
    ExpectNear(mark.Position(), {-1, 0, 0});
}

TEST(SceneGraphTest, SetParentKeepsWorldPlacementAndRefusesCycles) {
    Scene scene;
    SceneObject& a = scene.Create("a");
    a.SetLocalPosition({3, 0, 0});
    a.SetLocalTurn(90);
    a.SetLocalScale(2, 2);
    SceneObject& b = scene.Create("b");
    b.SetLocalPosition({1, 2, 0});
    b.SetLocalTurn(10);

    ASSERT_TRUE(b.SetParent(&a, true));
    EXPECT_EQ(b.Parent(), &a);
    EXPECT_EQ(scene.RootCount(), 1u);
    ExpectNear(b.Position(), {1, 2, 0});
    EXPECT_NEAR(b.Turn(), 10, 1e-4);
    EXPECT_NEAR(b.LocalScale().x, 0.5f, 1e-6);

    EXPECT_FALSE(a.SetParent(&b));
    EXPECT_FALSE(a.SetParent(&a));
    EXPECT_EQ(a.Parent(), nullptr);

    ASSERT_TRUE(b.SetParent(nullptr));
    EXPECT_EQ(scene.RootCount(), 2u);
}

TEST(SceneGraphTest, VisibilityFollowsTheParents) {
    Scene scene;
    SceneObject& dialog = scene.Create("Dialog");
    SceneObject& panel = scene.Create("Panel", &dialog);
    SceneObject& button = scene.Create("Button", &panel);
    button.SetPicture("buttons", 0);

    EXPECT_TRUE(button.IsActive());
    dialog.SetActive(false);
    EXPECT_TRUE(button.IsActiveSelf());
    EXPECT_FALSE(button.IsActive());
    EXPECT_TRUE(scene.DrawOrder().empty());
    EXPECT_EQ(scene.HitTest({0, 0}), nullptr);

    dialog.SetActive(true);
    ASSERT_EQ(scene.DrawOrder().size(), 1u);
    EXPECT_EQ(scene.HitTest({0, 0}), &button);
    panel.SetActive(false);
    EXPECT_FALSE(button.HitTest({0, 0}));
}

TEST(SceneGraphTest, FindsByPathAndNameAndDestroysSubtrees) {
    Scene scene;
    SceneObject& carpet = scene.Create("Carpet");
    SceneObject& names = scene.Create("Names", &carpet);
    TextElement& name2 = scene.CreateText("Name2", &names, "Bo");
    scene.Create("Other");

    EXPECT_EQ(scene.Find("Carpet/Names/Name2"), &name2);
    EXPECT_EQ(carpet.Find("Names/Name2"), &name2);
    EXPECT_EQ(scene.Find("Carpet/Name2"), nullptr);
    EXPECT_EQ(scene.Find("Nowhere/Names"), nullptr);
    EXPECT_EQ(carpet.FindDescendant("Name2"), &name2);
    EXPECT_EQ(scene.FindAnywhere("Name2"), &name2);
    EXPECT_EQ(name2.AsText(), &name2);
    EXPECT_EQ(carpet.AsText(), nullptr);
    EXPECT_EQ(scene.ObjectCount(), 4u);

    scene.Destroy(names);
    EXPECT_EQ(scene.ObjectCount(), 2u);
    EXPECT_EQ(carpet.ChildCount(), 0u);
    EXPECT_EQ(scene.FindAnywhere("Name2"), nullptr);
    EXPECT_TRUE(scene.DrawOrder().empty());
}

// Overlapping unit pictures at the origin; the expected winner is the one drawn last.
struct Layering {
    const char* what;
    int layerA, orderA, layerB, orderB;
    float zA, zB;
    bool bWins;  // b is created after a
    friend void PrintTo(const Layering& c, std::ostream* out) { *out << c.what; }
};

class HitTopmostTest : public testing::TestWithParam<Layering> {};

TEST_P(HitTopmostTest, PicksTheObjectDrawnLast) {
    const Layering& c = GetParam();
    Scene scene;
    SceneObject& a = scene.Create("a");
    SceneObject& b = scene.Create("b");
    for (auto [o, layer, order, z] :
         {std::tuple{&a, c.layerA, c.orderA, c.zA}, std::tuple{&b, c.layerB, c.orderB, c.zB}}) {
        o->SetPicture("carddesk_0", 0);
        o->SetSortingLayer(layer);
        o->SetSortingOrder(order);
        o->SetLocalPosition({0, 0, z});
    }
    SceneObject* expected = c.bWins ? &b : &a;
    EXPECT_EQ(scene.HitTest({0.1f, 0.1f}), expected) << c.what;
    EXPECT_EQ(scene.DrawOrder().back(), expected) << c.what;
    const auto all = scene.HitTestAll({0.1f, 0.1f});
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all.front(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HitTopmostTest,
    testing::Values(Layering{"higher layer beats higher order", 1, 0, 0, 99, 0, 0, false},
                    Layering{"higher order in one layer", 0, 5, 0, 4, 0, 0, false},
                    Layering{"higher order of the later object", 0, 4, 0, 5, 0, 0, true},
                    Layering{"nearer z on a tie", 0, 3, 0, 3, -1, 0, false},
                    Layering{"later creation on a full tie", 0, 3, 0, 3, 0, 0, true}));

TEST(SceneGraphTest, HitTestRespectsTurnScaleAndPivot) {
    Scene scene;
    SceneObject& card = scene.Create("card");
    card.SetPicture("carddesk_0", 3);
    card.SetPictureSize({1, 3});
    card.SetLocalTurn(90);  // now 3 wide, 1 high
    EXPECT_TRUE(card.HitTest({1.4f, 0.4f}));
    EXPECT_FALSE(card.HitTest({0.0f, 1.2f}));

    SceneObject& parent = scene.Create("hand");
    parent.SetLocalScale(2, 2);
    SceneObject& small = scene.Create("small", &parent);
    small.SetPicture("carddesk_0", 4);
    small.SetPivot({0, 0});  // picture from (0,0) to (1,1) locally, (2,2) in the world
    EXPECT_TRUE(small.HitTest({1.9f, 1.9f}));
    EXPECT_FALSE(small.HitTest({-0.1f, 1.0f}));

    // Turned edge-on, a picture has no area left to touch.
    card.SetLocalRotation({0, 90, 90});
    EXPECT_FALSE(card.HitTest({0, 0}));

    small.SetPointerTarget(false);
    EXPECT_EQ(scene.HitTest({1.9f, 1.9f}), nullptr);
    small.ClearPicture();
    EXPECT_FALSE(small.HitTest({1.9f, 1.9f}));
}

TEST(SceneGraphTest, DrawOrderPutsUiOverWorldAndFollowsChanges) {
    Scene scene;
    SceneObject& dialog = scene.Create("Dialog");
    dialog.SetSpace(SceneSpace::Ui);
    SceneObject& back = scene.Create("Back", &dialog);
    back.SetPicture("dialog", 0);
    SceneObject& card = scene.Create("card");
    card.SetPicture("carddesk_0", 0);
    card.SetSortingLayer(scene.DefineSortingLayer("Cards"));
    SceneObject& carpet = scene.Create("carpet");
    carpet.SetPicture("carpet", 0);
    TextElement& label = scene.CreateText("label", &carpet);  // empty: draws nothing

    EXPECT_EQ(scene.SortingLayerId("Cards"), 1);
    EXPECT_EQ(scene.SortingLayerId("Missing"), -1);
    EXPECT_EQ(back.Space(), SceneSpace::Ui);
    EXPECT_EQ(scene.DrawOrder(), (std::vector<SceneObject*>{&carpet, &card, &back}));
    EXPECT_EQ(scene.HitTest({0, 0}, SceneSpace::Ui), &back);
    EXPECT_EQ(scene.HitTest({0, 0}), &card);

    label.SetText("Bo");
    carpet.SetSortingLayer(2);
    EXPECT_EQ(scene.DrawOrder(), (std::vector<SceneObject*>{&label, &card, &carpet, &back}));
}

TEST(SceneGraphTest, CameraFitsTheDesignAreaIntoAnyWindow) {
    SceneCamera camera;
    camera.SetDesignSize(16, 9);
    camera.SetPixelSize(1600, 900);
    EXPECT_FLOAT_EQ(camera.VisibleWidth(), 16);
    EXPECT_FLOAT_EQ(camera.PixelsPerUnit(), 100);
    camera.SetPixelSize(1000, 1000);  // square: the width decides
    EXPECT_FLOAT_EQ(camera.VisibleWidth(), 16);
    EXPECT_FLOAT_EQ(camera.VisibleHeight(), 16);
    camera.SetPixelSize(2000, 500);  // wide: the height decides
    EXPECT_FLOAT_EQ(camera.VisibleHeight(), 9);
    EXPECT_FLOAT_EQ(camera.VisibleWidth(), 36);
    camera.SetCenter({1, 2});
    const Vec2 w = camera.ScreenToWorld({0, 0});
    EXPECT_NEAR(w.x, 1 - 18, 1e-4);
    EXPECT_NEAR(w.y, 2 - 4.5f, 1e-4);
    const Vec2 back = camera.WorldToScreen(w);
    EXPECT_NEAR(back.x, 0, 1e-3);
    EXPECT_NEAR(back.y, 0, 1e-3);

    UiCanvas canvas;
    canvas.SetReferenceSize(1920, 1080);
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(960, 540), 0.5f);
    canvas.SetMatchWidthOrHeight(1);
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(960, 1080), 1.0f);
    const Vec2 c = canvas.ScreenToCanvas({960, 540}, 960, 1080);
    EXPECT_FLOAT_EQ(c.x, 480);
    EXPECT_FLOAT_EQ(c.y, 0);
}

}  // namespace
}  // namespace varnok
