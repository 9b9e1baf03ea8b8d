// The SDL window and the scene renderer under a private X server: pixels of drawn scenes,
// screenshots, and pointer events in world and canvas units.
#include "render/SceneRenderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>

#include "scene/Scene.h"
#include "scene/TextMetrics.h"
#include "render/CardPictures.h"
#include "render/ImageFiles.h"
#include "render/SdlWindow.h"
#include "XvfbDisplay.h"

namespace varnok {
namespace {

constexpr Color CARPET{0.0f, 0.4f, 0.0f, 1.0f};
constexpr int HEART_ACE = 1 * 9 + 8;

bool Near(RgbaPixel p, int r, int g, int b, int tolerance = 6) {
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}
bool IsCarpet(RgbaPixel p) { return Near(p, 0, 102, 0, 3); }
bool IsBlack(RgbaPixel p) { return Near(p, 0, 0, 0, 3); }

class SceneRendererTest : public test::XvfbSuite<testing::Test> {
protected:

    void SetUp() override {
        if (!XvfbRunning()) GTEST_SKIP() << "Xvfb is not available";
        WindowOptions options;
        options.vsync = false;
        options.software = true;
        std::string error;
        window_ = SdlWindow::Open(options, &error);
        ASSERT_TRUE(window_) << error;
        ASSERT_EQ(window_->PixelWidth(), 1280);
        ASSERT_EQ(window_->PixelHeight(), 720);
        SdlWindow::ApplyDesign(scene_);
        renderer_ = std::make_unique<SceneRenderer>(window_->Renderer());
        renderer_->SetImmediateCardScaling(true);
    }
    void TearDown() override {
        renderer_.reset();
        window_.reset();
    }

    RgbaImage Frame() {
        renderer_->Draw(scene_);
        RgbaImage image = window_->ReadPixels();
        window_->Present();
        return image;
    }

    // The design area fills a 1280x720 window: 100 pixels per unit, world (0, 0) at (640, 360)
    // from the top-left, y downwards on screen.
    static int PixelX(float worldX) { return static_cast<int>(std::lround(640 + worldX * 100)); }
    static int PixelY(float worldY) { return static_cast<int>(std::lround(360 - worldY * 100)); }

    SceneObject& Carpet() {
        auto& carpet = scene_.Create("carpet");
        carpet.SetPicture(std::string(SceneRenderer::WHITE_SET), 0);
        carpet.SetPictureSize({10, 6});
        carpet.SetTint(CARPET);
        return carpet;
    }
    SceneObject& Card(const std::string& set, int index, Vec3 at, SceneObject* parent = nullptr) {
        auto& card = scene_.Create(set + "-" + std::to_string(index), parent);
        card.SetPicture(set, index);
        card.SetPictureSize({1.44f, 2.24f});
        card.SetLocalPosition(at);
        card.SetSortingOrder(5);
        return card;
    }

