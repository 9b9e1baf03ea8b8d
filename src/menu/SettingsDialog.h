// The menu's settings: every stored choice a person makes, checked before it is stored.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/DialogPanel.h"
#include "platform/PreferenceKeys.h"

namespace varnok {

class Localisation;
class Preferences;
class UiChoiceList;
class UiSlider;
class UiTextField;
class UiToggle;
class UiWidget;

// Three tabs (player, game, table). Saving stores every valid choice; a refused value (an empty
// or too long name, one with a comma, a target out of range) is not stored: its field shows the
// stored value again with the reason next to it, and the dialog stays open on that tab.
class SettingsDialog : public DialogPanel {
public:
    static constexpr float WIDTH = 1200.0f;
    static constexpr float HEIGHT = 680.0f;
    static constexpr int TABS = 3;
    static constexpr int TRUMPF_FACTORS = 7;
    // French, Swiss and German cards.
    static constexpr int CARD_TYPES = 3;
    // The trump modes the factors stand for, in the trump dialog's order.
    static constexpr std::array<const char*, TRUMPF_FACTORS> FACTOR_MODES = {"a", "b", "c", "d", "u", "o", "us"};

    SettingsDialog(UiLayer& layer, Preferences& preferences, Localisation& texts);
    ~SettingsDialog() override;

    void Show();
    void Hide();
    void LoadLabels();
    void SetToForeground(int tab);
    int ForegroundTab() const;

    void OnCardTypeChanged();
    void OnGameTypeChanged();
    void OnTargetTypeChanged();
    void OnTrumpfFactorChanged();
    void OnWeisToggleChange();
    // Stores and writes what is valid; true when nothing was refused. Then onSaved.
    bool OnSaveButtonClicked();

    // After a save without refusals: the scene should reload (the dialog closes with it).
    std::function<void()> onSaved;
    std::function<void()> onHidden;

    // ---- The controls, for the menu's tests and the keyboard
    UiTextField& MyName() const { return *myName; }
    UiTextField& TargetPoints() const { return *targetPoints; }
    UiTextField& TargetGames() const { return *targetGames; }
    UiChoiceList& Tabs() const { return *tabs; }
    UiChoiceList& CardTypeDropdown() const { return *cardTypeDropdown; }
    // The cards shown for the chosen card type: an Under, Ober, König and Ass of the four
    // colours, and the back.
    static constexpr int PREVIEW_CARDS = 5;
    const SceneObject& CardPreview(int index) const { return *cardPreview.at(index); }
    UiChoiceList& LanguageDropdown() const { return *languageDropdown; }
    UiChoiceList& GameTypeDropdown() const { return *gameTypeDropdown; }
    UiChoiceList& TargetTypeDropdown() const { return *targetTypeDropdown; }
    UiChoiceList& TrumpfFactorDropdown(int index) const { return *trumpfFactorDropdowns.at(index); }
    UiSlider& CardSpeed() const { return *cardSpeed; }
    // The switch of a stored key ("Sound", "Weisen", ..., "StrongComputer" for the computer seats'
    // level); null for another name.
    UiToggle* Toggle(std::string_view key) const;
    // With an account service: a button in place of the sign-in note closes the settings and
    // opens the sign-in dialog.
    void OfferSignIn(std::function<void()> open);
    UiButton* SignInButton() const { return signInButton.get(); }
    UiButton& SaveButton() const { return *saveButton; }
    UiButton& CancelButton() const { return *cancelButton; }
    SceneObject& TrumpfFactorsPanel() const { return *trumpfFactorsPanel; }
    // The reason shown next to a field (empty while it is fine).
    TextElement& ErrorOf(const UiTextField& field) const;
    TextElement& GameTypeInfo() const { return *gameTypeInfo; }
    // The trust symbols of the three variants.
    TextElement& Smiley(int variant) const { return *smileys.at(variant); }
    // A label by its key (its object name); null when the dialog has none.
    TextElement* Label(std::string_view key) const;

    // The label's text: the localised text of its key with "9999" replaced by the year.
    static std::string LabelText(const Localisation& texts, std::string_view key, int year);
    // The trust level a smiley shows, and the picture for it: 0 from 80 up, 1 from 50, else 2.
    static int SmileyPicture(int trustLevel);

private:
    struct ToggleRow {
        const SwitchKey* key;  // null for the meld switch, which stores "Weisen" inverted
        UiToggle* toggle;
    };

    SceneObject& TabPanel(int tab) const { return *tabPanels.at(tab); }
    TextElement& AddTabLabel(int tab, const char* key, Vec2 at, float room, int fontSize = 20);
    UiToggle& AddToggle(int tab, const char* key, const SwitchKey* switchKey, Vec2 labelAt, float toggleX,
                        float room);
    template <typename T, typename... Args>
    T& Add(Args&&... args);
    // Checks a field against a key; the reason when refused (the field then shows the stored value).
    std::optional<std::string> CheckNumber(UiTextField& field, const IntKey& key, const char* messageKey);
    std::optional<std::string> CheckName();
    void ShowError(const UiTextField& field, const std::string& reason);
    void ClearErrors();
    void FillControls();
    void FitChoices();
    bool SignedIn() const;

    Preferences& preferences;
    Localisation& texts;
    bool firstStartup = true;
    std::vector<std::unique_ptr<UiWidget>> widgets;
    std::array<SceneObject*, TABS> tabPanels{};
    std::vector<std::pair<TextElement*, std::string>> labelKeys;
    std::vector<ToggleRow> toggles;
    UiChoiceList* tabs = nullptr;
    UiTextField* myName = nullptr;
    UiTextField* targetPoints = nullptr;
    UiTextField* targetGames = nullptr;
    std::map<const UiTextField*, TextElement*> errors;
    UiChoiceList* cardTypeDropdown = nullptr;
    std::array<SceneObject*, PREVIEW_CARDS> cardPreview{};
    UiChoiceList* languageDropdown = nullptr;
    UiChoiceList* gameTypeDropdown = nullptr;
    UiChoiceList* targetTypeDropdown = nullptr;
    std::array<UiChoiceList*, TRUMPF_FACTORS> trumpfFactorDropdowns{};
    std::array<TextElement*, TRUMPF_FACTORS> trumpfFactorLabels{};
    SceneObject* trumpfFactorsPanel = nullptr;
    TextElement* gameTypeInfo = nullptr;
    UiSlider* cardSpeed = nullptr;
    TextElement* cardSpeedValue = nullptr;
    UiToggle* weisenToggle = nullptr;
    UiToggle* bigWeisToggle = nullptr;
    UiToggle* four678WeisToggle = nullptr;
    UiToggle* showAvatarToggle = nullptr;
    UiToggle* strongComputerToggle = nullptr;
    bool strongComputerShown = false;
    std::array<TextElement*, 3> smileys{};
    TextElement* userId = nullptr;
    TextElement* loginReason = nullptr;
    std::unique_ptr<UiButton> signInButton;
    UiButton* saveButton = nullptr;
    UiButton* cancelButton = nullptr;
};

}  // namespace varnok
