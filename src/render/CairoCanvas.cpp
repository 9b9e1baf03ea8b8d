// A cairo drawing surface that hands its pixels over as an RgbaImage.
#include "render/CairoCanvas.h"

#include <algorithm>
#include <cstring>

namespace varnok {

CairoCanvas::CairoCanvas(int width, int height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_)),
      context_(cairo_create(surface_)) {}

CairoCanvas::~CairoCanvas() {
    cairo_destroy(context_);
    cairo_surface_destroy(surface_);
}

RgbaImage CairoCanvas::ToRgba() {
    cairo_surface_flush(surface_);
    RgbaImage image(width_, height_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    if (data == nullptr) return image;
    for (int y = 0; y < height_; ++y) {
        const unsigned char* row = data + static_cast<std::size_t>(y) * stride;
        std::uint8_t* out = &image.pixels[static_cast<std::size_t>(y) * width_ * 4];
        for (int x = 0; x < width_; ++x) {
            std::uint32_t word;
            std::memcpy(&word, row + x * 4, 4);
            const std::uint32_t a = word >> 24;
            std::uint32_t r = (word >> 16) & 0xff, g = (word >> 8) & 0xff, b = word & 0xff;
            if (a != 0 && a != 255) {
                r = std::min<std::uint32_t>(255, (r * 255 + a / 2) / a);
                g = std::min<std::uint32_t>(255, (g * 255 + a / 2) / a);
                b = std::min<std::uint32_t>(255, (b * 255 + a / 2) / a);
            }
            out[x * 4 + 0] = static_cast<std::uint8_t>(r);
            out[x * 4 + 1] = static_cast<std::uint8_t>(g);
            out[x * 4 + 2] = static_cast<std::uint8_t>(b);
            out[x * 4 + 3] = static_cast<std::uint8_t>(a);
        }
    }
    return image;
}

}  // namespace varnok
