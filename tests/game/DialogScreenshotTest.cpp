// Each dialog in each language as drawn in a real window: inside the window, its texts drawn
// where the layout put them, the chosen sign lit. With VARNOK_SHOT_DIR set, the frames are saved.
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
#include "ui/UiLayer.h"
#include "ui/UiLook.h"
#include "dialogs/WeisPanelController.h"
#include "table/CardController.h"

namespace varnok {
namespace {

bool Near(RgbaPixel p, Color c, int tolerance) {
    auto byte = [](float v) { return static_cast<int>(std::lround(v * 255)); };
    return std::abs(p.r - byte(c.r)) <= tolerance && std::abs(p.g - byte(c.g)) <= tolerance &&
           std::abs(p.b - byte(c.b)) <= tolerance;
}

class DialogScreenshotTest : public test::XvfbSuite<testing::TestWithParam<int>> {
protected:
    void SetUp() override {
        if (!XvfbRunning()) GTEST_SKIP() << "Xvfb is not available";
        OpenWindow(test::TestWindowOptions());
    }
    // The window and its renderer with the table's and the widgets' pictures.
    void OpenWindow(const WindowOptions& options) {
        renderer.reset();
        std::string error;
        window = SdlWindow::Open(options, &error);
        ASSERT_TRUE(window) << error;
        renderer = std::make_unique<SceneRenderer>(window->Renderer());
        TablePictures::Install(*renderer);
        UiPictures::Install(*renderer);
        renderer->SetImmediateCardScaling(true);
    }

    RgbaImage Draw(test::HeadlessGame& game, const std::string& name) {
        renderer->Draw(game.GetScene());
        RgbaImage image = window->ReadPixels();
        if (const char* dir = std::getenv("VARNOK_SHOT_DIR"); dir && *dir)
            SavePng(image, std::filesystem::path(dir) / (name + ".png"), nullptr);
        return image;
    }
    // The SDL pixel (top-left origin) of a canvas point.
    Vec2 Pixel(test::HeadlessGame& game, Vec2 canvas) const {
        const int w = window->PixelWidth(), h = window->PixelHeight();
        const Vec2 screen = game.GetScene().Canvas().CanvasToScreen(canvas, w, h);
        return {screen.x, static_cast<float>(h) - screen.y};
    }
    RgbaPixel At(const RgbaImage& image, Vec2 pixel) const {
        return image.At(static_cast<int>(std::floor(pixel.x)), static_cast<int>(std::floor(pixel.y)));
    }

