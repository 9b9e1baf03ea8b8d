// The upright table as drawn in a real window at the moments a person looks at it: the own
// turn with a full hand, a trick, a meld, the trump dialog and a round's result. Outside the
// upright table's area only the background shows, and the score board is drawn above the
// carpet. With VARNOK_SHOT_DIR set, the frames are saved.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>
#include <string>

#include "../render/XvfbDisplay.h"
#include "DialogDriver.h"
#include "GameTestSupport.h"
#include "app/game/TablePictures.h"
#include "dialogs/WeisPanelController.h"
#include "render/ImageFiles.h"
#include "render/SceneRenderer.h"
#include "render/UiPictures.h"
#include "rules/Spiel.h"
#include "table/CardController.h"
#include "table/ScoreBoardController.h"

namespace varnok {
namespace {

bool Near(RgbaPixel p, Color c, int tolerance) {
    auto byte = [](float v) { return static_cast<int>(std::lround(v * 255)); };
    return std::abs(p.r - byte(c.r)) <= tolerance && std::abs(p.g - byte(c.g)) <= tolerance &&
           std::abs(p.b - byte(c.b)) <= tolerance;
}

class UprightScreenshotTest : public test::XvfbSuite<testing::TestWithParam<std::pair<int, int>>> {};

TEST_P(UprightScreenshotTest, TheMomentsAPersonSeesAreDrawnInsideTheUprightTable) {
    if (!XvfbRunning()) GTEST_SKIP() << "Xvfb is not available";
    const auto [width, height] = GetParam();
    std::string error;
    auto window = SdlWindow::Open(test::TestWindowOptions(width, height, true), &error);
    ASSERT_TRUE(window) << error;
    SceneRenderer renderer(window->Renderer());
    TablePictures::Install(renderer);
    UiPictures::Install(renderer);
    renderer.SetImmediateCardScaling(true);
    GameSessionOptions options;
    options.seed = 7;
    options.dialogs = true;
    test::HeadlessGame game(options, {});
    game.session->SetPixelSize(window->PixelWidth(), window->PixelHeight());
    ASSERT_TRUE(game.session->Upright());
    const SceneCamera& camera = game.GetScene().Camera();
    const Rect area = game.session->TableArea();
    // The area and the board on screen (SDL pixels, top-left origin).
    auto pixels = [&](const Rect& world) {
        const Vec2 a = camera.WorldToScreen({world.xMin, world.yMin}), b = camera.WorldToScreen({world.xMax, world.yMax});
        return Rect{a.x, height - b.y, b.x, height - a.y};
    };
    const Rect areaPixels = pixels(area);
    const SceneObject& board = game.session->Table().BoardView().Root();
    const Rect boardLocal = board.LocalPictureRect();
    const Vec3 b0 = board.TransformPoint({boardLocal.xMin, boardLocal.yMin, 0}),
               b1 = board.TransformPoint({boardLocal.xMax, boardLocal.yMax, 0});
    const Rect boardPixels = pixels({b0.x, b0.y, b1.x, b1.y});
    const TableGeometry& g = game.session->Table().Cards().Geometry();
    EXPECT_GE(b0.y, g.carpetCenter.y + g.carpetHeight / 2) << "the board lies on the carpet";

    std::map<std::string, int> seen;
    auto shoot = [&](const std::string& moment) {
        if (seen[moment]++) return;
        renderer.Draw(game.GetScene());
        const RgbaImage image = window->ReadPixels();
        window->Present();
        const std::string name = "upright-" + std::to_string(width) + "x" + std::to_string(height) + "-" + moment;
        if (const char* dir = std::getenv("VARNOK_SHOT_DIR"); dir && *dir)
            SavePng(image, std::filesystem::path(dir) / (name + ".png"), nullptr);
        // The edge buttons are drawn above everything at the window's corners.
        std::vector<Rect> widgets;
        game.GetScene().ForEach([&](SceneObject& object) {
            if (object.Space() != SceneSpace::Ui || !object.IsActive() || object.AsText()) return;
            const SceneRenderer::Quad q = SceneRenderer::ScreenQuad(game.GetScene(), object, object.LocalPictureRect());
            widgets.push_back({std::min(q.corner[0].x, q.corner[2].x) - 2, std::min(q.corner[0].y, q.corner[2].y) - 2,
                               std::max(q.corner[0].x, q.corner[2].x) + 2, std::max(q.corner[0].y, q.corner[2].y) + 2});
        });
        auto onWidget = [&](int x, int y) {
            for (const Rect& r : widgets)
                if (x >= r.xMin && x <= r.xMax && y >= r.yMin && y <= r.yMax) return true;
            return false;
        };
        int wrong = 0, outside = 0, boardDrawn = 0, boardPixelsSeen = 0;
        // The dialogs are drawn above everything, the masks included: only the table is looked at.
        const bool dialogOpen = game.session->Dialogs()->AnyOpen();
        for (int y = 0; y < image.height; y += 3)
            for (int x = 0; x < image.width; x += 3) {
                const RgbaPixel p = image.At(x, y);
                if (x > boardPixels.xMin + 4 && x < boardPixels.xMax - 4 && y > boardPixels.yMin + 4 &&
                    y < boardPixels.yMax - 4) {
                    ++boardPixelsSeen;
                    if (!Near(p, TablePictures::BACKGROUND, 3)) ++boardDrawn;
                }
                if (dialogOpen || (x >= areaPixels.xMin - 1 && x <= areaPixels.xMax + 1 && y >= areaPixels.yMin - 1 &&
                                   y <= areaPixels.yMax + 1) ||
                    onWidget(x, y))
                    continue;
                ++outside;
                if (!Near(p, TablePictures::BACKGROUND, 3)) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << name << ": something shows outside the table's area (of " << outside << ")";
        EXPECT_GT(boardDrawn, boardPixelsSeen * 9 / 10) << name << ": the score board is not drawn";
    };

    TableDialogs& dialogs = *game.session->Dialogs();
    auto atRest = [&] {
        for (int id = 0; id < CARD_COUNT; ++id)
            if (game.session->Table().Cards().IsMoving(game.session->Table().TableCard(static_cast<CardId>(id))))
                return false;
        return true;
    };
    Subscription look = game.loop.OnFrame([&](float) {
        if (!atRest()) return;
        const Spiel* spiel = game.session->Table().Board().CurrentSpiel();
        const Stich* stich = spiel ? spiel->CurrentStich() : nullptr;
        if (game.Client().CurrentState() == State::PlayingHumanCard && game.Own().cardStack.size() == 9)
            shoot("own-turn-full-hand");
        if (stich && stich->cards.size() == 4) shoot("trick");
        if (dialogs.Weis().IsShown()) shoot("meld");
    });
    test::PlayThrough(game, [&](const DialogPanel& panel, const char* what) {
        if (&panel == &dialogs.Trumpf()) shoot("trump-dialog");
        if (&panel == &dialogs.Spiel()) shoot("round-result");
        if (&panel == &dialogs.End()) shoot("game-result");
    });
    for (const char* moment : {"own-turn-full-hand", "trick", "meld", "trump-dialog", "round-result"})
        EXPECT_GT(seen[moment], 0) << moment << " was never seen";
}

INSTANTIATE_TEST_SUITE_P(Windows, UprightScreenshotTest,
                         testing::Values(std::pair{450, 800}, std::pair{720, 1280}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace varnok
