// The menu's settings: every stored choice a person makes, checked before it is stored.
#include "menu/SettingsDialog.h"

#include <charconv>
#include <chrono>
#include <ctime>
#include <filesystem>

#include "dialogs/DialogContext.h"
#include "dialogs/QuestionDialogController.h"
#include "platform/Debug.h"
#include "platform/Localisation.h"
#include "platform/Preferences.h"
#include "rules/CardDesk.h"
#include "rules/Types.h"
#include "scene/Scene.h"
#include "ui/UiChoiceList.h"
#include "ui/UiLayer.h"
#include "ui/UiLook.h"
#include "ui/UiSlider.h"
#include "ui/UiTextField.h"
#include "ui/UiToggle.h"

namespace varnok {

namespace {

// Two columns of rows under the tab bar.
constexpr float TAB_BAR_Y = 250.0f;
constexpr float FIRST_ROW_Y = 185.0f;
constexpr float ROW_STEP = 54.0f;
constexpr float LABEL_A_X = -560.0f;
constexpr float CONTROL_A_X = -90.0f;
constexpr float CONTROL_A_WIDTH = 400.0f;
constexpr float TOGGLE_A_X = 70.0f;
constexpr float LABEL_B_X = 150.0f;
constexpr float TOGGLE_B_X = 540.0f;
constexpr Vec2 TOGGLE_SIZE{72.0f, 34.0f};
constexpr float CONTROL_HEIGHT = 36.0f;
constexpr int LABEL_FONT = 20;
constexpr int ERROR_FONT = 15;
constexpr int CHOICE_FONT = 18;
// The factors of game type 4, in the right half of the game tab.
constexpr float FACTOR_CHOICES_X = 425.0f;
constexpr float FACTOR_CHOICES_WIDTH = 320.0f;
constexpr Color ERROR_COLOR = Color::FromBytes(255, 120, 100);
constexpr Color SMILEY_COLORS[3] = {Color::FromBytes(120, 210, 110), Color::FromBytes(240, 200, 60),
                                    Color::FromBytes(230, 90, 70)};
constexpr const char* SMILEY_SYMBOLS[3] = {"\xE2\x98\xBA", "\xE2\x98\xBA", "\xE2\x98\xB9"};  // ☺ ☺ ☹
constexpr std::array<const char*, 4> LANGUAGE_LABELS = {"00", "de", "en", "fr"};

float Row(int index) { return FIRST_ROW_Y - ROW_STEP * static_cast<float>(index); }

int CurrentYear() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

std::string Replace(std::string text, std::string_view mark, std::string_view by) {
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size()))
        text.replace(at, mark.size(), by);
    return text;
}

std::optional<int> WholeNumber(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || at != end) return std::nullopt;
    return value;
}

}  // namespace

std::string SettingsDialog::LabelText(const Localisation& texts, std::string_view key, int year) {
    // The build number belongs to the phone builds; elsewhere "%1" stays.
    return Replace(texts.Get(key), "9999", std::to_string(year));
}

int SettingsDialog::SmileyPicture(int trustLevel) { return trustLevel >= 80 ? 0 : trustLevel >= 50 ? 1 : 2; }

template <typename T, typename... Args>
T& SettingsDialog::Add(Args&&... args) {
    auto widget = std::make_unique<T>(layer, std::forward<Args>(args)...);
    T& ref = *widget;
    widgets.push_back(std::move(widget));
    return ref;
}

TextElement& SettingsDialog::AddTabLabel(int tab, const char* key, Vec2 at, float room, int fontSize) {
    TextElement& text = AddLabel(key, at, room, fontSize, TextAlignment::Left);
    text.SetParent(&TabPanel(tab));
    text.SetLocalPosition({at.x, at.y, 0.0f});
    labelKeys.push_back({&text, key});
    return text;
}

UiToggle& SettingsDialog::AddToggle(int tab, const char* key, const SwitchKey* switchKey, Vec2 labelAt,
                                    float toggleX, float room) {
    AddTabLabel(tab, key, labelAt, room);
    UiToggle& toggle = Add<UiToggle>(&TabPanel(tab), std::string(key) + "Toggle", TOGGLE_SIZE);
    toggle.SetPosition({toggleX, labelAt.y});
    toggles.push_back({switchKey, &toggle});
    return toggle;
}