    std::unique_ptr<SdlWindow> window_;
    std::unique_ptr<SceneRenderer> renderer_;
    Scene scene_;
};


TEST_F(SceneRendererTest, CardOnCarpetShowsThePictureWhereItLies) {
    Carpet();
    Card("carddesk_1", HEART_ACE, {2, 0, 0});
    const RgbaImage frame = Frame();
    EXPECT_EQ(renderer_->LastFrame().pictures, 2);
    EXPECT_EQ(renderer_->LastFrame().skipped, 0);
    // Outside the carpet the clear colour, on it the carpet.
    EXPECT_TRUE(IsBlack(frame.At(10, 10)));
    EXPECT_TRUE(IsCarpet(frame.At(PixelX(-3), PixelY(1))));
    EXPECT_TRUE(IsCarpet(frame.At(PixelX(2) - 80, PixelY(0))));
    EXPECT_TRUE(IsCarpet(frame.At(PixelX(2), PixelY(0) + 118)));

    // At 100 pixels per unit the card is drawn one picture pixel per screen pixel: the frame
    // holds the picture itself wherever the picture is opaque.
    CardPictures pictures("carddesk_1");
    const RgbaImage& picture = pictures.Picture(HEART_ACE);
    const int left = PixelX(2) - picture.width / 2, top = PixelY(0) - picture.height / 2;
    long difference = 0, compared = 0, notCarpet = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const RgbaPixel want = picture.At(x, y), got = frame.At(left + x, top + y);
            if (!IsCarpet(got)) ++notCarpet;
            if (want.a != 255) continue;
            difference += std::abs(want.r - got.r) + std::abs(want.g - got.g) + std::abs(want.b - got.b);
            ++compared;
        }
    ASSERT_GT(compared, picture.width * picture.height * 9 / 10);
    EXPECT_LT(static_cast<double>(difference) / compared, 6.0);
    EXPECT_GT(notCarpet, compared * 99 / 100);
}

// An accelerated renderer (GL, here Mesa's on the CPU) must show the same card as the software
// one.
TEST_F(SceneRendererTest, AcceleratedRendererShowsTheSameCard) {
    renderer_.reset();
    window_.reset();
    WindowOptions options;
    options.vsync = false;
    options.cpuGl = true;
    std::string error;
    window_ = SdlWindow::Open(options, &error);
    ASSERT_TRUE(window_) << error;
    renderer_ = std::make_unique<SceneRenderer>(window_->Renderer());
    renderer_->SetImmediateCardScaling(true);
    Carpet();
    Card("carddesk_0", HEART_ACE, {-1, 0.5f, 0});
    const RgbaImage frame = Frame();
    CardPictures pictures("carddesk_0");
    const RgbaImage& picture = pictures.Picture(HEART_ACE);
    const int left = PixelX(-1) - picture.width / 2, top = PixelY(0.5f) - picture.height / 2;
    long difference = 0, compared = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const RgbaPixel want = picture.At(x, y), got = frame.At(left + x, top + y);
            if (want.a != 255) continue;
            difference += std::abs(want.r - got.r) + std::abs(want.g - got.g) + std::abs(want.b - got.b);
            ++compared;
        }
    ASSERT_GT(compared, 0);
    EXPECT_LT(static_cast<double>(difference) / compared, 10.0);
    EXPECT_TRUE(IsCarpet(frame.At(PixelX(-1) + 80, PixelY(0.5f))));
}

TEST_F(SceneRendererTest, ParentChainMovesTurnsAndScales) {
    Carpet();
    // A table group at (-2, 1), turned a quarter and doubled; the card sits one unit along the
    // group's x axis, which now points up: world (-2, 3), twice as big, lying on its side.
    auto& group = scene_.Create("group");
    group.SetLocalPosition({-2, 1, 0});
    group.SetLocalTurn(90);
    group.SetLocalScale(2, 2);
    Card("carddesk_0", 9 + 4, {1, 0, 0}, &group).SetLocalScale(0.5f, 0.5f);
    const RgbaImage frame = Frame();
    // On its side: 2.24 units wide, 1.44 high, centred on (-2, 2)... of the doubled group that
    // is (-2, 1 + 2) = (-2, 3); outside the carpet's top edge at 3 only partly, so look below it.
    const int cx = PixelX(-2), cy = PixelY(3);
    EXPECT_FALSE(IsCarpet(frame.At(cx + 100, cy + 60)));
    EXPECT_FALSE(IsCarpet(frame.At(cx - 100, cy + 60)));
    EXPECT_TRUE(IsCarpet(frame.At(cx, cy + 80)));
    EXPECT_TRUE(IsCarpet(frame.At(cx + 120, cy + 30)));
    // Where the card would be without the group: carpet.
    EXPECT_TRUE(IsCarpet(frame.At(PixelX(1), PixelY(0))));
}

