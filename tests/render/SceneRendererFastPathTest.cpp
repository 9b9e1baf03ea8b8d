// The scene renderer's fast paths (copies, prepared sprites, culling, cached texts) against its
// plain two-triangle drawing, on the software and the GL renderer under a private X server.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "scene/Scene.h"
#include "scene/TextElement.h"
#include "scene/TextMetrics.h"
#include "render/CardPictures.h"
#include "render/SceneRenderer.h"
#include "render/SdlWindow.h"
#include "XvfbDisplay.h"

namespace varnok {
namespace {

struct FrameDifference {
    double mean = 0;   // per channel
    int largest = 0;
    double over = 0;   // fraction of pixels off by more than 48 in some channel
};

FrameDifference Compare(const RgbaImage& a, const RgbaImage& b) {
    FrameDifference d;
    if (a.width != b.width || a.height != b.height || a.Empty()) {
        d.mean = d.over = 1e9;
        return d;
    }
    long sum = 0, over = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const RgbaPixel p = a.At(x, y), q = b.At(x, y);
            const int dr = std::abs(p.r - q.r), dg = std::abs(p.g - q.g), db = std::abs(p.b - q.b);
            sum += dr + dg + db;
            const int m = std::max({dr, dg, db});
            d.largest = std::max(d.largest, m);
            if (m > 48) ++over;
        }
    const double pixels = static_cast<double>(a.width) * a.height;
    d.mean = sum / (3 * pixels);
    d.over = over / pixels;
    return d;
}

class FastPathTest : public test::XvfbSuite<testing::TestWithParam<bool>> {
protected:

    void SetUp() override {
        if (!XvfbRunning()) GTEST_SKIP() << "Xvfb is not available";
        WindowOptions options;
        options.vsync = false;
        options.software = Software();
        options.cpuGl = !Software();
        std::string error;
        window_ = SdlWindow::Open(options, &error);
        ASSERT_TRUE(window_) << error;
        if (!Software() && window_->RendererName() == "software") GTEST_SKIP() << "no GL renderer here";
        SdlWindow::ApplyDesign(scene_);
        renderer_ = std::make_unique<SceneRenderer>(window_->Renderer());
        renderer_->SetImmediateCardScaling(true);
        ASSERT_EQ(renderer_->SoftwareRenderer(), Software());
    }
    void TearDown() override {
        renderer_.reset();
        window_.reset();
    }
    bool Software() const { return GetParam(); }

    RgbaImage Frame() {
        renderer_->Draw(scene_);
        RgbaImage image = window_->ReadPixels();
        window_->Present();
        return image;
    }

    SceneObject& Picture(const std::string& name, const std::string& set, int index, Vec3 at, Vec2 size) {
        auto& object = scene_.Create(name);
        object.SetPicture(set, index);
        object.SetPictureSize(size);
        object.SetLocalPosition(at);
        object.SetSortingOrder(static_cast<int>(scene_.DrawOrder().size()));
        return object;
    }

    // Every way a picture can lie: upright at its own size and stretched, quarter and half
    // turns, mirrored, freely turned, tinted, faded, partly off screen; texts upright and turned.
    void Table() {
        Picture("carpet", std::string(SceneRenderer::WHITE_SET), 0, {0, 0, 0}, {10, 6}).SetTint({0, 0.4f, 0, 1});
        const Vec2 card{1.44f, 2.24f};
        Picture("native", "carddesk_0", 3, {-5, 2, 0}, card);
        Picture("stretched", "carddesk_0", 4, {-3.3f, 2, 0}, {1.9f, 2.0f});
        Picture("quarter", "carddesk_0", 5, {-1.2f, 2, 0}, card).SetLocalTurn(90);
        Picture("half", "carddesk_0", 6, {1, 2, 0}, card).SetLocalTurn(180);
        Picture("threeQuarters", "carddesk_1", 7, {3.2f, 2, 0}, card).SetLocalTurn(-90);
        Picture("mirrored", "carddesk_1", 8, {5.2f, 2, 0}, card).SetLocalScale(-1, 1);
        Picture("turned", "carddesk_1", 9, {-4.5f, -1.5f, 0}, card).SetLocalTurn(23);
        Picture("steep", "carddesk_0", 10, {-2.2f, -1.5f, 0}, card).SetLocalTurn(-61.5f);
        auto& grey = Picture("grey", "carddesk_0", 11, {0, -1.5f, 0}, card);
        grey.SetLocalTurn(8);
        grey.SetTint(Color::FromBytes(150, 150, 150));
        Picture("ghost", "carddesk_1", 12, {2.2f, -1.5f, 0}, card).SetTint({1, 1, 1, 0.5f});
        Picture("edge", "carddesk_0", CardPictures::BACK_INDEX, {6.2f, -1.5f, 0}, card).SetLocalTurn(12);
        Picture("top", "carddesk_0", 13, {0, 4.3f, 0}, card);
        auto& label = scene_.CreateText("label", nullptr, "Trumpf: Eicheln\nUndenufe");
        label.SetFontSize(24);
        label.SetCharacterSize(0.1f);
        label.SetLocalPosition({3.5f, -1.4f, 0});
        label.SetSortingOrder(50);
        label.SetColor(Colors::YELLOW);
        auto& side = scene_.CreateText("side", nullptr, "Comp2");
        side.SetFontSize(22);
        side.SetCharacterSize(0.1f);
        side.SetLocalPosition({5.8f, 0.3f, 0});
        side.SetLocalTurn(90);
        side.SetSortingOrder(51);
        side.SetColor(Colors::WHITE);
    }