SettingsDialog::SettingsDialog(UiLayer& uiLayer, Preferences& prefs, Localisation& localisation)
    : DialogPanel(uiLayer, "SettingsDialog", {WIDTH, HEIGHT}, {0.0f, 0.0f}, true),
      preferences(prefs),
      texts(localisation) {
    Scene& scene = layer.GetScene();
    tabs = &Add<UiChoiceList>(&popup->Content(), "Tabs", Vec2{720.0f, 44.0f},
                              std::vector<std::string>{"", "", ""}, 0);
    tabs->SetPosition({0.0f, TAB_BAR_Y});
    tabs->onChange = [this](int tab) { SetToForeground(tab); };
    for (int t = 0; t < TABS; ++t) {
        tabPanels[t] = &scene.Create("Tab" + std::to_string(t), &popup->Content());
        tabPanels[t]->SetPointerTarget(false);
    }
    const float roomA = TOGGLE_A_X - TOGGLE_SIZE.x / 2 - LABEL_A_X - UiLook::SPACING;
    const float roomB = TOGGLE_B_X - TOGGLE_SIZE.x / 2 - LABEL_B_X - UiLook::SPACING;
    auto field = [&](int tab, const char* key, int row, float x, float width, std::size_t limit) -> UiTextField& {
        UiTextField& f = Add<UiTextField>(&TabPanel(tab), std::string(key) + "Field", Vec2{width, CONTROL_HEIGHT}, limit);
        f.SetPosition({x, Row(row)});
        TextElement& error = AddLabel("FieldError", {x - width / 2, Row(row) - 27.0f}, 520.0f, ERROR_FONT,
                                      TextAlignment::Left);
        error.SetParent(&TabPanel(tab));
        error.SetLocalPosition({x - width / 2, Row(row) - 27.0f, 0.0f});
        error.SetColor(ERROR_COLOR);
        errors[&f] = &error;
        return f;
    };
    auto choice = [&](int tab, const char* name, int row, float x, float width, int options) -> UiChoiceList& {
        UiChoiceList& list = Add<UiChoiceList>(&TabPanel(tab), name, Vec2{width, CONTROL_HEIGHT},
                                               std::vector<std::string>(static_cast<std::size_t>(options)), 0);
        list.SetPosition({x, Row(row)});
        for (int i = 0; i < options; ++i) list.OptionLabel(i).SetFontSize(CHOICE_FONT);
        return list;
    };

    // ---- Tab 0: the player
    AddTabLabel(0, "MyName", {LABEL_A_X, Row(0)}, 250.0f);
    myName = &field(0, "MyName", 0, CONTROL_A_X, CONTROL_A_WIDTH, Keys::NAME_LENGTH);
    AddTabLabel(0, "CardType", {LABEL_A_X, Row(1)}, 250.0f);
    cardTypeDropdown = &choice(0, "CardTypeDropdown", 1, CONTROL_A_X, CONTROL_A_WIDTH, CARD_TYPES);
    cardTypeDropdown->onChange = [this](int) { OnCardTypeChanged(); };
    // The chosen deck, seen before it is saved: below the tab's last row, card size as in a
    // small window's hand.
    constexpr Vec2 PREVIEW_CARD{50.0f, 78.0f};
    for (int i = 0; i < PREVIEW_CARDS; ++i) {
        SceneObject& card = scene.Create("CardPreview" + std::to_string(i), &TabPanel(0));
        card.SetPointerTarget(false);
        card.SetPictureSize(PREVIEW_CARD);
        card.SetLocalPosition({LABEL_A_X + PREVIEW_CARD.x / 2 + 58.0f * static_cast<float>(i), Row(7) - 14.0f, 0.0f});
        cardPreview[i] = &card;
    }
    AddTabLabel(0, "Language", {LABEL_A_X, Row(2)}, 250.0f);
    languageDropdown = &choice(0, "LanguageDropdown", 2, CONTROL_A_X, CONTROL_A_WIDTH, 4);
    AddToggle(0, "Sound", &Keys::SOUND, {LABEL_A_X, Row(3)}, TOGGLE_A_X, roomA);
    showAvatarToggle = &AddToggle(0, "ShowAvatar", &Keys::SHOW_AVATAR, {LABEL_A_X, Row(4)}, TOGGLE_A_X, roomA);
    AddToggle(0, "ReceiveInvitation", &Keys::RECEIVE_INVITATION, {LABEL_A_X, Row(5)}, TOGGLE_A_X, roomA);
    AddToggle(0, "ShowOpenRooms", &Keys::SHOW_OPEN_ROOMS, {LABEL_A_X, Row(6)}, TOGGLE_A_X, roomA);
    const SwitchKey* smileyKeys[3] = {&Keys::SHOW_SCHIEBER_SMILEY, &Keys::SHOW_COIFFEUR_SMILEY,
                                      &Keys::SHOW_DIFFERENZLER_SMILEY};
    const char* smileyNames[3] = {"ShowSchieberSmiley", "ShowCoiffeurSmiley", "ShowDifferenzlerSmiley"};
    for (int i = 0; i < 3; ++i) {
        AddToggle(0, smileyNames[i], smileyKeys[i], {LABEL_B_X, Row(i)}, TOGGLE_B_X, roomB - 40.0f);
        smileys[i] = &AddLabel("Smiley", {TOGGLE_B_X - 70.0f, Row(i)}, 40.0f, 30);
        smileys[i]->SetParent(&TabPanel(0));
        smileys[i]->SetLocalPosition({TOGGLE_B_X - 70.0f, Row(i), 0.0f});
    }
    userId = &AddTabLabel(0, "UserId", {LABEL_B_X, Row(3)}, 440.0f);
    labelKeys.pop_back();  // filled from the sign-in state, not from a key
    // No sign-in button until sign-in exists: a button that cannot be pressed only puzzles.
    loginReason = &AddTabLabel(0, "SignInNotBuilt", {LABEL_B_X, Row(4)}, 440.0f, ERROR_FONT);
    loginReason->SetColor(UiLook::TEXT_DIM);
    AddTabLabel(0, "VersionLabel", {LABEL_B_X, Row(6)}, 440.0f, 16).SetColor(UiLook::TEXT_DIM);

    // ---- Tab 1: the game
    // The five game types reach as far as the factors below them; the label has what is left of them.
    constexpr float gameTypesLeft = -380.0f, gameTypesRight = FACTOR_CHOICES_X + FACTOR_CHOICES_WIDTH / 2;
    AddTabLabel(1, "GameType", {LABEL_A_X, Row(0)}, gameTypesLeft - LABEL_A_X - UiLook::SPACING);
    gameTypeDropdown = &choice(1, "GameTypeDropdown", 0, (gameTypesLeft + gameTypesRight) / 2,
                               gameTypesRight - gameTypesLeft, 5);
    gameTypeDropdown->onChange = [this](int) { OnGameTypeChanged(); };
    gameTypeInfo = &AddLabel("GameTypeInfo", {gameTypesLeft, Row(0) - 32.0f}, 860.0f, 17, TextAlignment::Left);
    gameTypeInfo->SetParent(&TabPanel(1));
    gameTypeInfo->SetLocalPosition({gameTypesLeft, Row(0) - 32.0f, 0.0f});
    gameTypeInfo->SetColor(UiLook::TEXT_DIM);
    AddTabLabel(1, "Targettype", {LABEL_A_X, Row(1) - 20}, 250.0f);
    targetTypeDropdown = &Add<UiChoiceList>(&TabPanel(1), "TargetTypeDropdown", Vec2{260.0f, CONTROL_HEIGHT},
                                            std::vector<std::string>{"", ""}, 0);
    targetTypeDropdown->SetPosition({-160.0f, Row(1) - 20});
    targetTypeDropdown->onChange = [this](int) { OnTargetTypeChanged(); };
    AddTabLabel(1, "TargetPoints", {LABEL_A_X, Row(2) - 20}, 250.0f);
    targetPoints = &field(1, "TargetPoints", 2, -200.0f, 180.0f, 6);
    targetPoints->SetPosition({-200.0f, Row(2) - 20});
    AddTabLabel(1, "TargetGames", {LABEL_A_X, Row(3) - 20}, 250.0f);
    targetGames = &field(1, "TargetGames", 3, -200.0f, 180.0f, 4);
    targetGames->SetPosition({-200.0f, Row(3) - 20});
    for (UiTextField* f : {targetPoints, targetGames}) {
        TextElement& error = *errors[f];
        error.SetLocalPosition({error.LocalPosition().x, error.LocalPosition().y - 20, 0.0f});
    }
    // The meld switches stand as far right as the factors of game type 4 leave room for, so their
    // long labels keep the dialog's font.
    constexpr float meldToggleX = 20.0f, factorsX = 90.0f;
    const float meldRoom = meldToggleX - TOGGLE_SIZE.x / 2 - LABEL_A_X - UiLook::SPACING;
    weisenToggle = &AddToggle(1, "Weisen", nullptr, {LABEL_A_X, Row(4) - 20}, meldToggleX, meldRoom);
    weisenToggle->onChange = [this](bool) { OnWeisToggleChange(); };
    bigWeisToggle = &AddToggle(1, "BigWeis", &Keys::BIG_WEIS, {LABEL_A_X + 30, Row(5) - 20}, meldToggleX,
                                meldRoom - 30);
    four678WeisToggle =
        &AddToggle(1, "Four678Weis", &Keys::FOUR678_WEIS, {LABEL_A_X + 30, Row(6) - 20}, meldToggleX, meldRoom - 30);
    AddToggle(1, "Only3Colors", &Keys::ONLY3_COLORS, {LABEL_A_X, Row(7) - 20}, meldToggleX, meldRoom);
    trumpfFactorsPanel = &scene.Create("TrumpfFactorsPanel", &TabPanel(1));
    trumpfFactorsPanel->SetPointerTarget(false);
    {
        TextElement& title = AddLabel("trumpfFactors", {factorsX, Row(1) - 20},
                                      FACTOR_CHOICES_X + FACTOR_CHOICES_WIDTH / 2 - factorsX, 18, TextAlignment::Left);
        title.SetParent(trumpfFactorsPanel);
        title.SetLocalPosition({factorsX, Row(1) - 20, 0.0f});
        title.SetColor(UiLook::TEXT_DIM);
        labelKeys.push_back({&title, "trumpfFactors"});
    }
    for (int i = 0; i < TRUMPF_FACTORS; ++i) {
        const float y = Row(2) - 12 - 44.0f * static_cast<float>(i);
        TextElement& label =
            AddLabel("TrumpfFactorLabel", {factorsX, y},
                     FACTOR_CHOICES_X - FACTOR_CHOICES_WIDTH / 2 - factorsX - UiLook::SPACING, 17, TextAlignment::Left);
        label.SetParent(trumpfFactorsPanel);
        label.SetLocalPosition({factorsX, y, 0.0f});
        trumpfFactorLabels[i] = &label;
        std::vector<std::string> options{"-"};
        for (int f = 1; f <= Keys::TRUMPF_FACTOR_MAX; ++f) options.push_back(std::to_string(f));
        UiChoiceList& list = Add<UiChoiceList>(trumpfFactorsPanel, "TrumpfFactorDropdown" + std::to_string(i + 1),
                                               Vec2{FACTOR_CHOICES_WIDTH, 34.0f}, options, 1);
        list.SetPosition({FACTOR_CHOICES_X, y});
        for (int o = 0; o < list.OptionCount(); ++o) list.OptionLabel(o).SetFontSize(18);
        list.onChange = [this](int) { OnTrumpfFactorChanged(); };
        trumpfFactorDropdowns[i] = &list;
    }

    // ---- Tab 2: the table
    const SwitchKey* tableA[] = {&Keys::SHOW_VALID_CARDS, &Keys::SHOW_BOCK_CARD_DESK, &Keys::SHOW_BOCK_CARD_TICK,
                                 &Keys::SHOW_WINNER_CARD, &Keys::SHOW_TICK_POINTS,   &Keys::SHOW_TRUMPF_COUNTER,
                                 &Keys::SHOW_HINT};
    for (int i = 0; i < 7; ++i) {
        AddToggle(2, tableA[i]->name.data(), tableA[i], {LABEL_A_X, Row(i)}, TOGGLE_A_X, roomA);
    }
    AddTabLabel(2, "CardSpeed", {LABEL_B_X, Row(0)}, 190.0f);
    cardSpeed = &Add<UiSlider>(&TabPanel(2), "CardSpeedSlider", Vec2{190.0f, 34.0f}, Keys::CARD_SPEED.min,
                               Keys::CARD_SPEED.max, 1.0f, Keys::CARD_SPEED.defaultValue);
    cardSpeed->SetPosition({460.0f, Row(0)});
    cardSpeedValue = &AddLabel("CardSpeedValue", {570.0f, Row(0)}, 50.0f, LABEL_FONT);
    cardSpeedValue->SetParent(&TabPanel(2));
    cardSpeedValue->SetLocalPosition({570.0f, Row(0), 0.0f});
    cardSpeed->onChange = [this](float value) { cardSpeedValue->SetText(std::to_string(static_cast<int>(value))); };
    const SwitchKey* tableB[] = {&Keys::ANIMATION, &Keys::DRAG_AND_DROP, &Keys::AUTO_RESUME, &Keys::UNDO_LAST_TICK,
                                 &Keys::LOG};
    for (int i = 0; i < 5; ++i)
        AddToggle(2, tableB[i]->name.data(), tableB[i], {LABEL_B_X, Row(i + 1)}, TOGGLE_B_X, roomB);
    strongComputerToggle = &AddToggle(2, "StrongComputer", nullptr, {LABEL_B_X, Row(6)}, TOGGLE_B_X, roomB);

    const float y = -HEIGHT / 2 + UiLook::PADDING + UiLook::BUTTON_HEIGHT / 2;
    cancelButton = &AddButton("CancelButton", {-200.0f, y}, {300.0f, UiLook::BUTTON_HEIGHT});
    saveButton = &AddButton("SaveButton", {200.0f, y}, {300.0f, UiLook::BUTTON_HEIGHT});
    cancelButton->onClick = [this](UiButton&) { Hide(); };
    saveButton->onClick = [this](UiButton&) { OnSaveButtonClicked(); };
    popup->onCancel = [this] { Hide(); };
    popup->onClosed = [this] {
        if (onHidden) onHidden();
    };
    popup->HideNow();
}