TEST_F(SceneRendererTest, TintMultipliesThePicture) {
    Carpet();
    auto& plain = scene_.Create("plain");
    plain.SetPicture(std::string(SceneRenderer::WHITE_SET), 0);
    plain.SetPictureSize({1, 1});
    plain.SetLocalPosition({-2, 0, 0});
    plain.SetSortingOrder(1);
    auto& marked = scene_.Create("marked");
    marked.SetPicture(std::string(SceneRenderer::WHITE_SET), 0);
    marked.SetPictureSize({1, 1});
    marked.SetLocalPosition({2, 0, 0});
    marked.SetSortingOrder(1);
    marked.SetTint(Color::FromBytes(150, 150, 150));
    auto& bock = scene_.Create("bock");
    bock.SetPicture(std::string(SceneRenderer::WHITE_SET), 0);
    bock.SetPictureSize({1, 1});
    bock.SetLocalPosition({0, 2, 0});
    bock.SetSortingOrder(1);
    bock.SetTint({1.0f, 0.8f, 0.0f, 1.0f});
    auto& ghost = scene_.Create("ghost");
    ghost.SetPicture(std::string(SceneRenderer::WHITE_SET), 0);
    ghost.SetPictureSize({1, 1});
    ghost.SetLocalPosition({0, -2, 0});
    ghost.SetSortingOrder(1);
    ghost.SetTint({1, 1, 1, 0.5f});
    const RgbaImage frame = Frame();
    EXPECT_TRUE(Near(frame.At(PixelX(-2), PixelY(0)), 255, 255, 255, 2));
    EXPECT_TRUE(Near(frame.At(PixelX(2), PixelY(0)), 150, 150, 150, 2));
    EXPECT_TRUE(Near(frame.At(PixelX(0), PixelY(2)), 255, 204, 0, 2));
    // Half transparent white over the carpet.
    EXPECT_TRUE(Near(frame.At(PixelX(0), PixelY(-2)), 128, 178, 128, 3));
}

TEST_F(SceneRendererTest, DrawOrderPutsHigherOrderOnTop) {
    Carpet();
    auto& back = Card("carddesk_0", CardPictures::BACK_INDEX, {0, 0, 0});
    auto& red = scene_.Create("red");
    red.SetPicture(std::string(SceneRenderer::WHITE_SET), 0);
    red.SetPictureSize({0.5f, 0.5f});
    red.SetTint(Colors::RED);
    red.SetSortingOrder(4);  // below the card (order 5)
    EXPECT_FALSE(Near(Frame().At(PixelX(0), PixelY(0)), 255, 0, 0));
    red.SetSortingOrder(6);
    EXPECT_TRUE(Near(Frame().At(PixelX(0), PixelY(0)), 255, 0, 0));
    back.SetActive(false);
    red.SetActive(false);
    EXPECT_TRUE(IsCarpet(Frame().At(PixelX(0), PixelY(0))));
}

// Bright pixels of a white label on black, columns [first, last] of the rows it covers.
struct Span {
    int first = -1, last = -1, top = -1, bottom = -1;
};
Span BrightSpan(const RgbaImage& frame, int x0, int x1, int y0, int y1) {
    Span s;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const RgbaPixel p = frame.At(x, y);
            if (p.r + p.g + p.b < 3 * 100) continue;
            if (s.first < 0 || x < s.first) s.first = x;
            if (x > s.last) s.last = x;
            if (s.top < 0) s.top = y;
            s.bottom = y;
        }
    return s;
}

TEST_F(SceneRendererTest, LabelIsAsWideOnScreenAsItsMeasure) {
    ASSERT_TRUE(TextMetrics::Shared().FontAvailable()) << "DejaVu Sans is needed";
    struct Case {
        TextAlignment alignment;
        float scale;
        int fontSize;
        bool bold;
    };
    const Case cases[] = {{TextAlignment::Left, 1, 32, false},
                          {TextAlignment::Center, 1, 24, true},
                          {TextAlignment::Right, 2, 20, false},
                          {TextAlignment::Left, 0.5f, 40, false}};
    for (const auto& c : cases) {
        scene_.Clear();
        auto& label = scene_.CreateText("label", nullptr, "Hallo Welt, Trumpf!");
        label.SetFontSize(c.fontSize);
        label.SetBold(c.bold);
        label.SetCharacterSize(0.1f);  // one font pixel = 0.01 unit = one screen pixel
        label.SetAlignment(c.alignment);
        label.SetLocalScale(c.scale, c.scale);
        label.SetLocalPosition({0, 0, 0});
        label.SetColor(Colors::WHITE);
        const RgbaImage frame = Frame();
        EXPECT_EQ(renderer_->LastFrame().texts, 1);
        const float width = label.GetWidth() * c.scale * 100;  // screen pixels
        float left = 640;
        if (c.alignment == TextAlignment::Center) left -= width / 2;
        if (c.alignment == TextAlignment::Right) left -= width;
        const Span s = BrightSpan(frame, 0, 1280, 200, 520);
        ASSERT_GE(s.first, 0) << "nothing drawn";
        // Glyph ink sits just inside the advance box: first stroke within a few pixels of the
        // left edge, the "!" within a few of the right, nothing outside.
        const float slack = 2 + 3 * c.scale;
        EXPECT_GE(s.first, left - 1) << c.fontSize;
        EXPECT_LE(s.first, left + slack) << c.fontSize;
        EXPECT_LE(s.last, left + width + 1) << c.fontSize;
        EXPECT_GE(s.last, left + width - slack - 3 * c.scale * c.fontSize / 16) << c.fontSize;
        // Vertically centred on the origin (middle anchor), inside its measured height.
        const float height = label.GetHeight() * c.scale * 100;
        EXPECT_GE(s.top, 360 - height / 2 - 1);
        EXPECT_LE(s.bottom, 360 + height / 2 + 1);
    }
}

