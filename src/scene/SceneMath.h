// Small vector, rectangle and affine-matrix types of the scene graph.
#pragma once

#include <cmath>

namespace varnok {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    friend constexpr bool operator==(const Vec2&, const Vec2&) = default;
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec2 XY() const { return {x, y}; }
    friend constexpr bool operator==(const Vec3&, const Vec3&) = default;

    static Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
    // Distance in the x-y plane, the one the table measures movements in.
    // What glibc's hypotf computes for finite sides (the same float, checked bit for bit), without
    // its call: every card move measures its way.
    static float Distance2D(Vec3 a, Vec3 b) {
        const double dx = b.x - a.x, dy = b.y - a.y;
        if (!std::isfinite(dx) || !std::isfinite(dy)) return std::hypot(b.x - a.x, b.y - a.y);
        return static_cast<float>(std::sqrt(dx * dx + dy * dy));
    }
};

// Axis-aligned rectangle; min corner bottom-left (y grows upwards).
struct Rect {
    float xMin = 0.0f;
    float yMin = 0.0f;
    float xMax = 0.0f;
    float yMax = 0.0f;

    constexpr float Width() const { return xMax - xMin; }
    constexpr float Height() const { return yMax - yMin; }
    constexpr Vec2 Center() const { return {(xMin + xMax) * 0.5f, (yMin + yMax) * 0.5f}; }
    // Edges count as inside.
    constexpr bool Contains(Vec2 p) const {
        return p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax;
    }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// A 3x4 affine matrix (rotation/scale in the left 3x3, translation in the last column).
// Column vectors: world = M * local.
struct Affine {
    float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

    static Affine Identity() { return {}; }
    // Translation * rotation * scale; the rotation is Euler degrees applied z first, then x,
    // then y (so a y-turn of 180 flips a picture that already has its z-turn).
    static Affine Trs(Vec3 position, Vec3 eulerDegrees, Vec3 scale);

    Affine operator*(const Affine& o) const;
    Vec3 TransformPoint(Vec3 p) const;
    Vec3 TransformVector(Vec3 v) const;  // no translation
    Vec3 Translation() const { return {m[0][3], m[1][3], m[2][3]}; }
    // False (and *out untouched) when the matrix is singular, e.g. a zero scale.
    bool Inverse(Affine* out) const;
};

}  // namespace varnok
