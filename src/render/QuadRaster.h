// Copies a picture onto a turned quad exactly as SDL's software renderer rasterises it, faster.
#pragma once

#include <cstdint>

namespace varnok {

// SDL's software renderer draws a textured quad as two triangles, (0, 1, 2) and (0, 2, 3), on a
// half-pixel grid with the top-left fill rule and the nearest texel, dividing twice per pixel.
// This draws the same pixels, texel for texel, without those divisions. The corners are whole
// pixels (SDL truncates them the same way), picture corners in the order top-left, top-right,
// bottom-right, bottom-left; pixels are 32-bit words copied unchanged (no blending).
class QuadRaster {
public:
    struct Pixels {
        const std::uint32_t* data = nullptr;
        int width = 0;
        int height = 0;
        int pitch = 0;  // in pixels
    };
    struct Target {
        std::uint32_t* data = nullptr;
        int width = 0;
        int height = 0;
        int pitch = 0;  // in pixels
    };

    static void Draw(const Pixels& picture, const Target& target, const int xs[4], const int ys[4]);
};

}  // namespace varnok