TEST_F(SceneRendererTest, MultiLineTextAlignsEachLine) {
    auto& label = scene_.CreateText("label", nullptr, "Obenabe\nUndenufe und mehr");
    label.SetFontSize(30);
    label.SetCharacterSize(0.1f);
    label.SetAlignment(TextAlignment::Right);
    label.SetColor(Colors::WHITE);
    const RgbaImage frame = Frame();
    TextMetrics& metrics = TextMetrics::Shared();
    const int skip = metrics.LineSkip(30);
    const Span first = BrightSpan(frame, 0, 1280, 360 - skip, 360);
    const Span second = BrightSpan(frame, 0, 1280, 360, 360 + skip);
    ASSERT_GE(first.first, 0);
    ASSERT_GE(second.first, 0);
    // Both lines end at the origin; each starts where its own width says.
    EXPECT_NEAR(first.last, 640, 4);
    EXPECT_NEAR(second.last, 640, 4);
    EXPECT_NEAR(first.first, 640 - metrics.LineWidth("Obenabe", 30), 4);
    EXPECT_NEAR(second.first, 640 - metrics.LineWidth("Undenufe und mehr", 30), 4);
}

// A line far wider than the screen (a pasted name, a broken language table) shows where its
// alignment puts it, and each frame draws no more of it than a screen's worth.
TEST_F(SceneRendererTest, HugeLineShowsWhereItLiesAndCostsAScreenPerFrame) {
    ASSERT_TRUE(TextMetrics::Shared().FontAvailable()) << "DejaVu Sans is needed";
    std::string huge = "Hans-Ueli";
    for (int i = 0; i < 20000; ++i) huge += " Hans-Ueli";
    struct Case {
        TextAlignment alignment;
        int first, last;  // where ink is expected on screen (-1: anywhere near that edge)
    };
    const Case cases[] = {{TextAlignment::Left, 640, 1279}, {TextAlignment::Center, 0, 1279},
                          {TextAlignment::Right, 0, 640}};
    for (const auto& c : cases) {
        scene_.Clear();
        auto& label = scene_.CreateText("label", nullptr, huge);
        label.SetFontSize(20);
        label.SetCharacterSize(0.1f);
        label.SetAlignment(c.alignment);
        label.SetColor(Colors::WHITE);
        const RgbaImage frame = Frame();
        const Span s = BrightSpan(frame, 0, 1280, 300, 420);
        ASSERT_GE(s.first, 0) << "nothing drawn for alignment " << static_cast<int>(c.alignment);
        EXPECT_NEAR(s.first, c.first, 4) << static_cast<int>(c.alignment);
        EXPECT_NEAR(s.last, c.last, 4) << static_cast<int>(c.alignment);
        // The whole line would cover some two million pixels a frame.
        EXPECT_LT(renderer_->LastFrame().textPixels, 4096 * 40) << static_cast<int>(c.alignment);
        Frame();
        EXPECT_EQ(renderer_->LastFrame().texturesMade, 0) << "laid out again without a change";
    }
}

