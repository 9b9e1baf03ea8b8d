// The table's cards as the software renderer's fast paths draw them, frame by frame, against the
// plain two-triangle drawing and against the GL renderer: every trick card in its place, whole.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "../render/XvfbDisplay.h"
#include "GameTestSupport.h"
#include "app/game/TablePictures.h"
#include "render/SceneRenderer.h"
#include "table/CardController.h"

namespace varnok {
namespace {

struct Drawer {
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<SceneRenderer> renderer;
    RgbaImage last;
};

std::unique_ptr<Drawer> OpenDrawer(bool software, bool reference) {
    auto drawer = std::make_unique<Drawer>();
    WindowOptions options;
    options.vsync = false;
    options.software = software;
    options.cpuGl = !software;
    options.hidden = true;
    drawer->window = SdlWindow::Open(options);
    if (!drawer->window || (!software && drawer->window->RendererName() == "software")) return nullptr;
    drawer->renderer = std::make_unique<SceneRenderer>(drawer->window->Renderer());
    TablePictures::Install(*drawer->renderer);
    drawer->renderer->SetImmediateCardScaling(true);
    drawer->renderer->SetReferenceDrawing(reference);
    return drawer;
}

// Mean channel difference inside a screen box (SDL pixels).
double Difference(const RgbaImage& a, const RgbaImage& b, const SceneRenderer::Quad& quad) {
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const Vec2& c : quad.corner) {
        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x), y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    }
    const int left = std::max(0, static_cast<int>(x0) + 2), right = std::min(a.width, static_cast<int>(x1) - 2);
    const int top = std::max(0, static_cast<int>(y0) + 2), bottom = std::min(a.height, static_cast<int>(y1) - 2);
    long sum = 0, n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const RgbaPixel p = a.At(x, y), q = b.At(x, y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
            n += 3;
        }
    return n ? static_cast<double>(sum) / n : 0.0;
}

class RendererCardsTest : public test::XvfbSuite<testing::Test> {};

TEST_F(RendererCardsTest, EveryTrickCardIsDrawnWholeByTheFastSoftwarePathAndByGl) {
    if (!XvfbRunning()) GTEST_SKIP() << "Xvfb is not available";
    auto fast = OpenDrawer(true, false);
    auto plain = OpenDrawer(true, true);
    ASSERT_TRUE(fast && plain);
    auto gl = OpenDrawer(false, false);  // absent where no GL exists
    test::HeadlessGame game(7, /*watch=*/true);
    int checkedCards = 0, sideSeatCards = 0;
    for (int frame = 1; frame <= 600; ++frame) {
        game.loop.Advance(GameWindow::VIRTUAL_FRAME_SECONDS);
        for (Drawer* d : {fast.get(), plain.get(), gl.get()}) {
            if (!d) continue;
            d->renderer->Draw(game.GetScene());
            if (frame % 10 == 0) d->last = d->window->ReadPixels();
            d->window->Present();
        }
        if (frame % 10 != 0) continue;
        const Spiel* spiel = game.session->Table().Board().CurrentSpiel();
        if (!spiel || !spiel->CurrentStich()) continue;
        for (const Card* card : spiel->CurrentStich()->cards) {
            const CardController& table = game.session->Table().TableCard(card->id);
            if (table.isMoving) continue;
            const SceneObject& object = table.Object();
            const SceneRenderer::Quad quad = SceneRenderer::ScreenQuad(game.GetScene(), object, object.LocalPictureRect());
            const std::string what = "frame " + std::to_string(frame) + " card " + card->name() + " of seat " +
                                     std::to_string(card->playerNumber);
            EXPECT_LT(Difference(fast->last, plain->last, quad), 6.0) << what << " (software, fast against plain)";
            if (gl) EXPECT_LT(Difference(fast->last, gl->last, quad), 25.0) << what << " (software against GL)";
            ++checkedCards;
            if (game.Client().GetRelativePlayer(card->playerNumber) % 2 == 1) ++sideSeatCards;
        }
    }
    EXPECT_GT(checkedCards, 20);
    EXPECT_GT(sideSeatCards, 5);
}

}  // namespace
}  // namespace varnok
