// Windows of other shapes than the table's: nothing of the hands waiting beyond the edges or of
// the tricks leaving past them shows outside the table's area.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../render/XvfbDisplay.h"
#include "GameTestSupport.h"
#include "app/game/TablePictures.h"
#include "render/SceneRenderer.h"
#include "render/UiPictures.h"

namespace varnok {
namespace {

class WindowShapesTest : public test::XvfbSuite<testing::Test> {};

TEST_F(WindowShapesTest, OutsideTheTablesAreaOnlyTheBackgroundShows) {
    if (!XvfbRunning()) GTEST_SKIP() << "Xvfb is not available";
    const std::pair<int, int> shapes[] = {{1000, 700}, {400, 300}, {720, 1280}};
    const Color background = TablePictures::BACKGROUND;
    auto byte = [](float v) { return static_cast<int>(std::lround(v * 255)); };
    for (const auto& [width, height] : shapes) {
        auto window = SdlWindow::Open(test::TestWindowOptions(width, height, true));
        ASSERT_TRUE(window);
        SceneRenderer renderer(window->Renderer());
        TablePictures::Install(renderer);
        UiPictures::Install(renderer);
        renderer.SetImmediateCardScaling(true);
        GameSessionOptions sessionOptions;
        sessionOptions.seed = 7;
        sessionOptions.watch = true;
        test::HeadlessGame game(sessionOptions, {});
        game.session->SetPixelSize(window->PixelWidth(), window->PixelHeight());
        const SceneCamera& camera = game.GetScene().Camera();
        // The table's area on screen (SDL pixels, top-left origin): the wide one, or the upright
        // one with the score board above the carpet.
        EXPECT_EQ(game.session->Upright(), height > width);
        const Rect area = game.session->TableArea();
        const Vec2 a = camera.WorldToScreen({area.xMin, area.yMin});
        const Vec2 b = camera.WorldToScreen({area.xMax, area.yMax});
        const int h = window->PixelHeight();
        const float left = a.x, right = b.x, top = h - b.y, bottom = h - a.y;
        int outsidePixels = 0, wrong = 0;
        for (int frame = 1; frame <= 900; ++frame) {
            game.loop.Advance(GameWindow::VIRTUAL_FRAME_SECONDS);
            if (frame % 30 != 0) continue;
            renderer.Draw(game.GetScene());
            const RgbaImage image = window->ReadPixels();
            window->Present();
            for (int y = 0; y < image.height; y += 3)
                for (int x = 0; x < image.width; x += 3) {
                    if (x >= left - 1 && x <= right + 1 && y >= top - 1 && y <= bottom + 1) continue;
                    ++outsidePixels;
                    const RgbaPixel p = image.At(x, y);
                    if (std::abs(p.r - byte(background.r)) > 3 || std::abs(p.g - byte(background.g)) > 3 ||
                        std::abs(p.b - byte(background.b)) > 3)
                        ++wrong;
                }
        }
        EXPECT_GT(outsidePixels, 0) << width << "x" << height;
        EXPECT_EQ(wrong, 0) << width << "x" << height << ": something shows outside the table's area";
    }
}

}  // namespace
}  // namespace varnok