SettingsDialog::~SettingsDialog() {
    // Widgets unregister from the layer before the pop-up they live in goes.
    widgets.clear();
}

UiToggle* SettingsDialog::Toggle(std::string_view key) const {
    if (key == Keys::WEISEN.name) return weisenToggle;
    if (key == "StrongComputer") return strongComputerToggle;
    for (const ToggleRow& row : toggles)
        if (row.key && row.key->name == key) return row.toggle;
    return nullptr;
}

TextElement& SettingsDialog::ErrorOf(const UiTextField& field) const { return *errors.at(&field); }

TextElement* SettingsDialog::Label(std::string_view key) const {
    for (const auto& [text, name] : labelKeys)
        if (name == key) return text;
    return nullptr;
}

bool SettingsDialog::SignedIn() const { return !preferences.Get(Keys::LOGIN_USER_ID).empty(); }

void SettingsDialog::LoadLabels() {
    header->SetText(QuestionDialogController::Upper(texts.Get("IconButtonSettings")));
    for (int t = 0; t < TABS; ++t)
        tabs->OptionLabel(t).SetText(QuestionDialogController::Upper(texts.Get(std::to_string(t) + "_tabTitle")));
    const int year = CurrentYear();
    for (const auto& [text, key] : labelKeys) text->SetText(LabelText(texts, key, year));
    const int cardType = cardTypeDropdown->Chosen();
    for (int i = 0; i < TRUMPF_FACTORS; ++i)
        trumpfFactorLabels[i]->SetText(texts.Get(std::to_string(cardType) + "_color_" + FACTOR_MODES[i]));
    for (int i = 0; i < CARD_TYPES; ++i) cardTypeDropdown->OptionLabel(i).SetText(texts.Get(std::to_string(i) + "_cardType"));
    for (int i = 0; i < 4; ++i) languageDropdown->OptionLabel(i).SetText(texts.Get(LANGUAGE_LABELS[i]));
    targetTypeDropdown->OptionLabel(0).SetText(texts.Get("points"));
    targetTypeDropdown->OptionLabel(1).SetText(texts.Get("rounds"));
    FitChoices();
    saveButton->SetText(QuestionDialogController::Upper(texts.Get("saveButton")));
    cancelButton->SetText(QuestionDialogController::Upper(texts.Get("cancelButton")));
    // A long translation gets a smaller font rather than running under the switch beside it.
    FitLabels();
}

