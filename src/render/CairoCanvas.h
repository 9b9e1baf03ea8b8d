// A cairo drawing surface that hands its pixels over as an RgbaImage.
#pragma once

#include <cairo.h>

#include "render/RgbaImage.h"

namespace varnok {

class CairoCanvas {
public:
    CairoCanvas(int width, int height);
    ~CairoCanvas();
    CairoCanvas(const CairoCanvas&) = delete;
    CairoCanvas& operator=(const CairoCanvas&) = delete;

    cairo_t* Context() { return context_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Cairo keeps premultiplied native-endian words; the image gets straight RGBA bytes.
    RgbaImage ToRgba();

private:
    int width_;
    int height_;
    cairo_surface_t* surface_;
    cairo_t* context_;
};

}  // namespace varnok
