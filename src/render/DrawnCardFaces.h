// Plain card faces, backs and suit marks drawn by our own code, for when no deck can be read.
#pragma once

#include <cairo.h>

#include <string_view>

#include "render/RgbaImage.h"

namespace varnok {

// The suit symbols this code knows how to draw: the French four, the German leaf, acorn and
// bell (the German heart is the French one), and the Swiss four.
enum class SuitShape : int { Spade, Heart, Club, Diamond, Leaf, Acorn, Bell, Rose, Shield, SwissAcorn, SwissBell };

class DrawnCardFaces {
public:
    // Draws the symbol centred on (cx, cy), fitting a square of side `size`.
    static void DrawSuit(cairo_t* cr, SuitShape shape, double cx, double cy, double size);
    static RgbaImage SuitSign(SuitShape shape, int size);
    // A white card with the rank label in two corners and one large mark in the middle.
    static RgbaImage Face(SuitShape shape, std::string_view rankLabel, int width, int height);
    static RgbaImage Back(int width, int height);
};

}  // namespace varnok
