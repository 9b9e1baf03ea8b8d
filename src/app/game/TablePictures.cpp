// The table's own pictures, drawn by code: the felt carpet, the score board, trump signs, arrow.
#include "app/game/TablePictures.h"

#include <cairo.h>

#include <cmath>
#include <memory>

#include "render/CairoCanvas.h"
#include "render/CardPictures.h"
#include "render/DrawnCardFaces.h"
#include "render/SceneRenderer.h"

namespace varnok {

namespace {

constexpr double PI = 3.14159265358979;

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, PI / 2, PI);
    cairo_arc(cr, x + r, y + r, r, PI, 3 * PI / 2);
    cairo_close_path(cr);
}

// A small fixed hash: the felt's grain is the same on every run.
std::uint32_t Hash(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255)); }

}  // namespace

RgbaImage TablePictures::Carpet(int width, int height) {
    RgbaImage image(width, height);
    const float border = static_cast<float>(std::min(width, height)) * 0.035f;
    const float radius = border * 1.5f;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Distance into the carpet from its rounded edge.
            const float dx = std::fmax(std::fmax(radius - x, x - (width - 1 - radius)), 0.0f);
            const float dy = std::fmax(std::fmax(radius - y, y - (height - 1 - radius)), 0.0f);
            const float edge = std::fmin(std::fmin(static_cast<float>(x), width - 1.0f - x),
                                         std::fmin(static_cast<float>(y), height - 1.0f - y));
            const float inside = (dx > 0 && dy > 0) ? radius - std::hypot(dx, dy) : edge;
            std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            if (inside < 0) continue;  // transparent outside the rounded corners
            // Felt with a faint grain, a darker rim, and a soft light towards the middle.
            const float grain = (static_cast<float>(Hash(static_cast<std::uint32_t>(y * width + x)) & 0xff) / 255.0f - 0.5f) * 0.035f;
            const float u = (x - width / 2.0f) / width, v = (y - height / 2.0f) / height;
            const float light = 1.06f - 0.35f * (u * u + v * v);
            float shade = light + grain;
            if (inside < border) shade *= 0.62f + 0.1f * inside / border;
            p[0] = Byte(FELT.r * shade);
            p[1] = Byte(FELT.g * shade);
            p[2] = Byte(FELT.b * shade);
            p[3] = Byte(std::fmin(inside + 0.5f, 1.0f));
        }
    }
    return image;
}

RgbaImage TablePictures::ScoreBoard(int width, int height, double dividerAt) {
    CairoCanvas canvas(width, height);
    cairo_t* cr = canvas.Context();
    const double r = std::min(width, height) * 0.08;
    RoundedRect(cr, 2, 2, width - 4, height - 4, r);
    cairo_set_source_rgba(cr, 0.06, 0.09, 0.12, 0.82);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 3);
    cairo_set_source_rgba(cr, 0.85, 0.75, 0.45, 0.9);
    cairo_stroke(cr);
    // The line between the two teams (Differenzler: between the round and the game).
    cairo_move_to(cr, width * 0.06, height * dividerAt);
    cairo_line_to(cr, width * 0.94, height * dividerAt);
    cairo_set_line_width(cr, 1.5);
    cairo_set_source_rgba(cr, 0.85, 0.75, 0.45, 0.5);
    cairo_stroke(cr);
    return canvas.ToRgba();
}

std::vector<RgbaImage> TablePictures::TrumpfSigns(int cardType, int size) {
    const auto source = CardPictures::SourceForSet(std::string(CardPictures::SET_PREFIX) + std::to_string(cardType));
    std::vector<RgbaImage> signs;
    for (int k = 0; k < 11; ++k) {
        CairoCanvas canvas(size, size);
        cairo_t* cr = canvas.Context();
        cairo_arc(cr, size / 2.0, size / 2.0, size * 0.48, 0, 2 * PI);
        cairo_set_source_rgb(cr, 0.97, 0.97, 0.94);
        cairo_fill(cr);
        const double c = size / 2.0;
        const double s = size * 0.3;
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        if (k < 4 && source) {
            DrawnCardFaces::DrawSuit(cr, source->shapes[k], c, c, size * 0.62);
        } else if (k == 4 || k == 5) {
            // Undenufe points down, Obenabe up.
            const double dir = k == 4 ? 1 : -1;
            cairo_move_to(cr, c - s, c - dir * s * 0.6);
            cairo_line_to(cr, c + s, c - dir * s * 0.6);
            cairo_line_to(cr, c, c + dir * s * 0.9);
            cairo_close_path(cr);
            cairo_fill(cr);
        } else if (k == 6 || k == 7) {
            // Slalom: two small triangles, the first one giving the start.
            for (int half = 0; half < 2; ++half) {
                const double dir = ((k == 6) == (half == 0)) ? 1 : -1;
                const double cx = c + (half == 0 ? -s * 0.5 : s * 0.5);
                cairo_move_to(cr, cx - s * 0.45, c - dir * s * 0.4);
                cairo_line_to(cr, cx + s * 0.45, c - dir * s * 0.4);
                cairo_line_to(cr, cx, c + dir * s * 0.6);
                cairo_close_path(cr);
                cairo_fill(cr);
            }
        } else if (k == 10) {
            // The pass: an arrow to the right, handing the choice on.
            cairo_move_to(cr, c - s, c - s * 0.28);
            cairo_line_to(cr, c + s * 0.1, c - s * 0.28);
            cairo_line_to(cr, c + s * 0.1, c - s * 0.75);
            cairo_line_to(cr, c + s * 1.05, c);
            cairo_line_to(cr, c + s * 0.1, c + s * 0.75);
            cairo_line_to(cr, c + s * 0.1, c + s * 0.28);
            cairo_line_to(cr, c - s, c + s * 0.28);
            cairo_close_path(cr);
            cairo_fill(cr);
        } else {
            // Rows 7 and 8: the row's number.
            cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
            cairo_set_font_size(cr, size * 0.56);
            const char* digit = k == 8 ? "7" : "8";
            cairo_text_extents_t extents;
            cairo_text_extents(cr, digit, &extents);
            cairo_move_to(cr, c - extents.width / 2 - extents.x_bearing, c - extents.height / 2 - extents.y_bearing);
            cairo_show_text(cr, digit);
        }
        signs.push_back(canvas.ToRgba());
    }
    return signs;
}

