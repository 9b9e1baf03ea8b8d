// The camera that fits a design area into the window, and the UI canvas of reference pixels.
#pragma once

#include "scene/SceneMath.h"

namespace varnok {

// Screen coordinates are window pixels from the bottom-left corner, y upwards (a renderer
// turns SDL's top-left y into PixelHeight() - y once, at the edge).
class SceneCamera {
  public:
    SceneCamera() { UpdateVisibleSize(); }
    // The world area that must always be visible; the window's aspect widens one side.
    void SetDesignSize(float width, float height);
    float DesignWidth() const { return designWidth_; }
    float DesignHeight() const { return designHeight_; }
    // World point at the middle of the window.
    void SetCenter(Vec2 center) { center_ = center; }
    Vec2 Center() const { return center_; }
    // The window's drawable size; set by the renderer (tests pick any).
    void SetPixelSize(int width, int height);
    int PixelWidth() const { return pixelWidth_; }
    int PixelHeight() const { return pixelHeight_; }
    // Safe area in screen pixels (defaults to the whole window).
    void SetSafeArea(Rect pixels) {
        safeArea_ = pixels;
        hasSafeArea_ = true;
    }
    Rect SafeArea() const;

    // Size of the visible world area, and its rectangle.
    float VisibleWidth() const { return visibleWidth_; }
    float VisibleHeight() const { return visibleHeight_; }
    Rect VisibleRect() const;
    float PixelsPerUnit() const;

    Vec2 ScreenToWorld(Vec2 screen) const;
    Vec2 WorldToScreen(Vec2 world) const;

  private:
    // The table asks for the visible size on every card it lays out: kept, not recomputed.
    void UpdateVisibleSize();

    float designWidth_ = 16.0f;
    float designHeight_ = 9.0f;
    Vec2 center_{};
    int pixelWidth_ = 1280;
    int pixelHeight_ = 720;
    float visibleWidth_ = 16.0f;
    float visibleHeight_ = 9.0f;
    Rect safeArea_{};
    bool hasSafeArea_ = false;
};

// Canvas of reference pixels scaled to the window; matchWidthOrHeight 0 follows the width,
// 1 the height, values between blend logarithmically.
class UiCanvas {
  public:
    void SetReferenceSize(float width, float height) {
        referenceWidth_ = width;
        referenceHeight_ = height;
    }
    float ReferenceWidth() const { return referenceWidth_; }
    float ReferenceHeight() const { return referenceHeight_; }
    void SetMatchWidthOrHeight(float match) { match_ = match; }
    float MatchWidthOrHeight() const { return match_; }

    // Window pixels per canvas pixel for a window of the given size.
    float ScaleFactor(int pixelWidth, int pixelHeight) const;
    // Canvas coordinates: origin at the window's centre, y upwards.
    Vec2 ScreenToCanvas(Vec2 screen, int pixelWidth, int pixelHeight) const;
    Vec2 CanvasToScreen(Vec2 canvas, int pixelWidth, int pixelHeight) const;

  private:
    float referenceWidth_ = 1920.0f;
    float referenceHeight_ = 1080.0f;
    float match_ = 0.5f;
};

}  // namespace varnok
