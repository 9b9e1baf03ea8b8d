// The menu scene ("MenuScene"): its scene graph, its widgets and its controller on one frame loop.
#include "menu/MenuScene.h"

#include "menu/MenuGameController.h"
#include "ui/UiLayer.h"
#include "ui/UiLook.h"

namespace varnok {

MenuScene::MenuScene(FrameLoop& loop, Preferences& preferences, Localisation& texts, AdController& adController) {
    scene.Canvas().SetReferenceSize(UiLook::REFERENCE_WIDTH, UiLook::REFERENCE_HEIGHT);
    layer = std::make_unique<UiLayer>(scene, loop);
    controller = std::make_unique<MenuGameController>(*layer, preferences, texts, adController);
    controller->Start();
}

MenuScene::~MenuScene() {
    controller.reset();
    layer.reset();
}

void MenuScene::SetPixelSize(int width, int height) {
    scene.Camera().SetPixelSize(width, height);
    // The whole reference canvas stays in the window at every shape, as at the table.
    const bool narrow = static_cast<float>(width) * UiLook::REFERENCE_HEIGHT <
                        static_cast<float>(height) * UiLook::REFERENCE_WIDTH;
    scene.Canvas().SetMatchWidthOrHeight(narrow ? 0.0f : 1.0f);
    controller->Place();
}

bool MenuScene::OnPointer(UiPointerPhase phase, int pointer, Vec2 canvas) { return layer->OnPointer(phase, pointer, canvas); }

bool MenuScene::OnKey(UiKey key) { return layer->OnKey(key); }

void MenuScene::OnText(const std::string& utf8) { layer->OnText(utf8); }

bool MenuScene::OnBack() { return controller->OnBack(); }

}  // namespace varnok
