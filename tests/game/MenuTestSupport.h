// The window's scenes on a real SDL window under Xvfb, driven by SDL's own mouse and key events.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "../render/XvfbDisplay.h"
#include "app/game/GameKeys.h"
#include "app/game/GameWindow.h"
#include "app/game/TablePictures.h"
#include "app/game/WindowScenes.h"
#include "menu/AdController.h"
#include "menu/MenuGameController.h"
#include "menu/MenuScene.h"
#include "scene/FrameLoop.h"
#include "platform/Localisation.h"
#include "platform/Preferences.h"
#include "scene/Scene.h"
#include "render/SceneRenderer.h"
#include "render/SdlWindow.h"
#include "render/UiPictures.h"
#include "ui/UiLayer.h"
#include "ui/UiPopup.h"
#include "ui/UiWidget.h"

namespace varnok::test {

// The scenes as the game window runs them, with the window's own event wiring.
class MenuWindow {
public:
    MenuWindow(SdlWindow& window, Preferences& preferences, Localisation& texts, std::string startScene = "MenuScene",
               std::optional<LanOptions> lan = std::nullopt, LanOptions menuLan = {},
               std::optional<std::filesystem::path> savedGameFile = {},
               std::optional<OnlineOptions> online = std::nullopt, OnlineOptions menuOnline = {},
               const std::function<void(GameSessionOptions&)>& tune = {}, WebService* web = nullptr,
               const std::filesystem::path& webDir = {})
        : window(window), renderer(window.Renderer()) {
        GameSessionOptions options;
        options.seed = 11;
        options.dialogs = true;
        options.savedGameFile = std::move(savedGameFile);
        options.lan = std::move(lan);
        options.menuLan = std::move(menuLan);
        options.online = std::move(online);
        options.menuOnline = std::move(menuOnline);
        if (tune) tune(options);
        scenes = std::make_unique<WindowScenes>(loop, preferences, texts, ads, options, startScene, web, webDir);
        scenes->onTextInput = [](bool on) {
            if (on) SDL_StartTextInput();
            else SDL_StopTextInput();
        };
        scenes->SetPixelSize(window.PixelWidth(), window.PixelHeight());
        TablePictures::Install(renderer);
        UiPictures::Install(renderer);
        renderer.SetImmediateCardScaling(true);
        events.onPointer = [this](const PointerEvent& event) { scenes->OnPointer(event); };
        events.onKey = [this](int keycode, int modifiers) {
            if (const auto key = UiKeyFromSdl(keycode, modifiers)) scenes->OnKey(*key);
        };
        events.onText = [this](const char* text) { scenes->OnText(text); };
        events.onWheel = [this](const PointerEvent& event, int steps) { scenes->OnWheel(event, steps); };
        events.onFocus = [this](bool gained) { scenes->OnFocus(gained); };
        events.onBack = [this] {
            if (scenes->OnBack()) quit = true;
        };
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    MenuScene& Menu() const { return *scenes->Menu(); }
    MenuGameController& Controller() const { return scenes->Menu()->Controller(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            window.PumpEvents(scenes->GetScene(), events);
            loop.Advance(GameWindow::VIRTUAL_FRAME_SECONDS);
        }
    }
    // Until the scene change and every pop-up's motion are over.
    void Settle() { Frames(40); }

    Vec2 PixelOf(const UiWidget& widget) const {
        const Vec3 at = widget.Object().Position();
        const Scene& scene = const_cast<WindowScenes&>(*scenes).GetScene();
        const int h = window.PixelHeight();
        const Vec2 screen = scene.Canvas().CanvasToScreen(at.XY(), window.PixelWidth(), h);
        return {screen.x, static_cast<float>(h) - screen.y};
    }
    void Push(Uint32 type, Vec2 at) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = static_cast<Sint32>(at.x);
        event.button.y = static_cast<Sint32>(at.y);
        SDL_PushEvent(&event);
    }
    void ClickAt(Vec2 pixel) {
        Push(SDL_MOUSEBUTTONDOWN, pixel);
        Push(SDL_MOUSEBUTTONUP, pixel);
        Frames(1);
    }
    void Click(const UiWidget& widget) { ClickAt(PixelOf(widget)); }
    // The wheel turned `steps` notches up (> 0) or down with the pointer at `at`.
    void Wheel(Vec2 at, int steps) {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = steps;
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        event.wheel.mouseX = static_cast<Sint32>(at.x);
        event.wheel.mouseY = static_cast<Sint32>(at.y);
        SDL_PushEvent(&event);
        Frames(1);
    }
    void Key(SDL_Keycode key, Uint16 mod = 0) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        event.key.keysym.mod = mod;
        SDL_PushEvent(&event);
        event.type = SDL_KEYUP;
        SDL_PushEvent(&event);
        Frames(1);
    }
    void Type(const std::string& text) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        std::snprintf(event.text.text, sizeof event.text.text, "%s", text.c_str());
        SDL_PushEvent(&event);
        Frames(1);
    }
    // Empties a focused text field and types the text.
    void Retype(const UiWidget& field, const std::string& text) {
        Click(field);
        Key(SDLK_END);
        for (int i = 0; i < 40; ++i) Key(SDLK_BACKSPACE);
        if (!text.empty()) Type(text);
    }
    // A screenshot to $VARNOK_MENU_SHOTS/<name>.png when that folder is given.
    void Shot(const std::string& name) {
        const char* dir = std::getenv("VARNOK_MENU_SHOTS");
        if (!dir || !*dir) return;
        renderer.Draw(scenes->GetScene());
        window.SaveScreenshot(std::filesystem::path(dir) / (name + ".png"));
        window.Present();
    }

    SdlWindow& window;
    FrameLoop loop;
    AdController ads;
    SceneRenderer renderer;
    std::unique_ptr<WindowScenes> scenes;
    WindowEvents events;
    bool quit = false;
};

// One Xvfb for the suite and a software window per test.
class MenuWindowSuite : public XvfbSuite<> {
protected:
    void SetUp() override {
        if (!XvfbRunning()) GTEST_SKIP() << "Xvfb is not available";
        std::string error;
        window = SdlWindow::Open(TestWindowOptions(), &error);
        ASSERT_TRUE(window) << error;
        texts.Load(2);
    }
    MenuWindow& Open(std::string startScene = "MenuScene", std::optional<std::filesystem::path> savedGameFile = {}) {
        menu = std::make_unique<MenuWindow>(*window, preferences, texts, std::move(startScene), std::nullopt,
                                            LanOptions{}, std::move(savedGameFile));
        menu->Settle();
        return *menu;
    }
    void TearDown() override {
        menu.reset();
        window.reset();
    }

    std::unique_ptr<SdlWindow> window;
    Preferences preferences;
    Localisation texts;
    std::unique_ptr<MenuWindow> menu;
};

}  // namespace varnok::test
