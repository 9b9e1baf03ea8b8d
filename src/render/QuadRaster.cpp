// Copies a picture onto a turned quad exactly as SDL's software renderer rasterises it, faster.
#include "render/QuadRaster.h"

#include <algorithm>
#include <cstdlib>

namespace varnok {

namespace {

// SDL keeps triangle corners on a grid of half pixels.
constexpr int FP_BITS = 1;

struct Point {
    int x = 0, y = 0;
};

// (b - a) x (c - a)
long long Cross(Point a, Point b, long long cx, long long cy) {
    return static_cast<long long>(b.x - a.x) * (cy - a.y) - static_cast<long long>(b.y - a.y) * (cx - a.x);
}

bool TopLeft(Point a, Point b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

// floor(n / d) for n >= 0, d > 0, by a reciprocal and one correction instead of a division.
struct Divider {
    long long d;
    double inverse;
    explicit Divider(long long divisor) : d(divisor), inverse(1.0 / static_cast<double>(divisor)) {}
    int operator()(long long n) const {
        long long q = static_cast<long long>(static_cast<double>(n) * inverse);
        if (q * d > n) --q;
        else if ((q + 1) * d <= n) ++q;
        return static_cast<int>(q);
    }
};

void Triangle(const QuadRaster::Pixels& picture, const QuadRaster::Target& target, Point d0, Point d1, Point d2,
              Point s0, Point s1, Point s2) {
    long long area = Cross(d0, d1, d2.x, d2.y);
    if (area == 0) return;
    // The bounding box in whole pixels, as SDL takes it (the right and bottom edge may fall out).
    const int xMin = std::min({d0.x, d1.x, d2.x}), xMax = std::max({d0.x, d1.x, d2.x});
    const int yMin = std::min({d0.y, d1.y, d2.y}), yMax = std::max({d0.y, d1.y, d2.y});
    const int boxX = xMin >> FP_BITS, boxY = yMin >> FP_BITS;
    const int boxW = (xMax - xMin) >> FP_BITS, boxH = (yMax - yMin) >> FP_BITS;
    // Texel coordinates reach the picture's far edge only at its corners: pull them in by one.
    {
        const int sxMin = std::min({s0.x, s1.x, s2.x}), sxMax = std::max({s0.x, s1.x, s2.x});
        const int syMin = std::min({s0.y, s1.y, s2.y}), syMax = std::max({s0.y, s1.y, s2.y});
        if (sxMax > sxMin)
            for (Point* s : {&s0, &s1, &s2})
                if (s->x == sxMax) --s->x;
        if (syMax > syMin)
            for (Point* s : {&s0, &s1, &s2})
                if (s->y == syMax) --s->y;
    }
    const int x0 = std::max(boxX, 0), y0 = std::max(boxY, 0);
    const int x1 = std::min(boxX + boxW, target.width), y1 = std::min(boxY + boxH, target.height);
    if (x1 <= x0 || y1 <= y0) return;

    const bool clockwise = area > 0;
    area = std::llabs(area);
    long long d2d1y = static_cast<long long>(d1.y - d2.y) << FP_BITS;
    long long d0d2y = static_cast<long long>(d2.y - d0.y) << FP_BITS;
    long long d1d0y = static_cast<long long>(d0.y - d1.y) << FP_BITS;
    long long d1d2x = static_cast<long long>(d2.x - d1.x) << FP_BITS;
    long long d2d0x = static_cast<long long>(d0.x - d2.x) << FP_BITS;
    long long d0d1x = static_cast<long long>(d1.x - d0.x) << FP_BITS;
    // Pixel centres.
    const long long px = (static_cast<long long>(x0) << FP_BITS) + (1 << FP_BITS) / 2;
    const long long py = (static_cast<long long>(y0) << FP_BITS) + (1 << FP_BITS) / 2;
    long long w0Row = Cross(d1, d2, px, py), w1Row = Cross(d2, d0, px, py), w2Row = Cross(d0, d1, px, py);
    if (!clockwise) {
        d2d1y = -d2d1y, d0d2y = -d0d2y, d1d0y = -d1d0y;
        d1d2x = -d1d2x, d2d0x = -d2d0x, d0d1x = -d0d1x;
        w0Row = -w0Row, w1Row = -w1Row, w2Row = -w2Row;
    }
    const long long bias0 = TopLeft(d1, d2, clockwise) ? 0 : -1;
    const long long bias1 = TopLeft(d2, d0, clockwise) ? 0 : -1;
    const long long bias2 = TopLeft(d0, d1, clockwise) ? 0 : -1;
    // Inside, the weights are barycentric (w0 + w1 + w2 = area, none negative), so the texel is
    // floor((w0 s0 + w1 s1 + w2 s2) / area): a numerator that grows by a constant per pixel.
    const long long s2s0x = s0.x - s2.x, s2s1x = s1.x - s2.x, s2s0y = s0.y - s2.y, s2s1y = s1.y - s2.y;
    const long long s2AreaX = s2.x * area, s2AreaY = s2.y * area;
    const long long stepU = d2d1y * s2s0x + d0d2y * s2s1x, stepV = d2d1y * s2s0y + d0d2y * s2s1y;
    const Divider divide(area);

    for (int y = y0; y < y1; ++y) {
        long long w0 = w0Row, w1 = w1Row, w2 = w2Row;
        long long u = w0 * s2s0x + w1 * s2s1x + s2AreaX;
        long long v = w0 * s2s0y + w1 * s2s1y + s2AreaY;
        std::uint32_t* row = target.data + static_cast<std::ptrdiff_t>(y) * target.pitch;
        for (int x = x0; x < x1; ++x) {
            if (w0 + bias0 >= 0 && w1 + bias1 >= 0 && w2 + bias2 >= 0) {
                const int tx = divide(u), ty = divide(v);
                row[x] = picture.data[static_cast<std::ptrdiff_t>(ty) * picture.pitch + tx];
            }
            w0 += d2d1y;
            w1 += d0d2y;
            w2 += d1d0y;
            u += stepU;
            v += stepV;
        }
        w0Row += d1d2x;
        w1Row += d2d0x;
        w2Row += d0d1x;
    }
}

}  // namespace

void QuadRaster::Draw(const Pixels& picture, const Target& target, const int xs[4], const int ys[4]) {
    if (picture.data == nullptr || target.data == nullptr || picture.width <= 0 || picture.height <= 0) return;
    Point d[4];
    for (int i = 0; i < 4; ++i) d[i] = {xs[i] * (1 << FP_BITS), ys[i] * (1 << FP_BITS)};
    const Point s[4] = {{0, 0}, {picture.width, 0}, {picture.width, picture.height}, {0, picture.height}};
    Triangle(picture, target, d[0], d[1], d[2], s[0], s[1], s[2]);
    Triangle(picture, target, d[0], d[2], d[3], s[0], s[2], s[3]);
}

}  // namespace varnok