void SettingsDialog::FillControls() {
    myName->SetText(preferences.Get(Keys::MY_NAME, texts.Get("defaultPlayerName")));
    cardTypeDropdown->SetChosen(preferences.Get(Keys::CARD_TYPE));
    languageDropdown->SetChosen(preferences.Get(Keys::LANGUAGE));
    for (const ToggleRow& row : toggles)
        if (row.key) row.toggle->SetOn(preferences.Get(*row.key));
    weisenToggle->SetOn(preferences.Get(Keys::WEISEN) == "0");
    strongComputerShown = true;
    for (int seat = 1; seat < 4; ++seat)
        strongComputerShown = strongComputerShown && preferences.Get(Keys::COMPUTER_LEVELS[seat]) == "strong";
    strongComputerToggle->SetOn(strongComputerShown);
    OnWeisToggleChange();
    cardSpeed->SetValue(preferences.Get(Keys::CARD_SPEED));
    cardSpeedValue->SetText(std::to_string(static_cast<int>(cardSpeed->Value())));
    targetTypeDropdown->SetChosen(preferences.Get(Keys::TARGET_TYPE));
    targetGames->SetText(std::to_string(preferences.Get(Keys::TARGET_GAMES)));
    for (int i = 0; i < TRUMPF_FACTORS; ++i)
        trumpfFactorDropdowns[i]->SetChosen(preferences.Get(Keys::TRUMPF_FACTORS[i]));
    // The avatar needs a picture of the player, which only a sign-in brings.
    const std::optional<std::filesystem::path>& file = preferences.File();
    std::error_code error;
    const bool photo = file && std::filesystem::is_regular_file(file->parent_path() / "SaveImages" / "userphoto.png", error);
    showAvatarToggle->SetEnabled(photo);
    if (SignedIn()) userId->SetText("User-Id: " + preferences.Get(Keys::LOGIN_USER_ID));
    else userId->SetText(texts.Get("NotLoggedInText"));
    for (int i = 0; i < 3; ++i) {
        const int level = preferences.HasKey(Keys::TRUST_LEVELS[i].name) ? preferences.Get(Keys::TRUST_LEVELS[i])
                          : SignedIn()                                   ? 100
                                                                         : 0;
        const int picture = SmileyPicture(level);
        smileys[i]->SetText(SMILEY_SYMBOLS[picture]);
        smileys[i]->SetColor(SMILEY_COLORS[picture]);
    }
}

