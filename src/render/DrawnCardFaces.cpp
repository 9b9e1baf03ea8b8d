// Plain card faces, backs and suit marks drawn by our own code, for when no deck can be read.
#include "render/DrawnCardFaces.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "render/CairoCanvas.h"
#include "render/SwissDeck.h"

namespace varnok {

namespace {

struct Colour {
    double r, g, b;
};

Colour InkOf(SuitShape shape) {
    switch (shape) {
        case SuitShape::Heart:
        case SuitShape::Diamond: return {0.82, 0.08, 0.1};
        case SuitShape::Leaf: return {0.1, 0.5, 0.15};
        case SuitShape::Acorn: return {0.5, 0.3, 0.08};
        case SuitShape::Bell: return {0.9, 0.7, 0.05};
        case SuitShape::Rose: return {0.83, 0.16, 0.18};
        case SuitShape::SwissAcorn: return {0.42, 0.27, 0.07};
        case SuitShape::Shield:
        case SuitShape::SwissBell:
        case SuitShape::Spade:
        case SuitShape::Club: break;
    }
    return {0.08, 0.08, 0.08};
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Heart outline in the unit box, tip down; `flip` turns it tip up (the spade's body).
void HeartPath(cairo_t* cr, bool flip) {
    const double s = flip ? -1 : 1;
    cairo_move_to(cr, 0, s * 0.45);
    cairo_curve_to(cr, -0.15, s * 0.25, -0.5, s * 0.05, -0.5, s * -0.18);
    cairo_curve_to(cr, -0.5, s * -0.45, -0.1, s * -0.5, 0, s * -0.25);
    cairo_curve_to(cr, 0.1, s * -0.5, 0.5, s * -0.45, 0.5, s * -0.18);
    cairo_curve_to(cr, 0.5, s * 0.05, 0.15, s * 0.25, 0, s * 0.45);
    cairo_close_path(cr);
}

void Stem(cairo_t* cr) {
    cairo_move_to(cr, 0, 0.05);
    cairo_curve_to(cr, 0.02, 0.3, 0.1, 0.45, 0.18, 0.5);
    cairo_line_to(cr, -0.18, 0.5);
    cairo_curve_to(cr, -0.1, 0.45, -0.02, 0.3, 0, 0.05);
    cairo_close_path(cr);
}

}  // namespace

void DrawnCardFaces::DrawSuit(cairo_t* cr, SuitShape shape, double cx, double cy, double size) {
    if (shape >= SuitShape::Rose) {
        // The Swiss symbols are the deck's own, so signs and cards always agree.
        SwissDeck::DrawSymbol(cr, static_cast<int>(shape) - static_cast<int>(SuitShape::Rose), cx, cy, size);
        return;
    }
    const Colour ink = InkOf(shape);
    cairo_save(cr);
    cairo_new_path(cr);  // text leaves a current point that would join the first arc
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, size, size);
    cairo_set_source_rgb(cr, ink.r, ink.g, ink.b);
    switch (shape) {
        case SuitShape::Heart:
            HeartPath(cr, false);
            cairo_fill(cr);
            break;
        case SuitShape::Diamond:
            cairo_move_to(cr, 0, -0.5);
            cairo_line_to(cr, 0.36, 0);
            cairo_line_to(cr, 0, 0.5);
            cairo_line_to(cr, -0.36, 0);
            cairo_close_path(cr);
            cairo_fill(cr);
            break;
        case SuitShape::Spade:
            cairo_save(cr);
            cairo_translate(cr, 0, -0.1);
            cairo_scale(cr, 1, 0.85);
            HeartPath(cr, true);
            cairo_restore(cr);
            cairo_fill(cr);
            Stem(cr);
            cairo_fill(cr);
            break;
        case SuitShape::Club:
            cairo_arc(cr, 0, -0.22, 0.22, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_arc(cr, -0.23, 0.1, 0.22, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_arc(cr, 0.23, 0.1, 0.22, 0, 2 * M_PI);
            cairo_fill(cr);
            // Closes the gap between the three leaves.
            cairo_move_to(cr, 0, -0.22);
            cairo_line_to(cr, -0.23, 0.1);
            cairo_line_to(cr, 0.23, 0.1);
            cairo_close_path(cr);
            cairo_fill(cr);
            Stem(cr);
            cairo_fill(cr);
            break;
        case SuitShape::Leaf:
            cairo_move_to(cr, 0, -0.5);
            cairo_curve_to(cr, 0.5, -0.2, 0.42, 0.3, 0, 0.36);
            cairo_curve_to(cr, -0.42, 0.3, -0.5, -0.2, 0, -0.5);
            cairo_close_path(cr);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 0.05, 0.25, 0.05);
            cairo_set_line_width(cr, 0.05);
            cairo_move_to(cr, 0, -0.35);
            cairo_line_to(cr, 0, 0.5);
            cairo_stroke(cr);
            break;
        case SuitShape::Acorn:
            cairo_save(cr);
            cairo_translate(cr, 0, 0.12);
            cairo_scale(cr, 0.27, 0.34);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 0.3, 0.18, 0.05);
            cairo_save(cr);
            cairo_translate(cr, 0, -0.12);
            cairo_scale(cr, 0.33, 0.2);
            cairo_arc(cr, 0, 0, 1, M_PI, 2 * M_PI);
            cairo_restore(cr);
            cairo_close_path(cr);
            cairo_fill(cr);
            cairo_rectangle(cr, -0.04, -0.5, 0.08, 0.2);
            cairo_fill(cr);
            break;
        case SuitShape::Bell:
            cairo_arc(cr, 0, 0.06, 0.4, 0, 2 * M_PI);
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, 0.45, 0.3, 0.02);
            cairo_set_line_width(cr, 0.04);
            cairo_stroke(cr);
            cairo_set_source_rgb(cr, 0.2, 0.3, 0.7);
            cairo_rectangle(cr, -0.39, -0.02, 0.78, 0.12);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 0.45, 0.3, 0.02);
            cairo_arc(cr, 0, -0.42, 0.07, 0, 2 * M_PI);
            cairo_set_line_width(cr, 0.04);
            cairo_stroke(cr);
            break;
        case SuitShape::Rose:
        case SuitShape::Shield:
        case SuitShape::SwissAcorn:
        case SuitShape::SwissBell: break;  // drawn above
    }
    cairo_restore(cr);
}

