// The Swiss deck at the table, in a real window: the trump dialog's and the Coiffeur board's
// suit signs are the deck's own. With VARNOK_SHOT_DIR set, the frames are saved.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../render/XvfbDisplay.h"
#include "DialogDriver.h"
#include "GameTestSupport.h"
#include "app/game/TablePictures.h"
#include "render/ImageFiles.h"
#include "render/SceneRenderer.h"
#include "render/UiPictures.h"
#include "table/ScoreBoardController.h"

namespace varnok {
namespace {

// Pixels near a screen point by the ink of the Swiss suits.
struct Ink {
    int red = 0, green = 0, black = 0, gold = 0;
};
Ink InkAround(const RgbaImage& image, Vec2 pixel, int radius) {
    Ink ink;
    for (int y = static_cast<int>(pixel.y) - radius; y <= static_cast<int>(pixel.y) + radius; ++y)
        for (int x = static_cast<int>(pixel.x) - radius; x <= static_cast<int>(pixel.x) + radius; ++x) {
            if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
            const RgbaPixel p = image.At(x, y);
            if (p.r > 170 && p.g < 80 && p.b < 80) ++ink.red;
            if (p.g > 90 && p.r < 110 && p.b < 80 && p.g > p.r) ++ink.green;
            if (p.r < 50 && p.g < 50 && p.b < 50) ++ink.black;
            if (p.r > 200 && p.g > 160 && p.b < 90) ++ink.gold;
        }
    return ink;
}

// Rosen red, Schilten black, Eicheln green, Schellen gold, each more than the other signs show.
void ExpectSuitSigns(const Ink (&ink)[4], const std::string& where) {
    EXPECT_GT(ink[0].red, 4) << where << ": no rose";
    EXPECT_GT(ink[1].black, 4) << where << ": no shield";
    EXPECT_GT(ink[2].green, 4) << where << ": no acorn";
    EXPECT_GT(ink[3].gold, ink[0].gold) << where << ": no bell";
    EXPECT_GT(ink[0].red, ink[2].red) << where;
    EXPECT_GT(ink[2].green, ink[0].green) << where;
}

class SwissDeckScreenshotTest : public test::XvfbSuite<testing::TestWithParam<std::pair<int, int>>> {
protected:
    void SetUp() override {
        if (!XvfbRunning()) GTEST_SKIP() << "Xvfb is not available";
        std::string error;
        window = SdlWindow::Open(test::TestWindowOptions(GetParam().first, GetParam().second, true), &error);
        ASSERT_TRUE(window) << error;
        renderer = std::make_unique<SceneRenderer>(window->Renderer());
        TablePictures::Install(*renderer);
        UiPictures::Install(*renderer);
        renderer->SetImmediateCardScaling(true);
    }
    std::string Size() const { return std::to_string(GetParam().first) + "x" + std::to_string(GetParam().second); }
    RgbaImage Draw(test::HeadlessGame& game, const std::string& name) {
        renderer->Draw(game.GetScene());
        RgbaImage image = window->ReadPixels();
        if (const char* dir = std::getenv("VARNOK_SHOT_DIR"); dir && *dir)
            SavePng(image, std::filesystem::path(dir) / ("swiss-" + name + "-" + Size() + ".png"), nullptr);
        return image;
    }
    Vec2 Pixel(test::HeadlessGame& game, Vec2 canvas) const {
        const int w = window->PixelWidth(), h = window->PixelHeight();
        const Vec2 screen = game.GetScene().Canvas().CanvasToScreen(canvas, w, h);
        return {screen.x, static_cast<float>(h) - screen.y};
    }
    Vec2 WorldPixel(test::HeadlessGame& game, Vec2 world) const {
        const Vec2 screen = game.GetScene().Camera().WorldToScreen(world);
        return {screen.x, static_cast<float>(window->PixelHeight()) - screen.y};
    }
    int Radius() const { return std::max(4, GetParam().second / 90); }

    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<SceneRenderer> renderer;
};

// Plays to the own trump choice and a few tricks on, in the Schieber and the Coiffeur.
TEST_P(SwissDeckScreenshotTest, TheTrumpSignsAreTheDecksSuits) {
    for (const char* scene : {"SchieberScene", "CoiffeurScene"}) {
        SCOPED_TRACE(scene);
        const std::string name = scene == std::string("SchieberScene") ? "schieber" : "coiffeur";
        GameSessionOptions options;
        options.seed = 11;
        options.sceneName = scene;
        options.dialogs = true;
        test::HeadlessGame game(options, {{"CardType", 1}});
        game.session->SetPixelSize(window->PixelWidth(), window->PixelHeight());
        TrumpfDialogController& dialog = game.session->Dialogs()->Trumpf();
        ASSERT_TRUE(game.loop.AdvanceUntil(
            [&] {
                if (game.Client().CurrentState() == State::PlayingHumanCard && !game.PressableCards().empty())
                    game.DragCard(game.PressableCards().front(), 80.0f);
                if (game.Client().CurrentState() == State::WaitingForTouch) game.Client().ScreenTouched();
                return dialog.Popup().IsSettledOpen() && dialog.Sign(0).IsShown() && dialog.Sign(2).IsShown();
            },
            900.0));
        const RgbaImage shot = Draw(game, name + "-trump");
        Ink ink[4];
        for (int colour = 0; colour < 4; ++colour)
            ink[colour] = InkAround(shot, Pixel(game, dialog.Sign(colour).PictureObject().Position().XY()), Radius());
        ExpectSuitSigns(ink, "trump dialog");

        dialog.Sign(0).Click();
        // Two tricks of our own, then the third one as the others play to it.
        int played = 0;
        game.loop.AdvanceUntil(
            [&] {
                if (game.Client().CurrentState() == State::WaitingForTouch) game.Client().ScreenTouched();
                if (game.Client().CurrentState() == State::PlayingHumanCard && !game.PressableCards().empty()) {
                    if (played == 2) return true;
                    game.DragCard(game.PressableCards().front(), 80.0f);
                    ++played;
                }
                return false;
            },
            300.0);
        ASSERT_EQ(played, 2);
        game.Frames(30);
        const RgbaImage table = Draw(game, name + "-table");
        if (name == "coiffeur") {
            // The board's rows carry the same signs.
            ScoreBoardController& board = game.session->Table().BoardView();
            Ink rows[4];
            for (int colour = 0; colour < 4; ++colour) {
                SceneObject* sign = board.GetTrumpfSign(std::string(1, static_cast<char>('a' + colour)));
                ASSERT_TRUE(sign != nullptr && sign->IsActive()) << colour;
                rows[colour] = InkAround(table, WorldPixel(game, sign->Position().XY()), Radius() / 2 + 2);
            }
            ExpectSuitSigns(rows, "Coiffeur board");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, SwissDeckScreenshotTest,
                         testing::Values(std::pair{1280, 720}, std::pair{800, 450}),
                         [](const auto& info) { return std::to_string(info.param.first) + "x" + std::to_string(info.param.second); });

}  // namespace
}  // namespace varnok