void SettingsDialog::Show() {
    ClearErrors();
    FillControls();
    LoadLabels();
    OnGameTypeChanged();
    OnCardTypeChanged();
    OnTargetTypeChanged();
    OnTrumpfFactorChanged();
    if (firstStartup) {
        firstStartup = false;
        tabs->SetChosen(0);
        SetToForeground(0);
    }
    popup->Open();
}

void SettingsDialog::OfferSignIn(std::function<void()> open) {
    if (!signInButton) {
        signInButton = std::make_unique<UiButton>(layer, &TabPanel(0), "SettingsSignInButton", Vec2{300.0f, 44.0f});
        signInButton->SetPosition({LABEL_B_X + 150.0f, Row(4)});
    }
    signInButton->SetText(texts.Get("signInTitle"));
    signInButton->onClick = [this, open = std::move(open)](UiButton&) {
        Hide();
        if (open) open();
    };
    loginReason->SetActive(false);
}

void SettingsDialog::Hide() {
    if (popup->IsShown()) popup->Close();
}

void SettingsDialog::SetToForeground(int tab) {
    for (int t = 0; t < TABS; ++t) tabPanels[t]->SetActive(t == tab);
    tabs->SetChosen(tab);
    // The focus may not stay on a control that went out of sight.
    if (UiWidget* focused = layer.Focused(); focused && !focused->IsShown()) layer.Focus(tabs);
}

