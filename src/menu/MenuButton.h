// A variant button of the menu: two lines of text from the stored settings, and its table scene.
#pragma once

#include <string>
#include <utility>

#include "ui/UiButton.h"

namespace varnok {

class Localisation;
class Preferences;

// Pressing moves it by PRESS_OFFSET; releasing on it moves it back and clicks.
class MenuButton : public UiButton {
public:
    static constexpr Vec2 PRESS_OFFSET{4.0f, -4.0f};
    static constexpr int FIRST_FONT = 28;
    static constexpr int SECOND_FONT = 18;

    // name: "MenuButtonSchieber", "MenuButtonCoiffeur" or "MenuButtonDifferenzler".
    MenuButton(UiLayer& layer, SceneObject* parent, std::string name, Vec2 size, std::string targetScene);

    const std::string& TargetScene() const { return targetScene; }
    // Both lines from the stored settings and the current language.
    void SetText(const Preferences& preferences, const Localisation& texts);
    TextElement& FirstText() const { return Label(); }
    TextElement& SecondText() const { return *second; }
    // A third line beneath the two (the counts of the game server's rooms) moves them up.
    void MakeRoomBelow(bool on);
    // Where that third line stands.
    static constexpr float BELOW_Y = -38.0f;
    // The room a line of text has.
    float TextRoom() const { return Size().x - 2 * 24.0f; }

    // The two lines a button of this name shows.
    static std::pair<std::string, std::string> Texts(const std::string& name, const Preferences& preferences,
                                                     const Localisation& texts);
    // "1000 points" or "4 rounds", as the stored target type says.
    static std::string TargetText(const Preferences& preferences, const Localisation& texts);

    bool OnPress(Vec2 canvas) override;
    void OnRelease(Vec2 canvas, bool inside) override;
    void OnCancel() override;

private:
    void Place();
    void Lift();

    std::string targetScene;
    TextElement* second = nullptr;
    Vec2 restingAt{};
    bool down = false;
    bool roomBelow = false;
};

}  // namespace varnok
