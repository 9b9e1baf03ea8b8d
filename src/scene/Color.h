// RGBA colour with float channels 0..1, as tints and text colours use it.
#pragma once

namespace varnok {

struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1.0f)
        : r(red), g(green), b(blue), a(alpha) {}

    // Channels given as 0..255, the way artists quote them.
    static constexpr Color FromBytes(int red, int green, int blue, int alpha = 255) {
        return {red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f};
    }

    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    friend constexpr bool operator==(const Color&, const Color&) = default;
};

namespace Colors {
inline constexpr Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color BLACK{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color RED{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color GREEN{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color BLUE{0.0f, 0.0f, 1.0f, 1.0f};
// The engine's yellow: (1, 0.92, 0.016).
inline constexpr Color YELLOW{1.0f, 0.92156863f, 0.015686275f, 1.0f};
inline constexpr Color GREY{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color CLEAR{0.0f, 0.0f, 0.0f, 0.0f};
}  // namespace Colors

}  // namespace varnok
