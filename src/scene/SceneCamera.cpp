// Camera fitting and canvas scaling: the two coordinate spaces against window pixels.
#include "scene/SceneCamera.h"

#include <algorithm>
#include <cmath>

namespace varnok {

void SceneCamera::SetDesignSize(float width, float height) {
    if (width > 0.0f) designWidth_ = width;
    if (height > 0.0f) designHeight_ = height;
    UpdateVisibleSize();
}

void SceneCamera::SetPixelSize(int width, int height) {
    pixelWidth_ = std::max(width, 1);
    pixelHeight_ = std::max(height, 1);
    UpdateVisibleSize();
}

void SceneCamera::UpdateVisibleSize() {
    const float aspect = static_cast<float>(pixelWidth_) / static_cast<float>(pixelHeight_);
    visibleHeight_ = std::max(designHeight_, designWidth_ / aspect);
    visibleWidth_ = visibleHeight_ * aspect;
}

Rect SceneCamera::SafeArea() const {
    if (hasSafeArea_) return safeArea_;
    return {0.0f, 0.0f, static_cast<float>(pixelWidth_), static_cast<float>(pixelHeight_)};
}

Rect SceneCamera::VisibleRect() const {
    const float hw = VisibleWidth() * 0.5f, hh = VisibleHeight() * 0.5f;
    return {center_.x - hw, center_.y - hh, center_.x + hw, center_.y + hh};
}

float SceneCamera::PixelsPerUnit() const {
    return static_cast<float>(pixelHeight_) / VisibleHeight();
}

Vec2 SceneCamera::ScreenToWorld(Vec2 screen) const {
    const float ppu = PixelsPerUnit();
    return {center_.x + (screen.x - pixelWidth_ * 0.5f) / ppu,
            center_.y + (screen.y - pixelHeight_ * 0.5f) / ppu};
}

Vec2 SceneCamera::WorldToScreen(Vec2 world) const {
    const float ppu = PixelsPerUnit();
    return {(world.x - center_.x) * ppu + pixelWidth_ * 0.5f,
            (world.y - center_.y) * ppu + pixelHeight_ * 0.5f};
}

float UiCanvas::ScaleFactor(int pixelWidth, int pixelHeight) const {
    const double logW = std::log2(std::max(pixelWidth, 1) / static_cast<double>(referenceWidth_));
    const double logH = std::log2(std::max(pixelHeight, 1) / static_cast<double>(referenceHeight_));
    const double m = std::clamp(static_cast<double>(match_), 0.0, 1.0);
    return static_cast<float>(std::exp2(logW + (logH - logW) * m));
}

Vec2 UiCanvas::ScreenToCanvas(Vec2 screen, int pixelWidth, int pixelHeight) const {
    const float s = ScaleFactor(pixelWidth, pixelHeight);
    return {(screen.x - pixelWidth * 0.5f) / s, (screen.y - pixelHeight * 0.5f) / s};
}

Vec2 UiCanvas::CanvasToScreen(Vec2 canvas, int pixelWidth, int pixelHeight) const {
    const float s = ScaleFactor(pixelWidth, pixelHeight);
    return {canvas.x * s + pixelWidth * 0.5f, canvas.y * s + pixelHeight * 0.5f};
}

}  // namespace varnok