int SettingsDialog::ForegroundTab() const { return tabs->Chosen(); }

void SettingsDialog::OnCardTypeChanged() {
    LoadLabels();
    static const char* const previewNames[PREVIEW_CARDS - 1] = {"a20", "b30", "c40", "d50"};
    const std::string set = "carddesk_" + std::to_string(cardTypeDropdown->Chosen());
    for (int i = 0; i < PREVIEW_CARDS; ++i)
        cardPreview[i]->SetPicture(set, i + 1 < PREVIEW_CARDS ? CardDesk::PictureIndexOf(*ParseCardName(previewNames[i]))
                                                              : CARD_COUNT);
    for (int i = 0; i < gameTypeDropdown->OptionCount(); ++i)
        gameTypeDropdown->OptionLabel(i).SetText(texts.Get(std::to_string(i) + "_gameTypeShort"));
    FitChoices();
    if (!popup->IsShown()) gameTypeDropdown->SetChosen(preferences.Get(Keys::GAME_TYPE));
    OnGameTypeChanged();
}

void SettingsDialog::FitChoices() {
    // A long option gets a smaller font rather than touching its neighbours.
    for (const UiChoiceList* list : {cardTypeDropdown, languageDropdown, gameTypeDropdown, targetTypeDropdown})
        for (int i = 0; i < list->OptionCount(); ++i)
            Fit(list->OptionLabel(i), list->OptionRoom(), list == targetTypeDropdown ? UiLook::BODY_FONT : CHOICE_FONT);
}

