// The menu's local-network chooser: host a game on this device or join one on the network.
#include "menu/MPSelector.h"

#include "dialogs/ChoiceDialog.h"
#include "dialogs/QuestionDialogController.h"
#include "platform/Localisation.h"
#include "platform/PreferenceKeys.h"
#include "platform/Preferences.h"

namespace varnok {

MPSelector::MPSelector(UiLayer& layer, Preferences& prefs, const Localisation& localisation)
    : preferences(prefs), texts(localisation), dialog(std::make_unique<ChoiceDialog>(layer, "MPSelector", 2, CHOICE_WIDTH)) {
    dialog->onChoice = [this](int index) {
        if (index == HOST) OnHostClick();
        else OnClientClick();
    };
}

MPSelector::~MPSelector() = default;

UiButton& MPSelector::LocalHostButton() const { return dialog->Choice(HOST); }
UiButton& MPSelector::LocalClientButton() const { return dialog->Choice(CLIENT); }

void MPSelector::Show() {
    const auto upper = [this](const char* key) { return QuestionDialogController::Upper(texts.Get(key)); };
    dialog->SetTexts(upper("LocalMP"), {upper("1_gameMode"), upper("2_gameMode")}, upper("closeButton"));
    dialog->Show();
}

void MPSelector::Hide() { dialog->Hide(); }

void MPSelector::OnHostClick() {
    preferences.Set(Keys::GAME_MODE, GAME_MODE_HOST);
    if (onModeChosen) onModeChosen();
}

void MPSelector::OnClientClick() {
    preferences.Set(Keys::GAME_MODE, GAME_MODE_CLIENT);
    if (onModeChosen) onModeChosen();
}

}  // namespace varnok
