// The game's one SDL2 window and renderer: events in, frames out, screenshots.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "scene/SceneMath.h"
#include "render/RgbaImage.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace varnok {

class Scene;

struct WindowOptions {
    std::string title = "Varnok";
    int width = 1280;  // window points; the drawable may have more pixels on a high-DPI screen
    int height = 720;
    bool vsync = true;  // off for benchmarks
    bool hidden = false;
    bool software = false;  // SDL's software renderer, the same pixels everywhere (tests)
    // Keep an OpenGL renderer even when the GL draws on the CPU (Mesa's llvmpipe under Xvfb).
    // Otherwise such a GL gives way to SDL's software renderer, which costs a fraction of the
    // CPU time for the same frames. SDL_RENDER_DRIVER, when set, always has the last word.
    bool cpuGl = false;
    // Shrink a size larger than the display's usable area to it, so the window opens on screen
    // (a stored size from another screen would otherwise put it partly outside).
    bool fitDisplay = false;
};

enum class PointerPhase { Press, Drag, Release };

struct PointerEvent {
    PointerPhase phase = PointerPhase::Press;
    int pointer = -1;  // -1 the mouse, else the finger id
    Vec2 screen;       // drawable pixels from the bottom-left, y upwards (the camera's screen)
    Vec2 world;        // the same point in world units
    Vec2 canvas;       // and in canvas pixels
};

struct WindowEvents {
    std::function<void(const PointerEvent&)> onPointer;
    std::function<void()> onBack;  // Escape or the Android back key
    std::function<void(int, int)> onResize;  // new drawable size in pixels
    // A key pressed (SDL key code and modifier bits; repeats included), other than Escape.
    std::function<void(int, int)> onKey;
    // Typed text, UTF-8, while text input is on.
    std::function<void(const char*)> onText;
    // The mouse wheel turned where the pointer is: steps > 0 away from the user (up).
    std::function<void(const PointerEvent&, int)> onWheel;
    // The window gained (true) or lost the keyboard focus.
    std::function<void(bool)> onFocus;
};

class SdlWindow {
public:
    // The design resolution: the window opens at this size, and ApplyDesign fits a world area
    // of 12.8 x 7.2 units (1280 x 720 pixels at 100 per unit) and a canvas of 1280 x 720 into it.
    static constexpr int DESIGN_WIDTH = 1280;
    static constexpr int DESIGN_HEIGHT = 720;
    static void ApplyDesign(Scene& scene);

    // Nothing, with `error` filled, when no display or renderer is available.
    static std::unique_ptr<SdlWindow> Open(const WindowOptions& options, std::string* error = nullptr);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    SDL_Window* Handle() const { return window_; }
    SDL_Renderer* Renderer() const { return renderer_; }
    // SDL's name of the renderer in use ("software", "opengl", ...).
    const std::string& RendererName() const { return rendererName_; }
    // The GL's own name of its renderer when SDL draws through GL ("llvmpipe ...", a GPU), else empty.
    const std::string& GlRenderer() const { return glRenderer_; }
    // The drawable size in pixels (more than the window's points on a high-DPI screen).
    int PixelWidth() const;
    int PixelHeight() const;
    bool QuitRequested() const { return quit_; }

    // Handles every waiting event. Pointer positions go through the scene's camera and canvas.
    void PumpEvents(const Scene& scene, const WindowEvents& events);
    void HandleEvent(const SDL_Event& event, const Scene& scene, const WindowEvents& events);
    void Present();
    // The frame drawn so far (read it before Present).
    RgbaImage ReadPixels() const;
    bool SaveScreenshot(const std::filesystem::path& file, std::string* error = nullptr) const;

private:
    SdlWindow(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {}
    PointerEvent MakePointer(PointerPhase phase, int pointer, Vec2 sdlPixels, const Scene& scene) const;
    Vec2 WindowToPixels(int x, int y) const;

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    std::string rendererName_;
    std::string glRenderer_;
    bool quit_ = false;
    bool mouseDown_ = false;
};

}  // namespace varnok