void SettingsDialog::OnGameTypeChanged() {
    const int gameType = gameTypeDropdown->Chosen();
    gameTypeInfo->SetText(
        texts.Get(std::to_string(gameType) + "_" + std::to_string(cardTypeDropdown->Chosen()) + "_gameType"));
    trumpfFactorsPanel->SetActive(gameType == 4);
    if (UiWidget* focused = layer.Focused(); focused && !focused->IsShown()) layer.Focus(gameTypeDropdown);
}

void SettingsDialog::OnTargetTypeChanged() {
    const bool rounds = targetTypeDropdown->Chosen() == 1;
    targetPoints->SetText(std::to_string(preferences.Get(rounds ? Keys::TARGET_ROUNDS : Keys::TARGET_POINTS)));
    errors[targetPoints]->SetText("");
}

void SettingsDialog::OnTrumpfFactorChanged() {
    for (UiChoiceList* list : trumpfFactorDropdowns)
        if (list->Chosen() != 0) return;
    // No mode could be chosen: the four suits count once.
    for (int i = 0; i < 4; ++i) trumpfFactorDropdowns[i]->SetChosen(1);
}

void SettingsDialog::OnWeisToggleChange() {
    const bool melds = weisenToggle->IsOn();
    bigWeisToggle->SetEnabled(melds);
    four678WeisToggle->SetEnabled(melds);
}

void SettingsDialog::ShowError(const UiTextField& field, const std::string& reason) {
    errors.at(&field)->SetText(reason);
    FitLabels();
}

void SettingsDialog::ClearErrors() {
    for (auto& [field, text] : errors) text->SetText("");
}