    // The panel's gold edge is drawn on all four sides, and every label shows light pixels
    // inside the rectangle its text was measured to take.
    void ExpectDrawn(test::HeadlessGame& game, const DialogPanel& panel, const RgbaImage& image,
                     const std::string& what) {
        const Vec2 centre = panel.Popup().Object().Position().XY();
        const Vec2 half{panel.Popup().Size().x / 2 + UiLook::EDGE_WIDTH / 2, panel.Popup().Size().y / 2 + UiLook::EDGE_WIDTH / 2};
        const Vec2 sides[] = {{centre.x - half.x, centre.y}, {centre.x + half.x, centre.y}, {centre.x, centre.y - half.y}, {centre.x, centre.y + half.y}};
        // Within two pixels: at small windows the edge is two pixels wide and may fall between.
        auto edgeNear = [&](Vec2 pixel) {
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int x = static_cast<int>(std::floor(pixel.x)) + dx, y = static_cast<int>(std::floor(pixel.y)) + dy;
                    if (x >= 0 && y >= 0 && x < image.width && y < image.height &&
                        Near(image.At(x, y), UiLook::PANEL_EDGE, 40))
                        return true;
                }
            return false;
        };
        for (const Vec2& side : sides)
            EXPECT_TRUE(edgeNear(Pixel(game, side))) << what << " edge at " << side.x << "," << side.y;
        for (const DialogLabel& label : panel.Labels()) {
            const TextElement& text = *label.text;
            if (!text.IsActive() || text.Text().empty()) continue;
            const Rect local = text.LocalTextRect();
            const Vec3 a = text.TransformPoint({local.xMin, local.yMin, 0});
            const Vec3 b = text.TransformPoint({local.xMax, local.yMax, 0});
            const Vec2 p = Pixel(game, a.XY()), q = Pixel(game, b.XY());
            int light = 0;
            for (int y = static_cast<int>(std::min(p.y, q.y)); y < static_cast<int>(std::max(p.y, q.y)); ++y)
                for (int x = static_cast<int>(p.x); x < static_cast<int>(q.x); ++x) {
                    const RgbaPixel px = image.At(x, y);
                    // Small glyphs are antialiased to greys that stay well above the panel's.
                    if (px.r + px.g + px.b > 3 * 110) ++light;
                }
            EXPECT_GT(light, 0) << what << ": \"" << text.Text() << "\" is not drawn where it was laid out";
        }
    }

    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<SceneRenderer> renderer;
};

TEST_P(DialogScreenshotTest, EveryDialogIsDrawnInsideTheWindowWithItsTexts) {
    const int language = GetParam();
    const char* scenes[] = {"SchieberScene", "CoiffeurScene", "DifferenzlerScene"};
    for (const char* scene : scenes) {
        GameSessionOptions options;
        options.seed = 23;
        options.sceneName = scene;
        options.dialogs = true;
        test::HeadlessGame game(options, {{"TargetPoints", 300}, {"TargetGames", 2}}, language);
        game.session->SetPixelSize(window->PixelWidth(), window->PixelHeight());
        int drawn = 0;
        test::PlayThrough(game, [&](const DialogPanel& panel, const char* what) {
            const std::string name = std::string(scene) + "-" + game.texts.Code() + "-" + what;
            ExpectDrawn(game, panel, Draw(game, name), name);
            ++drawn;
        });
        EXPECT_GE(drawn, 3) << scene;
    }
}

// The prompt to touch the table is read once: the end dialog says it or has buttons, and the
// state line below, which says it too, lies hidden under the dialog.
TEST_P(DialogScreenshotTest, EveryEndDialogCoversTheStateLine) {
    for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{800, 450}, std::pair{450, 800}}) {
    OpenWindow(test::TestWindowOptions(width, height, true));
    if (HasFatalFailure()) return;
    for (const char* scene : {"SchieberScene", "CoiffeurScene", "DifferenzlerScene"}) {
        SCOPED_TRACE(std::string(scene) + " " + std::to_string(width) + "x" + std::to_string(height));
        GameSessionOptions options;
        options.seed = 23;
        options.sceneName = scene;
        options.dialogs = true;
        test::HeadlessGame game(options, {{"TargetPoints", 300}, {"TargetGames", 2}}, GetParam());
        game.session->SetPixelSize(window->PixelWidth(), window->PixelHeight());
        bool checked = false;
        test::PlayThrough(game, [&](const DialogPanel& panel, const char* what) {
            if (std::string(what) != "end dialog") return;
            // Let the state line take what it says once the game is over.
            game.Frames(50);
            Draw(game, std::string("end-") + scene + "-" + std::to_string(width) + "x" + std::to_string(height) + "-" + game.texts.Code());
            const TextElement& line = game.session->Labels().StateText();
            ASSERT_TRUE(line.IsActive() && !line.Text().empty());
            const SceneRenderer::Quad q = SceneRenderer::ScreenQuad(game.GetScene(), line, line.LocalTextRect());
            const Vec2 centre = panel.Popup().Object().Position().XY();
            const Vec2 half = panel.Popup().Size() * 0.5f;
            const Vec2 a = Pixel(game, centre - half), b = Pixel(game, centre + half);
            const Vec2 low{std::min(a.x, b.x), std::min(a.y, b.y)}, high{std::max(a.x, b.x), std::max(a.y, b.y)};
            for (const Vec2& corner : q.corner) {
                EXPECT_GT(corner.x, low.x) << "\"" << line.Text() << "\"";
                EXPECT_LT(corner.x, high.x) << "\"" << line.Text() << "\"";
                EXPECT_GT(corner.y, low.y) << "\"" << line.Text() << "\"";
                EXPECT_LT(corner.y, high.y) << "\"" << line.Text() << "\"";
            }
            checked = true;
        });
        EXPECT_TRUE(checked) << "the game never reached its end dialog";
    }
    }
}

