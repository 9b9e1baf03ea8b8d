// The counts of the menu's look at the game server on each variant button: games under way with
// a red light, rooms waiting for players with a green one.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "menu/OpenRoomProbe.h"

namespace varnok {

class Localisation;
class MenuButton;
class TextElement;
class UiBox;

class OpenRoomsView {
public:
    // Each count's text, in a line of its own beneath the button's two.
    static constexpr float TEXT_ROOM = 240.0f;
    static constexpr int FONT = 16;

    // The buttons must outlive the view.
    OpenRoomsView(std::array<MenuButton*, 3> buttons, const Localisation& texts);
    ~OpenRoomsView();

    // Every text empty and every light off.
    void Clear();
    void Show(const OpenRoomCounts& counts);
    // "2 games running": the count, a blank and the singular or plural; empty for 0.
    static std::string CountText(int count, const char* singular, const char* plural, const Localisation& texts);

    TextElement& HiddenText(int variant) const { return *parts.at(variant).hiddenText; }
    TextElement& OpenText(int variant) const { return *parts.at(variant).openText; }
    bool RedLightOn(int variant) const;
    bool GreenLightOn(int variant) const;

private:
    struct Parts {
        MenuButton* button = nullptr;
        TextElement* hiddenText = nullptr;
        TextElement* openText = nullptr;
        std::unique_ptr<UiBox> redLight;
        std::unique_ptr<UiBox> greenLight;
    };
    void Layout(Parts& p);
    const Localisation& texts;
    std::array<Parts, 3> parts;
};

}  // namespace varnok
