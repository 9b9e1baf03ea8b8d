// The pass arrow in the carpet's corners: clear of the score board, turned to the passing seat,
// punched when animations are on.
#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "table/ScoreBoardController.h"

namespace varnok {
namespace {

Rect WorldRect(const SceneObject& object) {
    const Rect local = object.LocalPictureRect();
    const Vec3 a = object.TransformPoint({local.xMin, local.yMin, 0.0f});
    const Vec3 b = object.TransformPoint({local.xMax, local.yMax, 0.0f});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax;
}

TEST(CarpetArrowTest, EveryCornersArrowLiesOnTheCarpetAndNoneUnderTheScoreBoard) {
    test::HeadlessGame game(3, false, {{"Animation", "1"}});
    CarpetLabels& labels = game.session->Labels();
    const Rect board = WorldRect(game.session->Table().BoardView().Root());
    const TableGeometry& geometry = game.session->Table().Cards().Geometry();
    const Vec3 c = geometry.carpetCenter;
    const Rect carpet{c.x - geometry.carpetWidth / 2, c.y - geometry.carpetHeight / 2, c.x + geometry.carpetWidth / 2,
                      c.y + geometry.carpetHeight / 2};
    // Which half of the carpet each screen position's corner lies in: right/left, top/bottom.
    const int right[4] = {1, 1, 0, 0}, upper[4] = {0, 1, 1, 0};
    for (int r = 0; r < 4; ++r) {
        labels.ShowSchieberArrow(r);
        SceneObject& arrow = labels.Arrow();
        ASSERT_TRUE(arrow.IsActive());
        game.loop.GetTweens().Kill(arrow, true);  // the punch ends where it began
        const Rect at = WorldRect(arrow);
        EXPECT_FALSE(Overlap(at, board)) << "position " << r;
        EXPECT_TRUE(carpet.Contains({at.xMin, at.yMin}) && carpet.Contains({at.xMax, at.yMax})) << "position " << r;
        EXPECT_EQ(at.Center().x > c.x, right[r] == 1) << "position " << r;
        EXPECT_EQ(at.Center().y > c.y, upper[r] == 1) << "position " << r;
        EXPECT_NEAR(std::fmod(arrow.LocalTurn() + 360.0f, 360.0f), 90.0f * r, 0.01f);
    }
    labels.ShowSchieberArrow(1);
    EXPECT_TRUE(game.loop.GetTweens().IsTweening(labels.Arrow()));
    labels.ShowSchieberArrow(-1);
    EXPECT_FALSE(labels.Arrow().IsActive());
}

}  // namespace
}  // namespace varnok
