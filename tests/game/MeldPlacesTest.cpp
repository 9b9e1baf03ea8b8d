// A meld lies in front of the seat that melds, inside the table's area and clear of the trick,
// the score board and the prompt, in every window shape and for every size of meld.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "dialogs/TableDialogs.h"
#include "dialogs/WeisPanelController.h"
#include "render/SceneRenderer.h"
#include "table/CardController.h"
#include "table/ScoreBoardController.h"

namespace varnok {
namespace {

bool Overlap(const Rect& a, const Rect& b) {
    return a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax;
}

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.xMin >= outer.xMin && inner.xMax <= outer.xMax && inner.yMin >= outer.yMin &&
           inner.yMax <= outer.yMax;
}

// The world rectangle a scene object's picture covers, turned as it lies.
Rect WorldBox(const SceneObject& object) {
    const Rect local = object.LocalPictureRect();
    Rect box{1e9f, 1e9f, -1e9f, -1e9f};
    for (const Vec3 corner : {Vec3{local.xMin, local.yMin, 0}, Vec3{local.xMax, local.yMin, 0},
                              Vec3{local.xMin, local.yMax, 0}, Vec3{local.xMax, local.yMax, 0}}) {
        const Vec3 p = object.TransformPoint(corner);
        box = {std::min(box.xMin, p.x), std::min(box.yMin, p.y), std::max(box.xMax, p.x), std::max(box.yMax, p.y)};
    }
    return box;
}

Rect Union(const std::vector<Rect>& boxes) {
    Rect all{1e9f, 1e9f, -1e9f, -1e9f};
    for (const Rect& b : boxes)
        all = {std::min(all.xMin, b.xMin), std::min(all.yMin, b.yMin), std::max(all.xMax, b.xMax),
               std::max(all.yMax, b.yMax)};
    return all;
}

struct Shape {
    int width;
    int height;
};

class MeldPlacesTest : public testing::TestWithParam<Shape> {};

TEST_P(MeldPlacesTest, EachSeatsMeldLiesInFrontOfItInsideTheTable) {
    const Shape shape = GetParam();
    GameSessionOptions options;
    options.seed = 7;
    options.dialogs = true;
    test::HeadlessGame game(options, {});
    game.session->SetPixelSize(shape.width, shape.height);
    // Dealt, the own turn, no card moving.
    ASSERT_TRUE(game.loop.AdvanceUntil(
        [&] {
            return game.Client().CurrentState() == State::PlayingHumanCard &&
                   game.session->Table().HintButton().CardsAtRest();
        },
        60.0));
    TableDialogs& dialogs = *game.session->Dialogs();
    WeisPanelController& weis = dialogs.Weis();
    GameController& client = game.Client();
    const Scene& scene = game.GetScene();
    // The wide table's area, or the upright one's in a window taller than wide.
    const Rect table = game.session->TableArea();
    const Rect visible = scene.Camera().VisibleRect();
    const Rect board = WorldBox(game.session->Table().BoardView().Root());
    const WeisPanelController::Room& room = weis.room;
    // Where each screen position sits: the middle of its edge of the table's area.
    const Vec2 seatAt[4] = {{0.0f, table.yMin}, {table.xMax, 2.0f}, {0.0f, table.yMax}, {table.xMin, 2.0f}};
    EXPECT_EQ(game.session->Upright(), shape.height > shape.width);
    for (int seat = 0; seat < 4; ++seat) {
        const int position = client.GetRelativePlayer(seat);
        for (int n : {3, 4, 5, 9}) {
            // The seat's own cards first, then others' held cards for the longest melds.
            std::vector<Card*> cards;
            for (int from = 0; from < 4; ++from)
                for (Card* card : client.Seat((seat + from) % 4).cardStack)
                    if (static_cast<int>(cards.size()) < n) cards.push_back(card);
            ASSERT_EQ(static_cast<int>(cards.size()), n);
            weis.ShowWeisCards(cards, seat, n, 20, 0);
            game.Frames(100);
            std::vector<Rect> boxes;
            for (Card* card : cards) boxes.push_back(WorldBox(CardController::FromCard(card)->Object()));
            const Rect meld = Union(boxes);
            const std::string what = "seat " + std::to_string(seat) + " at " + std::to_string(position) + ", " +
                                     std::to_string(n) + " cards, " + std::to_string(shape.width) + "x" +
                                     std::to_string(shape.height);
            EXPECT_TRUE(Inside(meld, table)) << what;
            EXPECT_TRUE(Inside(meld, visible)) << what;
            EXPECT_FALSE(Overlap(meld, board)) << what;
            EXPECT_FALSE(Overlap(meld, room.trick)) << what;
            // Nearer its own seat's edge than any other. Upright, the side seats have no room
            // beside the carpet and meld above it, beside the board, named by the header.
            const Vec2 centre = meld.Center();
            auto distance = [&](int p) { return std::hypot(centre.x - seatAt[p].x, centre.y - seatAt[p].y); };
            const bool side = position == 1 || position == 3;
            if (game.session->Upright() && side) {
                EXPECT_GE(meld.yMin, room.carpet.yMax) << what;
            } else {
                for (int other = 0; other < 4; ++other)
                    if (other != position) EXPECT_LT(distance(position), distance(other)) << what << " vs " << other;
            }
            // The header names the seat and stands inside the window, above the fan.
            const TextElement& header = weis.Header();
            EXPECT_NE(header.Text().find(game.session->Table().Board().playerNames[seat]), std::string::npos);
            const SceneRenderer::Quad q = SceneRenderer::ScreenQuad(scene, header, header.LocalTextRect());
            for (const Vec2& corner : q.corner) {
                EXPECT_GE(corner.x, -1.0f) << what;
                EXPECT_LE(corner.x, shape.width + 1.0f) << what;
                EXPECT_GE(corner.y, -1.0f) << what;
                EXPECT_LE(corner.y, shape.height + 1.0f) << what;
            }
            // The quad is in SDL pixels (top-left origin); the camera counts from the bottom.
            const Vec2 middle = (q.corner[0] + q.corner[2]) * 0.5f;
            const Vec2 headerWorld = scene.Camera().ScreenToWorld({middle.x, shape.height - middle.y});
            EXPECT_GT(headerWorld.y, meld.yMax - 0.01f) << what;
            EXPECT_FALSE(Overlap({headerWorld.x - 0.1f, headerWorld.y - 0.1f, headerWorld.x + 0.1f, headerWorld.y + 0.1f},
                                 board))
                << what;
            weis.RemoveWeisCards(cards);
            game.Frames(100);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, MeldPlacesTest, testing::Values(Shape{1280, 720}, Shape{800, 450}, Shape{450, 800},
                                                                 Shape{1600, 720}, Shape{1000, 700}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace varnok
