// QuadRaster against SDL's own software renderer: the same pixels for turned, mirrored, clipped
// and tiny quads.
#include "render/QuadRaster.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace varnok {
namespace {

// Draws the same textured quad twice, through SDL's software renderer into the fixture's surface
// and through QuadRaster into a plain buffer, and counts the pixels that disagree. Both start from
// zeroed pixels and get the same corners and texels, so full agreement is a count of 0. The tests
// feed this comparison with noise pictures from fixed seeds, first on random turned rectangles,
// then on hand-picked shapes.
constexpr int TARGET_W = 320;
constexpr int TARGET_H = 240;

class QuadRasterTest : public testing::Test {
protected:
    void SetUp() override {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, TARGET_W, TARGET_H, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface_, nullptr) << SDL_GetError();
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(renderer_, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        // TearDown also runs after a failed ASSERT in SetUp, hence the null checks. The renderer
        // goes first because it draws into the surface.
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }

    // The quad drawn by SDL (two triangles, no blending) and by QuadRaster; the number of pixels
    // that differ.
    long Differences(const std::vector<std::uint32_t>& picture, int width, int height, const float xs[4],
                     const float ys[4]) {
        SDL_Texture* texture =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
        EXPECT_NE(texture, nullptr) << SDL_GetError();
        // ASSERT_NE does not compile in a function that returns a value; -1 still fails the
        // callers' comparison with 0.
        if (texture == nullptr) return -1;
        SDL_UpdateTexture(texture, nullptr, picture.data(), width * 4);
        // The noise has arbitrary alpha, so blending would change the texels; without it all four
        // channels are copied.
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        static constexpr float U[4] = {0, 1, 1, 0};
        static constexpr float V[4] = {0, 0, 1, 1};
        SDL_Vertex vertices[4];
        for (int i = 0; i < 4; ++i) vertices[i] = {{xs[i], ys[i]}, {255, 255, 255, 255}, {U[i], V[i]}};
        // Both triangles share the diagonal from corner 0 to corner 2. On a quad that is no
        // parallelogram, the other diagonal would map the texture differently.
        static constexpr int INDICES[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(renderer_, texture, vertices, 4, INDICES, 6);
        // SDL may batch draw calls; without the flush the surface could be read before the quad is
        // in it.
        SDL_RenderFlush(renderer_);
        SDL_DestroyTexture(texture);

        std::vector<std::uint32_t> ours(static_cast<std::size_t>(TARGET_W) * TARGET_H, 0);
        int ix[4], iy[4];
        for (int i = 0; i < 4; ++i) {
            // The cast cuts toward zero, 100.6 to 100 and -0.5 to 0, so a match needs SDL to
            // settle on the same whole pixels.
            ix[i] = static_cast<int>(xs[i]);
            iy[i] = static_cast<int>(ys[i]);
        }
        QuadRaster::Draw({picture.data(), width, height, width}, {ours.data(), TARGET_W, TARGET_H, TARGET_W}, ix,
                         iy);
        long differ = 0;
        for (int y = 0; y < TARGET_H; ++y) {
            // The pitch counts bytes and may include padding, so the row is found through a byte
            // pointer before it is read as 32-bit pixels.
            const auto* bytes = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch;
            const auto* row = reinterpret_cast<const std::uint32_t*>(bytes);
            for (int x = 0; x < TARGET_W; ++x)
                if (row[x] != ours[static_cast<std::size_t>(y) * TARGET_W + x]) ++differ;
        }
        return differ;
    }

    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

std::vector<std::uint32_t> Noise(int width, int height, std::mt19937& random) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (auto& p : pixels) p = random() | 0x01000000u;  // never 0, so a missed pixel shows
    return pixels;
}

TEST_F(QuadRasterTest, TurnedAndMirroredQuadsMatchSdlPixelForPixel) {
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int n = 0; n < 300; ++n) {
        const int width = 1 + static_cast<int>(unit(random) * 90), height = 1 + static_cast<int>(unit(random) * 90);
        const std::vector<std::uint32_t> picture = Noise(width, height, random);
        // A centre that may lie near or beyond an edge, a size from tiny to larger than the
        // target, any turn, and every other quad mirrored.
        const float cx = -40 + unit(random) * (TARGET_W + 80), cy = -40 + unit(random) * (TARGET_H + 80);
        const float w = 0.5f + unit(random) * 200, h = 0.5f + unit(random) * 200;
        const float turn = unit(random) * 6.2831853f, c = std::cos(turn), s = std::sin(turn);
        const float mirror = n % 2 ? -1.0f : 1.0f;
        // Mirroring negates x only, which reverses the winding: for w = 100 the corners go from
        // -50, 50, 50, -50 to 50, -50, -50, 50.
        const float lx[4] = {-w / 2 * mirror, w / 2 * mirror, w / 2 * mirror, -w / 2 * mirror};
        const float ly[4] = {-h / 2, -h / 2, h / 2, h / 2};
        float xs[4], ys[4];
        for (int i = 0; i < 4; ++i) {
            // With y pointing down, a positive turn is clockwise on screen: at a quarter turn the
            // corner (50, -20) lands at (cx + 20, cy + 50).
            xs[i] = cx + lx[i] * c - ly[i] * s;
            ys[i] = cy + lx[i] * s + ly[i] * c;
        }
        EXPECT_EQ(Differences(picture, width, height, xs, ys), 0)
            << "quad " << n << ": " << width << "x" << height << " at " << cx << "," << cy << " size " << w << "x" << h
            << " turn " << turn;
    }
}

TEST_F(QuadRasterTest, SlantedAndDegenerateQuadsMatchSdl) {
    std::mt19937 random(99);
    const std::vector<std::uint32_t> picture = Noise(37, 53, random);
    struct Case {
        float xs[4], ys[4];
    };
    // Corners are cut to whole pixels before QuadRaster sees them, so the sliver's y values all
    // become 100 and it has no height left.
    const Case cases[] = {
        {{10, 200, 180, 30}, {20, 40, 220, 190}},     // any four corners, not a parallelogram
        {{50, 50, 50, 50}, {60, 60, 60, 60}},         // a point
        {{10, 300, 300, 10}, {100, 100.4f, 100.6f, 100.2f}},  // a sliver
        {{-500, 900, 700, -300}, {-400, -200, 900, 600}},     // far larger than the target
        {{160, 161, 161, 160}, {120, 120, 121, 121}},         // one pixel
    };
    for (const Case& c : cases) EXPECT_EQ(Differences(picture, 37, 53, c.xs, c.ys), 0) << c.xs[0] << "," << c.ys[0];
}

}  // namespace
}  // namespace varnok
