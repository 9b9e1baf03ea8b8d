// The menu's local-network chooser: host a game on this device or join one on the network.
#pragma once

#include <functional>
#include <memory>

namespace varnok {

class ChoiceDialog;
class Localisation;
class Preferences;
class UiButton;
class UiLayer;

class MPSelector {
public:
    static constexpr int HOST = 0;
    static constexpr int CLIENT = 1;
    // Room for "LOKAL ALS GASTGEBER".
    static constexpr float CHOICE_WIDTH = 320.0f;

    MPSelector(UiLayer& layer, Preferences& preferences, const Localisation& texts);
    ~MPSelector();

    // Opens the chooser with its texts in the current language.
    void Show();
    void Hide();
    ChoiceDialog& Dialog() const { return *dialog; }
    UiButton& LocalHostButton() const;
    UiButton& LocalClientButton() const;

    // A mode was chosen and stored (game mode 1 or 2).
    std::function<void()> onModeChosen;

private:
    void OnHostClick();
    void OnClientClick();

    Preferences& preferences;
    const Localisation& texts;
    std::unique_ptr<ChoiceDialog> dialog;
};

}  // namespace varnok