TEST_P(DialogScreenshotTest, AtTheSmallestWindowAndUprightEveryDialogIsDrawnInsideWithItsTexts) {
    const int language = GetParam();
    for (const auto& [width, height] : {std::pair{800, 450}, std::pair{450, 800}}) {
        OpenWindow(test::TestWindowOptions(width, height, true));
        if (HasFatalFailure()) return;
        for (const char* scene : {"SchieberScene", "DifferenzlerScene"}) {
            GameSessionOptions options;
            options.seed = 29;
            options.sceneName = scene;
            options.dialogs = true;
            test::HeadlessGame game(options, {{"TargetPoints", 300}, {"TargetGames", 4}}, language);
            game.session->SetPixelSize(window->PixelWidth(), window->PixelHeight());
            int drawn = 0;
            test::PlayThrough(game, [&](const DialogPanel& panel, const char* what) {
                const std::string name = std::string(scene) + "-" + std::to_string(width) + "x" + std::to_string(height) +
                                         "-" + game.texts.Code() + "-" + what;
                ExpectDrawn(game, panel, Draw(game, name), name);
                ++drawn;
            });
            EXPECT_GE(drawn, 3) << scene;
        }
    }
}

TEST_P(DialogScreenshotTest, TheChosenSignIsLitWhileTheDialogCloses) {
    GameSessionOptions options;
    options.seed = 3;
    options.dialogs = true;
    test::HeadlessGame game(options, {}, GetParam());
    game.session->SetPixelSize(window->PixelWidth(), window->PixelHeight());
    TrumpfDialogController& dialog = game.session->Dialogs()->Trumpf();
    ASSERT_TRUE(game.loop.AdvanceUntil(
        [&] {
            if (game.Client().CurrentState() == State::PlayingHumanCard && !game.PressableCards().empty())
                game.DragCard(game.PressableCards().front(), 80.0f);
            if (game.Client().CurrentState() == State::WaitingForTouch) game.Client().ScreenTouched();
            return dialog.Popup().IsSettledOpen() && dialog.Sign(1).IsShown();
        },
        600.0));
    UiButton& sign = dialog.Sign(1);
    // A point of the sign's face beside its picture and text.
    const Vec2 face = sign.Object().TransformPoint({sign.Size().x * 0.4f, sign.Size().y * 0.3f, 0}).XY();
    const RgbaImage before = Draw(game, std::string("chosen-before-") + game.texts.Code());
    EXPECT_TRUE(Near(At(before, Pixel(game, face)), UiLook::BUTTON, 12));
    sign.Click();
    game.loop.Advance(GameWindow::VIRTUAL_FRAME_SECONDS);
    ASSERT_TRUE(dialog.Popup().IsClosing());
    const Vec2 closing = sign.Object().TransformPoint({sign.Size().x * 0.4f, sign.Size().y * 0.3f, 0}).XY();
    const RgbaImage after = Draw(game, std::string("chosen-after-") + game.texts.Code());
    EXPECT_TRUE(Near(At(after, Pixel(game, closing)), UiLook::BUTTON_CHOSEN, 12));
    game.loop.Advance(UiLook::POPUP_SECONDS);
    EXPECT_FALSE(dialog.IsShowing());
}

