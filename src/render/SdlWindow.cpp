// The game's one SDL2 window and renderer: events in, frames out, screenshots.
#include "render/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "platform/Debug.h"
#include "scene/Scene.h"
#include "render/ImageFiles.h"

namespace varnok {

namespace {

bool HintSet(const char* name) {
    const char* value = SDL_GetHint(name);
    return value != nullptr && *value != '\0';
}

// GL_RENDERER of the current GL context, empty without one.
std::string CurrentGlRenderer() {
    if (SDL_GL_GetCurrentContext() == nullptr) return {};
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int GL_RENDERER = 0x1F01;
    const unsigned char* text = getString ? getString(GL_RENDERER) : nullptr;
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// The GL renderer an SDL renderer draws with (SDL leaves its context current); empty when it
// does not draw through GL.
std::string GlRendererOf(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return {};
    return std::string(info.name).rfind("opengl", 0) == 0 ? CurrentGlRenderer() : std::string();
}

// What the GL would draw with, asked on a throwaway window so that the game's window is not
// remade for GL when the answer is no. (A CPU GL's libraries stay mapped, some 55 MB resident.)
std::string ProbeGlRenderer() {
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (probe == nullptr) return {};
    std::string name;
    if (SDL_GLContext context = SDL_GL_CreateContext(probe)) {
        name = CurrentGlRenderer();
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(probe);
    return name;
}

// Mesa's and others' CPU rasterisers.
bool DrawsOnCpu(std::string glRenderer) {
    std::transform(glRenderer.begin(), glRenderer.end(), glRenderer.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* cpu : {"llvmpipe", "softpipe", "software rasterizer", "swrast", "swiftshader"})
        if (glRenderer.find(cpu) != std::string::npos) return true;
    return false;
}

}  // namespace

void SdlWindow::ApplyDesign(Scene& scene) {
    scene.Camera().SetDesignSize(DESIGN_WIDTH / 100.0f, DESIGN_HEIGHT / 100.0f);
    scene.Canvas().SetReferenceSize(DESIGN_WIDTH, DESIGN_HEIGHT);
}

std::unique_ptr<SdlWindow> SdlWindow::Open(const WindowOptions& options, std::string* error) {
    auto fail = [&](const char* what) -> std::unique_ptr<SdlWindow> {
        if (error) *error = std::string(what) + ": " + SDL_GetError();
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("cannot start SDL video");
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    int width = options.width, height = options.height;
    SDL_Rect usable{};
    if (options.fitDisplay && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        width = std::min(width, usable.w);
        height = std::min(height, usable.h);
    }
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          width, height, flags);
    if (window == nullptr) {
        auto result = fail("cannot open a window");
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return result;
    }
    // Draw calls queue up and reach the driver together. The software renderer's frame goes to
    // the window directly, not through a GL texture (which would bring the CPU GL back).
    // Both are defaults: SDL_RENDER_BATCHING and SDL_FRAMEBUFFER_ACCELERATION still decide.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const Uint32 vsync = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    SDL_Renderer* renderer = nullptr;
    std::string glRenderer;
    bool software = options.software;
    if (!software && !options.cpuGl && !HintSet(SDL_HINT_RENDER_DRIVER)) {
        const std::string probed = ProbeGlRenderer();
        software = DrawsOnCpu(probed);
        if (software)
            Debug::LogFormat("varnok: the GL ({}) draws on the CPU; SDL's software renderer is cheaper", probed);
    }
    if (!software) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | vsync);
        if (renderer != nullptr) glRenderer = GlRendererOf(renderer);
    }
    // No accelerated renderer (no GL, a bare X server) or only a CPU one: the software one draws.
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) {
        auto result = fail("cannot create a renderer");
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return result;
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    auto result = std::unique_ptr<SdlWindow>(new SdlWindow(window, renderer));
    SDL_RendererInfo info{};
    result->rendererName_ = SDL_GetRendererInfo(renderer, &info) == 0 && info.name ? info.name : "?";
    result->glRenderer_ = glRenderer;
    return result;
}

SdlWindow::~SdlWindow() {
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int SdlWindow::PixelWidth() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int SdlWindow::PixelHeight() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

Vec2 SdlWindow::WindowToPixels(int x, int y) const {
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &pw, &ph);
    const float sx = ww > 0 ? static_cast<float>(pw) / ww : 1.0f;
    const float sy = wh > 0 ? static_cast<float>(ph) / wh : 1.0f;
    return {x * sx, y * sy};
}

PointerEvent SdlWindow::MakePointer(PointerPhase phase, int pointer, Vec2 sdlPixels, const Scene& scene) const {
    const int w = PixelWidth(), h = PixelHeight();
    PointerEvent event;
    event.phase = phase;
    event.pointer = pointer;
    event.screen = {sdlPixels.x, static_cast<float>(h) - sdlPixels.y};
    event.world = scene.Camera().ScreenToWorld(event.screen);
    event.canvas = scene.Canvas().ScreenToCanvas(event.screen, w, h);
    return event;
}

void SdlWindow::HandleEvent(const SDL_Event& event, const Scene& scene, const WindowEvents& events) {
    auto pointer = [&](PointerPhase phase, int id, Vec2 at) {
        if (events.onPointer) events.onPointer(MakePointer(phase, id, at, scene));
    };
    switch (event.type) {
        case SDL_QUIT: quit_ = true; break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && events.onResize)
                events.onResize(PixelWidth(), PixelHeight());
            if ((event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                 event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) &&
                events.onFocus)
                events.onFocus(event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym != SDLK_ESCAPE && event.key.keysym.sym != SDLK_AC_BACK && events.onKey)
                events.onKey(static_cast<int>(event.key.keysym.sym), static_cast<int>(event.key.keysym.mod));
            break;
        case SDL_TEXTINPUT:
            if (events.onText) events.onText(event.text.text);
            break;
        case SDL_KEYUP:
            if ((event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK) && events.onBack)
                events.onBack();
            break;
        // Touches arrive as finger events; SDL's mouse copies of them would count twice.
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            mouseDown_ = true;
            pointer(PointerPhase::Press, -1, WindowToPixels(event.button.x, event.button.y));
            break;
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID || !events.onWheel) break;
            const int steps = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            if (steps == 0) break;
            events.onWheel(MakePointer(PointerPhase::Drag, -1, WindowToPixels(event.wheel.mouseX, event.wheel.mouseY), scene),
                           steps);
            break;
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            pointer(PointerPhase::Drag, -1, WindowToPixels(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !mouseDown_)
                break;
            mouseDown_ = false;
            pointer(PointerPhase::Release, -1, WindowToPixels(event.button.x, event.button.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const PointerPhase phase = event.type == SDL_FINGERDOWN   ? PointerPhase::Press
                                       : event.type == SDL_FINGERUP ? PointerPhase::Release
                                                                    : PointerPhase::Drag;
            const Vec2 at{event.tfinger.x * PixelWidth(), event.tfinger.y * PixelHeight()};
            pointer(phase, static_cast<int>(event.tfinger.fingerId & 0x7fffffff), at);
            break;
        }
        default: break;
    }
}

void SdlWindow::PumpEvents(const Scene& scene, const WindowEvents& events) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event, scene, events);
}

void SdlWindow::Present() { SDL_RenderPresent(renderer_); }

RgbaImage SdlWindow::ReadPixels() const {
    RgbaImage image(PixelWidth(), PixelHeight());
    if (image.Empty() ||
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.pixels.data(), image.Pitch()) != 0)
        return {};
    // The frame buffer has no meaningful alpha; a screenshot is opaque.
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    return image;
}

bool SdlWindow::SaveScreenshot(const std::filesystem::path& file, std::string* error) const {
    RgbaImage image = ReadPixels();
    if (image.Empty()) {
        if (error) *error = std::string("cannot read the frame: ") + SDL_GetError();
        return false;
    }
    return SavePng(image, file, error);
}

}  // namespace varnok
