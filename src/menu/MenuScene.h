// The menu scene ("MenuScene"): its scene graph, its widgets and its controller on one frame loop.
#pragma once

#include <memory>
#include <string>

#include "scene/Scene.h"
#include "ui/UiInput.h"

namespace varnok {

class AdController;
class FrameLoop;
class Localisation;
class MenuGameController;
class Preferences;
class UiLayer;

class MenuScene {
public:
    static constexpr const char* NAME = "MenuScene";

    // Everything passed must outlive the scene. The menu starts at once (Start).
    MenuScene(FrameLoop& loop, Preferences& preferences, Localisation& texts, AdController& adController);
    ~MenuScene();
    MenuScene(const MenuScene&) = delete;
    MenuScene& operator=(const MenuScene&) = delete;

    Scene& GetScene() { return scene; }
    UiLayer& Ui() const { return *layer; }
    MenuGameController& Controller() const { return *controller; }

    void SetPixelSize(int width, int height);
    bool OnPointer(UiPointerPhase phase, int pointer, Vec2 canvas);
    bool OnKey(UiKey key);
    void OnText(const std::string& utf8);
    // Escape: true when the app should quit (nothing open to cancel).
    bool OnBack();

private:
    Scene scene;
    std::unique_ptr<UiLayer> layer;
    std::unique_ptr<MenuGameController> controller;
};

}  // namespace varnok