// What a text element was drawn with is kept only while it is unchanged.
TEST_F(SceneRendererTest, ChangedTextIsDrawnAnew) {
    ASSERT_TRUE(TextMetrics::Shared().FontAvailable()) << "DejaVu Sans is needed";
    auto& label = scene_.CreateText("label", nullptr, "Trumpf");
    label.SetFontSize(24);
    label.SetCharacterSize(0.1f);
    label.SetColor(Colors::WHITE);
    const std::function<void()> changes[] = {
        [&] { label.SetText("Trumpf ist Eichel"); }, [&] { label.SetFontSize(36); }, [&] { label.SetBold(true); },
        [&] { label.SetAlignment(TextAlignment::Right); }, [&] { label.SetText("Obenabe"); }};
    Frame();
    for (size_t i = 0; i < std::size(changes); ++i) {
        changes[i]();
        const RgbaImage frame = Frame();
        const float width = label.GetWidth() * 100;
        const float left = label.Alignment() == TextAlignment::Right ? 640 - width : 640;
        const Span s = BrightSpan(frame, 0, 1280, 250, 470);
        ASSERT_GE(s.first, 0) << "change " << i;
        EXPECT_NEAR(s.first, left, 4) << "change " << i;
        EXPECT_NEAR(s.last, left + width, 6) << "change " << i;
    }
}

TEST_F(SceneRendererTest, UiObjectsUseCanvasPixels) {
    // Canvas 1280x720 on a 1280x720 window: canvas (300, -200) is screen (940, 560) from the top.
    auto& badge = scene_.Create("badge");
    badge.SetSpace(SceneSpace::Ui);
    badge.SetPicture(std::string(SceneRenderer::WHITE_SET), 0);
    badge.SetPictureSize({40, 20});
    badge.SetLocalPosition({300, -200, 0});
    badge.SetTint(Colors::BLUE);
    const RgbaImage frame = Frame();
    EXPECT_TRUE(Near(frame.At(940, 560), 0, 0, 255, 2));
    EXPECT_TRUE(Near(frame.At(940 + 17, 560 + 8), 0, 0, 255, 2));
    EXPECT_TRUE(IsBlack(frame.At(940 + 23, 560)));
    EXPECT_TRUE(IsBlack(frame.At(940, 560 + 13)));
}

TEST_F(SceneRendererTest, UnknownSetsAndIndexesAreSkipped) {
    Card("no-such-set", 0, {0, 0, 0});
    Card("carddesk_0", 99, {2, 0, 0});
    const RgbaImage frame = Frame();
    EXPECT_EQ(renderer_->LastFrame().pictures, 0);
    EXPECT_EQ(renderer_->LastFrame().skipped, 2);
    EXPECT_TRUE(IsBlack(frame.At(PixelX(0), PixelY(0))));
}

TEST_F(SceneRendererTest, CardSetIsRedrawnForItsSizeOnScreen) {
    auto& card = Card("carddesk_0", 0, {0, 0, 0});
    Frame();
    PictureSource* source = renderer_->FindPictureSource("carddesk_0");
    ASSERT_NE(source, nullptr);
    EXPECT_FLOAT_EQ(source->DrawnScale(), 1.0f);
    EXPECT_EQ(source->Image(0).height, CardPictures::NATIVE_HEIGHT);
    card.SetLocalScale(2.5f, 2.5f);
    Frame();
    EXPECT_FLOAT_EQ(source->DrawnScale(), CardScalePolicy::Quantise(2.5f));
    EXPECT_GE(source->Image(0).height, static_cast<int>(2.5f * CardPictures::NATIVE_HEIGHT));
    // The new pictures reach the screen: a 2.5x card reaches 2.5 * 1.12 units above its centre.
    const RgbaImage frame = Frame();
    EXPECT_FALSE(IsBlack(frame.At(PixelX(0), PixelY(2.6f))));
    EXPECT_TRUE(IsBlack(frame.At(PixelX(0), PixelY(2.9f))));
}

