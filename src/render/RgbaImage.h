// A plain pixel buffer: RGBA bytes with straight alpha, rows top to bottom.
#pragma once

#include <cstdint>
#include <vector>

namespace varnok {

struct RgbaPixel {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const RgbaPixel&) const = default;
};

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4

    RgbaImage() = default;
    RgbaImage(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4, 0) {}

    bool Empty() const { return width <= 0 || height <= 0; }
    int Pitch() const { return width * 4; }
    RgbaPixel At(int x, int y) const {
        const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

}  // namespace varnok
