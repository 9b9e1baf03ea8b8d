// The counts of the menu's look at the game server on each variant button.
#include "menu/OpenRoomsView.h"

#include "dialogs/DialogPanel.h"
#include "menu/MenuButton.h"
#include "platform/Localisation.h"
#include "scene/Scene.h"
#include "scene/TextElement.h"
#include "ui/UiBox.h"
#include "ui/UiLook.h"

namespace varnok {

namespace {
constexpr float LIGHT = 14.0f;
constexpr Color RED = Color::FromBytes(226, 58, 52);
constexpr Color GREEN = Color::FromBytes(70, 210, 90);
// Both lines stand in the button's top right corner, clear of its centred first line.
constexpr float FIRST_Y = 36.0f;
constexpr float SECOND_Y = 14.0f;
}  // namespace

OpenRoomsView::OpenRoomsView(std::array<MenuButton*, 3> buttons, const Localisation& localisation)
    : texts(localisation) {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        MenuButton& button = *buttons[i];
        SceneObject& root = button.Object();
        Scene& scene = root.GetScene();
        const float right = button.Size().x / 2 - UiLook::SPACING;
        const auto makeText = [&](const char* name, float y) {
            TextElement& text = scene.CreateText(name, &root);
            text.SetFontSize(FONT);
            text.SetCharacterSize(UiLook::CHARACTER_SIZE);
            text.SetAlignment(TextAlignment::Right);
            text.SetVerticalAnchor(TextVerticalAnchor::Middle);
            text.SetColor(UiLook::TEXT);
            text.SetPointerTarget(false);
            text.SetLocalPosition({right - LIGHT - UiLook::SPACING / 2, y, 0.0f});
            return &text;
        };
        const auto makeLight = [&](const char* name, Color color, float y) {
            auto light = std::make_unique<UiBox>(scene, &root, name, Vec2{LIGHT, LIGHT}, color, LIGHT / 2);
            light->SetPosition({right - LIGHT / 2, y});
            return light;
        };
        parts[i].hiddenText = makeText("HiddenRoomsText", FIRST_Y);
        parts[i].openText = makeText("OpenRoomsText", SECOND_Y);
        parts[i].redLight = makeLight("RedLight", RED, FIRST_Y);
        parts[i].greenLight = makeLight("GreenLight", GREEN, SECOND_Y);
    }
    Clear();
}

OpenRoomsView::~OpenRoomsView() = default;

std::string OpenRoomsView::CountText(int count, const char* singular, const char* plural, const Localisation& texts) {
    if (count <= 0) return {};
    return std::to_string(count) + " " + texts.Get(count == 1 ? singular : plural);
}

void OpenRoomsView::Clear() { Show(OpenRoomCounts{}); }

void OpenRoomsView::Show(const OpenRoomCounts& counts) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
        Parts& p = parts[i];
        p.hiddenText->SetText(CountText(counts.hidden[i], "activeRoom", "activeRooms", texts));
        p.openText->SetText(CountText(counts.visible[i], "openRoom", "openRooms", texts));
        DialogPanel::Fit(*p.hiddenText, TEXT_ROOM, FONT);
        DialogPanel::Fit(*p.openText, TEXT_ROOM, FONT);
        p.redLight->SetActive(counts.hidden[i] > 0);
        p.greenLight->SetActive(counts.visible[i] > 0);
    }
}

bool OpenRoomsView::RedLightOn(int variant) const { return parts.at(variant).redLight->Object().IsActiveSelf(); }
bool OpenRoomsView::GreenLightOn(int variant) const {
    return parts.at(variant).greenLight->Object().IsActiveSelf();
}

}  // namespace varnok
