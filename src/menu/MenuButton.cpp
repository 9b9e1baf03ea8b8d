// A variant button of the menu: two lines of text from the stored settings, and its table scene.
#include "menu/MenuButton.h"

#include "dialogs/DialogContext.h"
#include "platform/Localisation.h"
#include "platform/Preferences.h"
#include "scene/TextElement.h"
#include "scoring/CoiffeurScoreBoardModel.h"
#include "scoring/ScoreBoardSettings.h"
#include "ui/UiLook.h"

namespace varnok {

MenuButton::MenuButton(UiLayer& uiLayer, SceneObject* parent, std::string buttonName, Vec2 buttonSize,
                       std::string scene)
    : UiButton(uiLayer, parent, std::move(buttonName), buttonSize, {}, FIRST_FONT), targetScene(std::move(scene)) {
    Label().SetBold(true);
    second = &CreateText("SecondText", root, SECOND_FONT);
    second->SetColor(UiLook::TEXT_DIM);
}

std::string MenuButton::TargetText(const Preferences& preferences, const Localisation& texts) {
    const GameTarget target = ScoreBoardSettings::StoredTarget(preferences, preferences.Get(Keys::GAME_TYPE));
    return std::to_string(target.value) + " " + texts.Get(target.CountsRounds() ? "rounds" : "points");
}

std::pair<std::string, std::string> MenuButton::Texts(const std::string& name, const Preferences& preferences,
                                                      const Localisation& texts) {
    const std::string mode = texts.Get(std::to_string(preferences.Get(Keys::GAME_MODE)) + "_gameMode");
    if (name == "MenuButtonSchieber") {
        const std::string gameType = texts.Get(std::to_string(preferences.Get(Keys::GAME_TYPE)) + "_" +
                                               std::to_string(preferences.Get(Keys::CARD_TYPE)) + "_gameType");
        return {texts.Get("0_gameType") + ", " + mode,
                gameType + ", " + texts.Get(preferences.Get(Keys::WEISEN) + "_weisType") + ", " +
                    texts.Get("TargetPointsLabel") + " " + TargetText(preferences, texts)};
    }
    if (name == "MenuButtonCoiffeur") {
        // Every row is played once at its factor; melds never count in Coiffeur.
        const std::string rows = std::to_string(CoiffeurScoreBoardModel::ROW_COUNT);
        return {texts.Get("1_gameType") + ", " + mode,
                DialogContext::Fill(texts.Get("coiffeurRows"), rows) + ", " + texts.Get("1_weisType")};
    }
    return {texts.Get("2_gameType") + ", " + mode,
            texts.Get("TargetGamesLabel") + ": " + std::to_string(preferences.Get(Keys::TARGET_GAMES))};
}

void MenuButton::SetText(const Preferences& preferences, const Localisation& texts) {
    auto [first, secondLine] = Texts(Name(), preferences, texts);
    UiButton::SetText(std::move(first));
    second->SetText(std::move(secondLine));
    Place();
}

void MenuButton::MakeRoomBelow(bool on) {
    if (on == roomBelow) return;
    roomBelow = on;
    Place();
}

void MenuButton::Place() {
    // One line sits in the middle; two share the height, three too.
    const bool two = !second->Text().empty();
    if (roomBelow) {
        Label().SetLocalPosition({0.0f, two ? 30.0f : 12.0f, 0.0f});
        second->SetLocalPosition({0.0f, -4.0f, 0.0f});
        return;
    }
    Label().SetLocalPosition({0.0f, two ? 16.0f : 0.0f, 0.0f});
    second->SetLocalPosition({0.0f, -22.0f, 0.0f});
}

void MenuButton::Lift() {
    if (!down) return;
    down = false;
    SetPosition(restingAt);
}

bool MenuButton::OnPress(Vec2 canvas) {
    const bool taken = UiButton::OnPress(canvas);
    if (taken && !down) {
        down = true;
        restingAt = Position();
        SetPosition({restingAt.x + PRESS_OFFSET.x, restingAt.y + PRESS_OFFSET.y});
    }
    return taken;
}

void MenuButton::OnRelease(Vec2 canvas, bool inside) {
    Lift();
    UiButton::OnRelease(canvas, inside);
}

void MenuButton::OnCancel() {
    Lift();
    UiButton::OnCancel();
}

}  // namespace varnok