namespace {
// The white card with its thin grey edge that faces and backs share.
double EdgeWidth(double w) { return std::max(1.0, w / 100); }

void WhiteCard(cairo_t* cr, double w, double h) {
    const double line = EdgeWidth(w);
    RoundedRect(cr, line / 2, line / 2, w - line, h - line, w * 0.07);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);
}
}  // namespace

RgbaImage DrawnCardFaces::SuitSign(SuitShape shape, int size) {
    CairoCanvas canvas(size, size);
    DrawSuit(canvas.Context(), shape, size / 2.0, size / 2.0, size * 0.92);
    return canvas.ToRgba();
}

RgbaImage DrawnCardFaces::Face(SuitShape shape, std::string_view rankLabel, int width, int height) {
    CairoCanvas canvas(width, height);
    cairo_t* cr = canvas.Context();
    const double w = canvas.Width(), h = canvas.Height();
    WhiteCard(cr, w, h);

    const Colour ink = InkOf(shape == SuitShape::Bell ? SuitShape::Acorn : shape);
    const std::string label(rankLabel);
    const double labelSize = w * 0.2;
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, labelSize);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, label.c_str(), &extents);
    // The same corner twice, the second turned half round about the card's centre.
    for (int corner = 0; corner < 2; ++corner) {
        cairo_save(cr);
        if (corner == 1) {
            cairo_translate(cr, w, h);
            cairo_rotate(cr, M_PI);
        }
        const double cx = w * 0.14;
        cairo_set_source_rgb(cr, ink.r, ink.g, ink.b);
        cairo_move_to(cr, cx - extents.width / 2 - extents.x_bearing, h * 0.04 - extents.y_bearing);
        cairo_show_text(cr, label.c_str());
        DrawSuit(cr, shape, cx, h * 0.04 + extents.height + w * 0.1, w * 0.14);
        cairo_restore(cr);
    }
    DrawSuit(cr, shape, w / 2, h / 2, w * 0.5);
    return canvas.ToRgba();
}

RgbaImage DrawnCardFaces::Back(int width, int height) {
    CairoCanvas canvas(width, height);
    cairo_t* cr = canvas.Context();
    const double w = canvas.Width(), h = canvas.Height();
    WhiteCard(cr, w, h);
    const double inset = w * 0.06;
    RoundedRect(cr, inset, inset, w - 2 * inset, h - 2 * inset, w * 0.04);
    cairo_set_source_rgb(cr, 0.1, 0.2, 0.5);
    cairo_fill_preserve(cr);
    cairo_clip(cr);
    // A diagonal lattice, so a face-down card reads as a back even when small.
    cairo_set_source_rgb(cr, 0.35, 0.5, 0.85);
    cairo_set_line_width(cr, EdgeWidth(w));
    const double step = w / 8;
    for (double d = -h; d < w + h; d += step) {
        cairo_move_to(cr, d, 0);
        cairo_line_to(cr, d + h, h);
        cairo_move_to(cr, d, 0);
        cairo_line_to(cr, d - h, h);
    }
    cairo_stroke(cr);
    return canvas.ToRgba();
}

}  // namespace varnok
