// The Swiss-suited deck (Rosen, Schilten, Eicheln, Schellen), written as SVG by our own code.
#pragma once

#include <cairo.h>

#include <string>

namespace varnok {

class SwissDeck {
public:
    // The four suits in colour order a..d.
    enum Suit : int { Rosen = 0, Schilten = 1, Eicheln = 2, Schellen = 3 };
    // The deck's element ids: "<rank>_<suit>" for the faces (ranks 6..10, jack (Under), queen
    // (Ober), king, 1 (Ass)), "back", and "sign_<suit>" for the bare suit symbols.
    static constexpr const char* SUIT_IDS[4] = {"rose", "shield", "acorn", "bell"};

    // One SVG document holding all 37 cards and the four symbols in <defs>, each card at its
    // own origin in a 144 x 224 frame.
    static const std::string& Document();
    // Draws the bare symbol of `suit` centred on (cx, cy), fitting a square of side `size`.
    static void DrawSymbol(cairo_t* cr, int suit, double cx, double cy, double size);
};

}  // namespace varnok