TEST_F(SceneRendererTest, ScreenshotFileHoldsTheFrame) {
    Carpet();
    Card("carddesk_1", 0, {0, 0, 0});
    renderer_->Draw(scene_);
    const RgbaImage frame = window_->ReadPixels();
    std::random_device random;
    const auto file = std::filesystem::temp_directory_path() / ("varnok-shot-" + std::to_string(random()) + ".png");
    std::string error;
    ASSERT_TRUE(window_->SaveScreenshot(file, &error)) << error;
    window_->Present();
    auto loaded = LoadImageFile(file, &error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->width, frame.width);
    EXPECT_EQ(loaded->height, frame.height);
    EXPECT_TRUE(loaded->pixels == frame.pixels);
    std::filesystem::remove(file);
    EXPECT_FALSE(window_->SaveScreenshot("/no/such/dir/shot.png", &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(SceneRendererTest, PointerEventsArriveInWorldAndCanvasUnits) {
    std::vector<PointerEvent> seen;
    WindowEvents events;
    events.onPointer = [&](const PointerEvent& e) { seen.push_back(e); };
    bool back = false;
    events.onBack = [&] { back = true; };
    renderer_->Draw(scene_);  // fits the camera to the window

    auto mouse = [&](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.which = 0;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.which = 0;
        }
        window_->HandleEvent(e, scene_, events);
    };
    mouse(SDL_MOUSEMOTION, 100, 100);  // no button held: no drag
    mouse(SDL_MOUSEBUTTONDOWN, 840, 360);
    mouse(SDL_MOUSEMOTION, 840, 260);
    mouse(SDL_MOUSEBUTTONUP, 840, 160);
    mouse(SDL_MOUSEBUTTONUP, 840, 160);  // a second release without a press is nothing
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].phase, PointerPhase::Press);
    EXPECT_EQ(seen[1].phase, PointerPhase::Drag);
    EXPECT_EQ(seen[2].phase, PointerPhase::Release);
    EXPECT_NEAR(seen[0].world.x, 2.0f, 1e-4);
    EXPECT_NEAR(seen[0].world.y, 0.0f, 1e-4);
    EXPECT_NEAR(seen[1].world.y, 1.0f, 1e-4);
    EXPECT_NEAR(seen[2].world.y, 2.0f, 1e-4);
    EXPECT_NEAR(seen[2].screen.y, 720 - 160, 1e-4);
    EXPECT_NEAR(seen[2].canvas.x, 200.0f, 1e-3);
    EXPECT_NEAR(seen[2].canvas.y, 200.0f, 1e-3);
    EXPECT_EQ(seen[0].pointer, -1);

    // Touches: normalised window coordinates, one id per finger; SDL's mouse copies of the
    // touch are ignored.
    seen.clear();
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 7;
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.5f;
    window_->HandleEvent(finger, scene_, events);
    SDL_Event copy{};
    copy.type = SDL_MOUSEBUTTONDOWN;
    copy.button.which = SDL_TOUCH_MOUSEID;
    copy.button.button = SDL_BUTTON_LEFT;
    window_->HandleEvent(copy, scene_, events);
    finger.type = SDL_FINGERUP;
    window_->HandleEvent(finger, scene_, events);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].phase, PointerPhase::Press);
    EXPECT_EQ(seen[1].phase, PointerPhase::Release);
    EXPECT_EQ(seen[0].pointer, 7);
    EXPECT_NEAR(seen[0].world.x, -3.2f, 1e-4);
    EXPECT_NEAR(seen[0].world.y, 0.0f, 1e-4);

    SDL_Event key{};
    key.type = SDL_KEYUP;
    key.key.keysym.sym = SDLK_ESCAPE;
    window_->HandleEvent(key, scene_, events);
    EXPECT_TRUE(back);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    window_->HandleEvent(quit, scene_, events);
    EXPECT_TRUE(window_->QuitRequested());
}

TEST_F(SceneRendererTest, HitTestOfAPressFindsTheCardUnderIt) {
    Carpet();
    auto& card = Card("carddesk_0", 3, {2, 0, 0});
    renderer_->Draw(scene_);
    SceneObject* hit = nullptr;
    WindowEvents events;
    events.onPointer = [&](const PointerEvent& e) { hit = scene_.HitTest(e.world); };
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = PixelX(2) + 60;
    press.button.y = PixelY(0) - 100;
    window_->HandleEvent(press, scene_, events);
    EXPECT_EQ(hit, &card);
}

}  // namespace
}  // namespace varnok
