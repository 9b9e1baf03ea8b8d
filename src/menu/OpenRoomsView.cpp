// The counts of the menu's look at the game server on each variant button.
#include "menu/OpenRoomsView.h"

#include "dialogs/DialogPanel.h"
#include "menu/MenuButton.h"
#include "platform/Localisation.h"
#include "scene/Scene.h"
#include "scene/TextElement.h"
#include "ui/UiBox.h"
#include "ui/UiLook.h"

#include <vector>

namespace varnok {

namespace {
constexpr float LIGHT = 14.0f;
constexpr float GAP = 8.0f;      // between a light and its text
constexpr float BETWEEN = 36.0f;  // between the two counts
constexpr Color RED = Color::FromBytes(226, 58, 52);
constexpr Color GREEN = Color::FromBytes(70, 210, 90);
}  // namespace

OpenRoomsView::OpenRoomsView(std::array<MenuButton*, 3> buttons, const Localisation& localisation)
    : texts(localisation) {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        MenuButton& button = *buttons[i];
        SceneObject& root = button.Object();
        Scene& scene = root.GetScene();
        const auto makeText = [&](const char* name) {
            TextElement& text = scene.CreateText(name, &root);
            text.SetFontSize(FONT);
            text.SetCharacterSize(UiLook::CHARACTER_SIZE);
            text.SetAlignment(TextAlignment::Left);
            text.SetVerticalAnchor(TextVerticalAnchor::Middle);
            text.SetColor(UiLook::TEXT);
            text.SetPointerTarget(false);
            return &text;
        };
        parts[i].button = &button;
        parts[i].hiddenText = makeText("HiddenRoomsText");
        parts[i].openText = makeText("OpenRoomsText");
        parts[i].redLight = std::make_unique<UiBox>(scene, &root, "RedLight", Vec2{LIGHT, LIGHT}, RED, LIGHT / 2);
        parts[i].greenLight = std::make_unique<UiBox>(scene, &root, "GreenLight", Vec2{LIGHT, LIGHT}, GREEN, LIGHT / 2);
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
        Layout(p);
    }
}

void OpenRoomsView::Layout(Parts& p) {
    // The counts shown stand side by side in the middle of the line beneath the button's two.
    struct Piece {
        UiBox* light;
        TextElement* text;
    };
    std::vector<Piece> shown;
    if (!p.hiddenText->Text().empty()) shown.push_back({p.redLight.get(), p.hiddenText});
    if (!p.openText->Text().empty()) shown.push_back({p.greenLight.get(), p.openText});
    p.button->MakeRoomBelow(!shown.empty());
    float width = 0.0f;
    for (const Piece& piece : shown) width += LIGHT + GAP + piece.text->GetWidth();
    if (shown.size() > 1) width += BETWEEN * static_cast<float>(shown.size() - 1);
    float x = -width / 2;
    for (const Piece& piece : shown) {
        piece.light->SetPosition({x + LIGHT / 2, MenuButton::BELOW_Y});
        piece.text->SetLocalPosition({x + LIGHT + GAP, MenuButton::BELOW_Y, 0.0f});
        x += LIGHT + GAP + piece.text->GetWidth() + BETWEEN;
    }
}

bool OpenRoomsView::RedLightOn(int variant) const { return parts.at(variant).redLight->Object().IsActiveSelf(); }
bool OpenRoomsView::GreenLightOn(int variant) const {
    return parts.at(variant).greenLight->Object().IsActiveSelf();
}

}  // namespace varnok