    std::unique_ptr<SdlWindow> window_;
    std::unique_ptr<SceneRenderer> renderer_;
    Scene scene_;
};


TEST_P(FastPathTest, LooksLikeThePlainTriangles) {
    ASSERT_TRUE(TextMetrics::Shared().FontAvailable()) << "DejaVu Sans is needed";
    Table();
    renderer_->SetReferenceDrawing(true);
    Frame();  // the card sets settle at the size the table asks for
    const RgbaImage reference = Frame();
    renderer_->SetReferenceDrawing(false);
    // The first frame draws directly, the second prepares sprites, the third uses them.
    const RgbaImage first = Frame(), second = Frame(), third = Frame();
    int index = 0;
    for (const RgbaImage* frame : {&first, &second, &third}) {
        const FrameDifference d = Compare(reference, *frame);
        // Turned pictures match texel for texel, stretched ones are resampled alike; what is
        // left is blending rounding and pictures SDL itself copied rather than triangulated.
        EXPECT_LT(d.mean, 0.5) << "frame " << index;
        EXPECT_LT(d.over, 0.003) << "frame " << index;
        ++index;
    }
    // Sprites and direct drawing agree up to the rounding of SDL's blenders.
    EXPECT_LE(Compare(first, third).largest, 3);
    EXPECT_LE(Compare(second, third).largest, 0);
    EXPECT_EQ(renderer_->LastFrame().skipped, 0);
}

// SDL's software renderer takes two triangles that form an upright rectangle for a mirrored
// copy, which cannot turn: a picture turned a quarter (and mirrored) came out upright, squashed.
TEST_P(FastPathTest, AQuarterTurnedMirroredPictureLiesOnItsSide) {
    // Green on top, then red on the left and blue on the right.
    RgbaImage image(40, 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 40; ++x) {
            std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * 40 + x) * 4];
            p[y < 20 ? 1 : x < 20 ? 0 : 2] = 255;
            p[3] = 255;
        }
    renderer_->SetPictureSource("marks", std::make_shared<ImagePictureSource>(std::vector<RgbaImage>{image}));
    auto& lying = Picture("lying", "marks", 0, {0, 0, 0}, {0.4f, 0.8f});
    lying.SetLocalTurn(90);
    lying.SetLocalScale(-1, 1);
    // Mirrored, then turned anticlockwise: the top points left, the left side up.
    for (int frame = 0; frame < 3; ++frame) {
        const RgbaImage shot = Frame();
        EXPECT_EQ(shot.At(606, 360), (RgbaPixel{0, 255, 0, 255})) << "frame " << frame;
        EXPECT_EQ(shot.At(660, 347), (RgbaPixel{255, 0, 0, 255})) << "frame " << frame;
        EXPECT_EQ(shot.At(660, 373), (RgbaPixel{0, 0, 255, 255})) << "frame " << frame;
        EXPECT_EQ(shot.At(640, 335), (RgbaPixel{0, 0, 0, 255})) << "frame " << frame;
    }
}