std::optional<std::string> SettingsDialog::CheckNumber(UiTextField& field, const IntKey& key, const char* messageKey) {
    const std::optional<int> value = WholeNumber(field.Text());
    if (value && *value >= key.min && *value <= key.max) {
        preferences.Set(key, *value);
        return std::nullopt;
    }
    field.SetText(std::to_string(preferences.Get(key)));
    return DialogContext::Fill(texts.Get(messageKey), std::to_string(key.min), std::to_string(key.max));
}

std::optional<std::string> SettingsDialog::CheckName() {
    const std::string name = myName->Text();
    const char* reason = nullptr;
    if (name.find_first_not_of(' ') == std::string::npos) reason = "invalidNameEmpty";
    else if (CharacterCount(name) > Keys::NAME_LENGTH) reason = "invalidNameLong";
    // Names travel in the game's comma-separated messages.
    else if (name.find(',') != std::string::npos) reason = "invalidNameComma";
    if (!reason) {
        preferences.Set(Keys::MY_NAME, name);
        return std::nullopt;
    }
    myName->SetText(preferences.Get(Keys::MY_NAME, texts.Get("defaultPlayerName")));
    return DialogContext::Fill(texts.Get(reason), std::to_string(Keys::NAME_LENGTH));
}

bool SettingsDialog::OnSaveButtonClicked() {
    ClearErrors();
    std::string error;
    auto write = [&] {
        if (!preferences.Save(&error)) Debug::LogError("SettingsDialog: not saved: " + error);
    };
    preferences.Set(Keys::CARD_TYPE, cardTypeDropdown->Chosen());
    const int language = languageDropdown->Chosen();
    if (language != preferences.Get(Keys::LANGUAGE)) {
        preferences.Set(Keys::LANGUAGE, language);
        write();
        texts.Load(language);
    }
    preferences.Set(Keys::TARGET_TYPE, targetTypeDropdown->Chosen());
    const bool invitations = preferences.Get(Keys::RECEIVE_INVITATION);
    for (const ToggleRow& row : toggles)
        if (row.key) preferences.Set(*row.key, row.toggle->IsOn());
    if (invitations != preferences.Get(Keys::RECEIVE_INVITATION)) {
        write();
        Debug::Log("SettingsDialog: invitations changed; this build has no push registration");
    }
    preferences.Set(Keys::CARD_SPEED, cardSpeed->Value());
    preferences.Set(Keys::GAME_TYPE, gameTypeDropdown->Chosen());
    std::vector<std::pair<const UiTextField*, std::string>> refused;
    if (auto reason = CheckName()) refused.push_back({myName, *reason});
    const bool rounds = targetTypeDropdown->Chosen() == 1;
    if (auto reason = CheckNumber(*targetPoints, rounds ? Keys::TARGET_ROUNDS : Keys::TARGET_POINTS,
                                  rounds ? "invalidTargetRounds" : "invalidTargetPoints"))
        refused.push_back({targetPoints, *reason});
    if (auto reason = CheckNumber(*targetGames, Keys::TARGET_GAMES, "invalidTargetGames"))
        refused.push_back({targetGames, *reason});
    preferences.Set(Keys::WEISEN, weisenToggle->IsOn() ? "0" : "1");
    // One switch for the three computer seats; levels set one by one stay unless it is moved.
    if (strongComputerToggle->IsOn() != strongComputerShown)
        for (int seat = 1; seat < 4; ++seat)
            preferences.Set(Keys::COMPUTER_LEVELS[seat], strongComputerToggle->IsOn() ? "strong" : "normal");
    for (int i = 0; i < TRUMPF_FACTORS; ++i) preferences.Set(Keys::TRUMPF_FACTORS[i], trumpfFactorDropdowns[i]->Chosen());
    write();
    if (refused.empty()) {
        if (onSaved) onSaved();
        return true;
    }
    for (const auto& [field, reason] : refused) ShowError(*field, reason);
    // The first refused field's tab comes to the front, so its reason is seen.
    const UiTextField* first = refused.front().first;
    SetToForeground(first == myName ? 0 : 1);
    LoadLabels();
    return false;
}

}  // namespace varnok
