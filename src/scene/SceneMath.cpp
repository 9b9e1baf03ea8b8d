// Affine matrix arithmetic of the scene graph.
#include "scene/SceneMath.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace varnok {

namespace {

// Quarter turns come out exact, so turned pictures keep exact corners.
void SinCosDegreesUncached(float degrees, float* s, float* c) {
    // fmod is exact, so inside one turn it would return the value unchanged.
    double d = static_cast<double>(degrees);
    if (!(d > -360.0 && d < 360.0)) d = std::fmod(d, 360.0);
    if (d < 0) d += 360.0;
    if (d == 0.0) {
        *s = 0;
        *c = 1;
        return;
    }
    if (d == 90.0) {
        *s = 1;
        *c = 0;
        return;
    }
    if (d == 180.0) {
        *s = 0;
        *c = -1;
        return;
    }
    if (d == 270.0) {
        *s = -1;
        *c = 0;
        return;
    }
    double r = d * std::numbers::pi / 180.0;
    *s = static_cast<float>(std::sin(r));
    *c = static_cast<float>(std::cos(r));
}

// A hand fan turns its cards by a few angles again and again: remember recent ones.
void SinCosDegrees(float degrees, float* s, float* c) {
    if (degrees == 0.0f) {
        *s = 0;
        *c = 1;
        return;
    }
    struct Entry {
        std::uint32_t bits = 0;  // 0 (the angle 0) never reaches the table
        float s = 0, c = 1;
    };
    thread_local std::array<Entry, 64> cache{};
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(degrees);
    Entry& e = cache[(bits ^ (bits >> 13) ^ (bits >> 23)) & 63u];
    if (e.bits != bits) {
        e.bits = bits;
        SinCosDegreesUncached(degrees, &e.s, &e.c);
    }
    *s = e.s;
    *c = e.c;
}

}  // namespace

Affine Affine::Trs(Vec3 position, Vec3 eulerDegrees, Vec3 scale) {
    float sx, cx, sy, cy, sz, cz;
    SinCosDegrees(eulerDegrees.x, &sx, &cx);
    SinCosDegrees(eulerDegrees.y, &sy, &cy);
    SinCosDegrees(eulerDegrees.z, &sz, &cz);
    // R = Ry * Rx * Rz
    const float r[3][3] = {
        {cy * cz + sy * sx * sz, -cy * sz + sy * sx * cz, sy * cx},
        {cx * sz, cx * cz, -sx},
        {-sy * cz + cy * sx * sz, sy * sz + cy * sx * cz, cy * cx},
    };
    Affine a;
    const float s[3] = {scale.x, scale.y, scale.z};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) a.m[i][j] = r[i][j] * s[j];
    }
    a.m[0][3] = position.x;
    a.m[1][3] = position.y;
    a.m[2][3] = position.z;
    return a;
}

Affine Affine::operator*(const Affine& o) const {
    Affine out;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            float v = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
            if (j == 3) v += m[i][3];
            out.m[i][j] = v;
        }
    }
    return out;
}

Vec3 Affine::TransformPoint(Vec3 p) const {
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

Vec3 Affine::TransformVector(Vec3 v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
            m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

bool Affine::Inverse(Affine* out) const {
    const double a = m[0][0], b = m[0][1], c = m[0][2];
    const double d = m[1][0], e = m[1][1], f = m[1][2];
    const double g = m[2][0], h = m[2][1], k = m[2][2];
    const double A = e * k - f * h, B = -(d * k - f * g), C = d * h - e * g;
    const double det = a * A + b * B + c * C;
    if (std::fabs(det) < 1e-12) return false;
    const double inv[3][3] = {
        {A / det, -(b * k - c * h) / det, (b * f - c * e) / det},
        {B / det, (a * k - c * g) / det, -(a * f - c * d) / det},
        {C / det, -(a * h - b * g) / det, (a * e - b * d) / det},
    };
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) out->m[i][j] = static_cast<float>(inv[i][j]);
        out->m[i][3] =
            static_cast<float>(-(inv[i][0] * m[0][3] + inv[i][1] * m[1][3] + inv[i][2] * m[2][3]));
    }
    return true;
}

}  // namespace varnok