RgbaImage TablePictures::Arrow(int size) {
    CairoCanvas canvas(size, size);
    cairo_t* cr = canvas.Context();
    const double c = size / 2.0;
    cairo_move_to(cr, c, size * 0.08);
    cairo_line_to(cr, size * 0.85, size * 0.5);
    cairo_line_to(cr, size * 0.62, size * 0.5);
    cairo_line_to(cr, size * 0.62, size * 0.92);
    cairo_line_to(cr, size * 0.38, size * 0.92);
    cairo_line_to(cr, size * 0.38, size * 0.5);
    cairo_line_to(cr, size * 0.15, size * 0.5);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 1.0, 0.85, 0.2);
    cairo_fill(cr);
    return canvas.ToRgba();
}

std::vector<RgbaImage> TablePictures::Smileys(int size) {
    std::vector<RgbaImage> faces;
    // Green and smiling, yellow and level, red and frowning.
    const double colours[3][3] = {{0.25, 0.75, 0.3}, {0.95, 0.8, 0.2}, {0.85, 0.25, 0.2}};
    const double mouthBend[3] = {0.12, 0.0, -0.12};
    for (int k = 0; k < 3; ++k) {
        CairoCanvas canvas(size, size);
        cairo_t* cr = canvas.Context();
        const double c = size / 2.0, r = size * 0.46;
        cairo_arc(cr, c, c, r, 0, 2 * PI);
        cairo_set_source_rgb(cr, colours[k][0], colours[k][1], colours[k][2]);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_set_line_width(cr, size * 0.05);
        cairo_stroke(cr);
        for (double side : {-1.0, 1.0}) {
            cairo_arc(cr, c + side * size * 0.16, c - size * 0.12, size * 0.06, 0, 2 * PI);
            cairo_fill(cr);
        }
        const double y = c + size * 0.18 - mouthBend[k] / 2 * size;
        cairo_move_to(cr, c - size * 0.2, y);
        cairo_curve_to(cr, c - size * 0.07, y + mouthBend[k] * size, c + size * 0.07, y + mouthBend[k] * size,
                       c + size * 0.2, y);
        cairo_stroke(cr);
        faces.push_back(canvas.ToRgba());
    }
    return faces;
}

std::shared_ptr<ImagePictureSource> TablePictures::Avatars() {
    static const auto avatars = std::make_shared<ImagePictureSource>(std::vector<RgbaImage>(4));
    return avatars;
}

void TablePictures::Install(SceneRenderer& renderer) {
    renderer.SetClearColor(BACKGROUND);
    auto single = [](RgbaImage image) {
        return std::make_shared<ImagePictureSource>(std::vector<RgbaImage>{std::move(image)});
    };
    renderer.SetPictureSource("carpet", single(Carpet(1000, 600)));
    // One board picture per variant, at each board's size: Schieber, Coiffeur, Differenzler.
    renderer.SetPictureSource("scoreboard", std::make_shared<ImagePictureSource>(std::vector<RgbaImage>{
                                                ScoreBoard(440, 400), ScoreBoard(440, 580), ScoreBoard(440, 440, DIFFERENZLER_DIVIDER)}));
    renderer.SetPictureSource("arrow", single(Arrow(64)));
    renderer.SetPictureSource("smileys", std::make_shared<ImagePictureSource>(Smileys(64)));
    renderer.SetPictureSource("avatars", Avatars());
    for (int type = 0; type < CardPictures::CARD_TYPE_COUNT; ++type)
        renderer.SetPictureSource("trumpfcolors_" + std::to_string(type),
                                  std::make_shared<ImagePictureSource>(TrumpfSigns(type, 64)));
}

}  // namespace varnok