TEST_P(FastPathTest, ASteadyTableMakesNothingNew) {
    Table();
    for (int i = 0; i < 3; ++i) Frame();
    const std::size_t sprites = renderer_->SpriteCount();
    if (Software()) EXPECT_GT(sprites, 5u);
    else EXPECT_EQ(sprites, 0u);
    for (int i = 0; i < 200; ++i) {
        renderer_->Draw(scene_);
        window_->Present();
        ASSERT_EQ(renderer_->LastFrame().texturesMade, 0) << "frame " << i;
        ASSERT_EQ(renderer_->LastFrame().spritesMade, 0) << "frame " << i;
    }
    EXPECT_EQ(renderer_->SpriteCount(), sprites);
}

TEST_P(FastPathTest, PicturesInMotionDoNotPileUpSprites) {
    Table();
    for (int i = 0; i < 4; ++i) Frame();
    const std::size_t steady = renderer_->SpriteCount();
    // A turned card sliding and turning a little every frame: each frame's sprite would be new.
    auto& moving = Picture("moving", "carddesk_0", 20, {0, 0, 0}, {1.44f, 2.24f});
    int made = 0;
    for (int i = 0; i < 120; ++i) {
        moving.SetLocalPosition({-3 + i * 0.05f, 0.2f + i * 0.013f, 0});
        moving.SetLocalTurn(10 + i * 0.7f);
        renderer_->Draw(scene_);
        window_->Present();
        made += renderer_->LastFrame().spritesMade;
    }
    EXPECT_LE(made, 3);
    // Once still, it gets a sprite of its own; sprites of the way there are let go.
    for (int i = 0; i < 200; ++i) {
        renderer_->Draw(scene_);
        window_->Present();
    }
    if (Software()) EXPECT_EQ(renderer_->SpriteCount(), steady + 1);
    else EXPECT_EQ(renderer_->SpriteCount(), 0u);
}

TEST_P(FastPathTest, TextsAreRenderedOnceAndRedrawnWhenTheyChange) {
    ASSERT_TRUE(TextMetrics::Shared().FontAvailable()) << "DejaVu Sans is needed";
    auto& label = scene_.CreateText("label", nullptr, "Stich 1");
    label.SetFontSize(30);
    label.SetCharacterSize(0.1f);
    label.SetColor(Colors::WHITE);
    Frame();
    EXPECT_EQ(renderer_->LastFrame().texturesMade, 1);
    Frame();
    EXPECT_EQ(renderer_->LastFrame().texturesMade, 0);
    // The same words in another colour are the same glyphs.
    label.SetColor(Colors::RED);
    Frame();
    EXPECT_EQ(renderer_->LastFrame().texturesMade, 0);
    label.SetText("Stich 2\nMatch");
    const RgbaImage frame = Frame();
    EXPECT_EQ(renderer_->LastFrame().texturesMade, 2);
    EXPECT_EQ(renderer_->LastFrame().texts, 1);
    // And the new words are what is on screen: red ink on both lines.
    long red = 0;
    for (int y = 300; y < 420; ++y)
        for (int x = 500; x < 780; ++x) {
            const RgbaPixel p = frame.At(x, y);
            if (p.r > 150 && p.g < 60) ++red;
        }
    EXPECT_GT(red, 200);
}

TEST_P(FastPathTest, PicturesOffScreenAreLeftOut) {
    auto& inside = Picture("inside", "carddesk_0", 1, {0, 0, 0}, {1.44f, 2.24f});
    Picture("left", "carddesk_0", 2, {-8, 0, 0}, {1.44f, 2.24f}).SetLocalTurn(30);
    Picture("above", "carddesk_0", 3, {0, 5, 0}, {1.44f, 2.24f});
    // Half of this one shows.
    Picture("rim", "carddesk_0", 4, {6.4f, 0, 0}, {1.44f, 2.24f});
    const RgbaImage frame = Frame();
    EXPECT_EQ(renderer_->LastFrame().pictures, 2);
    EXPECT_EQ(renderer_->LastFrame().culled, 2);
    const RgbaPixel rim = frame.At(1275, 360);
    EXPECT_GT(rim.r + rim.g + rim.b, 300) << "the half on screen is drawn";
    inside.SetActive(false);
    Frame();
    EXPECT_EQ(renderer_->LastFrame().pictures, 1);
}

INSTANTIATE_TEST_SUITE_P(Renderers, FastPathTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Software" : "Gl"; });

}  // namespace
}  // namespace varnok