TEST_P(DialogScreenshotTest, AMeldIsNamedAndLiesClearOfTheTrickAndThePrompt) {
    GameSessionOptions options;
    options.seed = 7;
    options.dialogs = true;
    test::HeadlessGame game(options, {}, GetParam());
    game.session->SetPixelSize(window->PixelWidth(), window->PixelHeight());
    TableDialogs& dialogs = *game.session->Dialogs();
    WeisPanelController& weis = dialogs.Weis();
    std::string expected;
    std::vector<CardId> meldCards;
    game.session->Table().onMessage = [&](int number, const std::string& payload) {
        if (number != 13) return;
        meldCards.clear();
        std::size_t from = 0;
        for (int item = 0; from <= payload.size(); ++item) {
            const std::size_t comma = std::min(payload.find(',', from), payload.size());
            if (item >= 5)
                if (auto id = ParseCardName(payload.substr(from, 3))) meldCards.push_back(*id);
            from = comma + 1;
        }
        // seat, points, quantity, best card, type, cards...
        std::vector<int> f;
        std::size_t at = 0;
        for (int i = 0; i < 5; ++i) {
            const std::size_t comma = payload.find(',', at);
            f.push_back(i == 3 ? 0 : std::stoi(payload.substr(at, comma - at)));
            at = comma + 1;
        }
        expected = weis.HeaderText(f[0], f[2], f[1], f[4]);
    };
    ASSERT_TRUE(game.loop.AdvanceUntil(
        [&] {
            TrumpfDialogController& trumpf = dialogs.Trumpf();
            if (trumpf.Popup().IsSettledOpen()) {
                for (int i = TrumpfDialogController::PASS_POSITION; i >= 0; --i)
                    if (trumpf.Sign(i).IsShown()) trumpf.Sign(i).Click();
            } else if (game.Client().CurrentState() == State::PlayingHumanCard && !game.PressableCards().empty()) {
                game.DragCard(game.PressableCards().front(), 80.0f);
            } else if (game.Client().CurrentState() == State::WaitingForTouch && !weis.IsShown()) {
                game.Client().ScreenTouched();
            }
            if (!weis.IsShown()) return false;
            for (int id = 0; id < CARD_COUNT; ++id)
                if (game.session->Table().TableCard(static_cast<CardId>(id)).isMoving) return false;
            return true;
        },
        900.0));
    EXPECT_EQ(weis.Header().Text(), expected);
    EXPECT_NE(expected.find(game.texts.Get("weisDialogHeader0").substr(4, 3)), std::string::npos);
    EXPECT_LE(weis.Header().GetWidth(), weis.HeaderRoom());
    const RgbaImage image = Draw(game, std::string("meld-") + game.texts.Code());
    // The meld's cards and the trick's cards do not overlap, nor do the meld's and the prompt.
    const Spiel* spiel = game.session->Table().Board().CurrentSpiel();
    auto box = [&](const SceneObject& object) {
        const SceneRenderer::Quad q = SceneRenderer::ScreenQuad(game.GetScene(), object, object.LocalPictureRect());
        Rect r{1e9f, 1e9f, -1e9f, -1e9f};
        for (const Vec2& c : q.corner) r = {std::min(r.xMin, c.x), std::min(r.yMin, c.y), std::max(r.xMax, c.x), std::max(r.yMax, c.y)};
        return r;
    };
    auto overlap = [](const Rect& a, const Rect& b) {
        return a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax;
    };
    std::vector<Rect> meld, trick;
    // A meld card already played leaves the trick for the panel while the meld is shown.
    for (const Card* card : spiel->CurrentStich()->cards)
        if (std::find(meldCards.begin(), meldCards.end(), card->id) == meldCards.end())
            trick.push_back(box(game.session->Table().TableCard(card->id).Object()));
    for (CardId id : meldCards) meld.push_back(box(game.session->Table().TableCard(id).Object()));
    ASSERT_FALSE(meld.empty());
    const TextElement& prompt = game.session->Labels().StateText();
    const Rect local = prompt.LocalTextRect();
    const SceneRenderer::Quad pq = SceneRenderer::ScreenQuad(game.GetScene(), prompt, local);
    const Rect promptBox{pq.corner[0].x, pq.corner[0].y, pq.corner[2].x, pq.corner[2].y};
    for (const Rect& m : meld) {
        for (const Rect& t : trick) EXPECT_FALSE(overlap(m, t)) << m.xMin << "," << m.yMin << "," << m.xMax << "," << m.yMax << " / " << t.xMin << "," << t.yMin << "," << t.xMax << "," << t.yMax;
        EXPECT_FALSE(overlap(m, promptBox));
        EXPECT_GE(m.xMin, 0.0f);
        EXPECT_LE(m.xMax, static_cast<float>(image.width));
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogScreenshotTest, testing::Values(1, 2, 3),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 1 ? "German" : info.param == 2 ? "English" : "French");
                         });

}  // namespace
}  // namespace varnok
