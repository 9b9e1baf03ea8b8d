// The menu: the three variant buttons, the icon buttons, and the dialogs they open.
#include "menu/MenuGameController.h"

#include "dialogs/ChoiceDialog.h"
#include "dialogs/MessageBoxController.h"
#include "dialogs/DialogContext.h"
#include "dialogs/DialogPanel.h"
#include "menu/AccomplishmentsDialog.h"
#include "menu/AccomplishmentsOutbox.h"
#include "menu/AdController.h"
#include "menu/FirebaseAuthController.h"
#include "menu/ServerStatisticDialog.h"
#include "menu/SignInDialog.h"
#include "menu/WebService.h"
#include "menu/ConfirmDialog.h"
#include "menu/SavedGame.h"
#include "menu/HelpDialogController.h"
#include "menu/IconButton.h"
#include "menu/MPSelector.h"
#include "menu/OpenRoomsView.h"
#include "platform/Reachability.h"
#include "menu/MenuButton.h"
#include "menu/SettingsDialog.h"
#include "menu/StatisticDialogController.h"
#include "platform/Localisation.h"
#include "platform/PreferenceKeys.h"
#include "platform/Preferences.h"
#include "scene/Scene.h"
#include "ui/UiBox.h"
#include "ui/UiLayer.h"
#include "ui/UiLook.h"
#include "ui/UiPopup.h"

namespace varnok {

namespace {

constexpr Color BAND = Color::FromBytes(18, 66, 37);
constexpr float VARIANT_X = -230.0f;
constexpr Vec2 VARIANT_SIZE{620.0f, 118.0f};
constexpr std::array<float, 3> VARIANT_Y = {150.0f, 12.0f, -126.0f};
constexpr float FEATURE_X = 400.0f;
constexpr Vec2 FEATURE_SIZE{340.0f, 50.0f};
constexpr std::array<float, 4> FEATURE_Y = {168.0f, 74.0f, -20.0f, -114.0f};
constexpr int REASON_FONT = 15;
constexpr Vec2 ICON_SIZE{150.0f, 92.0f};
constexpr float ICON_Y = -268.0f;

struct VariantButton {
    const char* name;
    const char* scene;
};
constexpr std::array<VariantButton, 3> VARIANTS = {{
    {"MenuButtonSchieber", "SchieberScene"},
    {"MenuButtonCoiffeur", "CoiffeurScene"},
    {"MenuButtonDifferenzler", "DifferenzlerScene"},
}};

struct Feature {
    const char* name;
    const char* reasonKey;
};
constexpr std::array<Feature, MenuGameController::DISABLED_FEATURES> FEATURES = {{
    {"OnlineButton", "OnlineHint"},
    {"LocalNetworkButton", "LocalNetworkHint"},
    {"SignInButton", "SignInNotBuilt"},
    {"IconButtonGPG", "GamesServiceNotBuilt"},
}};

struct Icon {
    const char* name;
    const char* symbol;
};
constexpr std::array<Icon, 3> ICONS = {{
    {"IconButtonSettings", "\xE2\x9A\x99"},   // ⚙
    {"IconButtonStatistic", "\xE2\x98\x85"},  // ★
    {"IconButtonHelp", "?"},
}};

TextElement& CanvasText(UiLayer& layer, const char* name, Vec2 at, int fontSize, Color color) {
    TextElement& text = layer.GetScene().CreateText(name, &layer.Root());
    text.SetFontSize(fontSize);
    text.SetCharacterSize(UiLook::CHARACTER_SIZE);
    text.SetAlignment(TextAlignment::Center);
    text.SetVerticalAnchor(TextVerticalAnchor::Middle);
    text.SetColor(color);
    text.SetPointerTarget(false);
    text.SetLocalPosition({at.x, at.y, 0.0f});
    return text;
}

}  // namespace

MenuGameController::MenuGameController(UiLayer& uiLayer, Preferences& prefs, Localisation& localisation,
                                       AdController& ads)
    : layer(uiLayer), preferences(prefs), texts(localisation), adController(ads) {
    Scene& scene = layer.GetScene();
    backdrop = std::make_unique<UiBox>(scene, &layer.Root(), "Backdrop", Vec2{UiLook::REFERENCE_WIDTH, UiLook::REFERENCE_HEIGHT},
                                       MenuGameController::FELT, 0.0f);
    band = std::make_unique<UiBox>(scene, &layer.Root(), "Band", Vec2{UiLook::REFERENCE_WIDTH, 110.0f}, BAND, 0.0f);
    band->SetPosition({0.0f, 290.0f});
    title = &CanvasText(layer, "Title", {0.0f, 302.0f}, 50, UiLook::PANEL_EDGE);
    title->SetBold(true);
    subtitle = &CanvasText(layer, "Subtitle", {0.0f, 256.0f}, UiLook::SMALL_FONT, UiLook::TEXT);
    for (std::size_t i = 0; i < VARIANTS.size(); ++i) {
        menuButtons[i] = std::make_unique<MenuButton>(layer, nullptr, VARIANTS[i].name, VARIANT_SIZE, VARIANTS[i].scene);
        menuButtons[i]->SetPosition({VARIANT_X, VARIANT_Y[i]});
        menuButtons[i]->onClick = [this](UiButton& button) {
            if (changeScene) changeScene(static_cast<MenuButton&>(button).TargetScene(), TRANSITION_SECONDS);
        };
    }
    for (std::size_t i = 0; i < FEATURES.size(); ++i) {
        disabledButtons[i] = std::make_unique<UiButton>(layer, nullptr, FEATURES[i].name, FEATURE_SIZE);
        disabledButtons[i]->SetPosition({FEATURE_X, FEATURE_Y[i]});
        disabledButtons[i]->SetEnabled(i == LOCAL_NETWORK_FEATURE || i == ONLINE_FEATURE);
        disabledReasons[i] =
            &CanvasText(layer, "DisabledReason", {FEATURE_X, FEATURE_Y[i] - 40.0f}, REASON_FONT, UiLook::TEXT_DIM);
    }
    for (std::size_t i = 0; i < ICONS.size(); ++i) {
        iconButtons[i] = std::make_unique<IconButton>(layer, nullptr, ICONS[i].name, ICON_SIZE, ICONS[i].symbol, "");
        iconButtons[i]->SetPosition({VARIANT_X - 170.0f + 170.0f * static_cast<float>(i), ICON_Y});
    }
    settingsPanel = std::make_unique<SettingsDialog>(layer, preferences, texts);
    statisticDialog = std::make_unique<StatisticDialogController>(layer, preferences, texts);
    helpDialog = std::make_unique<HelpDialogController>(layer, texts);
    messageBoxController = std::make_unique<MessageBoxController>(layer, texts.Get("OKButton"));
    resumeQuestion = std::make_unique<ConfirmDialog>(layer, "ResumeGameDialog");
    mpSelector = std::make_unique<MPSelector>(layer, preferences, texts);
    mpSelector->onModeChosen = [this] {
        SetMenuButtonsText();
        ShowLocalNetworkMode();
    };
    disabledButtons[LOCAL_NETWORK_FEATURE]->onClick = [this](UiButton&) { OnLocalNetworkClick(); };
    disabledButtons[ONLINE_FEATURE]->onClick = [this](UiButton&) { OnOnlineClick(); };
    iconButtons[0]->onClick = [this](UiButton&) { settingsPanel->Show(); };
    // The local statistics need no network.
    iconButtons[1]->onClick = [this](UiButton&) { statisticDialog->Show(); };
    iconButtons[2]->onClick = [this](UiButton&) { helpDialog->Show(); };
    openRooms = std::make_unique<OpenRoomsView>(
        std::array<MenuButton*, 3>{menuButtons[0].get(), menuButtons[1].get(), menuButtons[2].get()}, texts);
    settingsPanel->onSaved = [this] {
        if (changeScene) changeScene("MenuScene", TRANSITION_SECONDS);
    };
}

MenuGameController::~MenuGameController() {
    probe.reset();
    accomplishments.reset();
    serverStatistics.reset();
    signInDialog.reset();
    outbox.reset();
    auth.reset();
    invitationQuestion.reset();
    resumeQuestion.reset();
    mpSelector.reset();
    messageBoxController.reset();
    helpDialog.reset();
    statisticDialog.reset();
    settingsPanel.reset();
}

void MenuGameController::Start() {
    preferences.Set(Keys::GAME_MODE, 0);
    settingsPanel->Popup().HideNow();
    statisticDialog->Popup().HideNow();
    helpDialog->Popup().HideNow();
    messageBoxController->Popup().HideNow();
    resumeQuestion->Popup().HideNow();
    mpSelector->Dialog().Popup().HideNow();
    title->SetText(texts.Get("menuTitle"));
    subtitle->SetText(texts.Get("menuSubtitle"));
    for (std::size_t i = 0; i < FEATURES.size(); ++i) {
        disabledButtons[i]->SetText(texts.Get(FEATURES[i].name));
        SetReason(i, texts.Get(FEATURES[i].reasonKey));
    }
    for (std::size_t i = 0; i < ICONS.size(); ++i) iconButtons[i]->SetLabel(texts.Get(ICONS[i].name));
    SetMenuButtonsText();
    ShowLocalNetworkMode();
    ShowAccount();
    Place();
}

void MenuGameController::AttachAccount(WebService& service, const std::filesystem::path& dataDir) {
    auth = std::make_unique<FirebaseAuthController>(preferences, texts, service, dataDir);
    signInDialog = std::make_unique<SignInDialog>(layer, *auth, preferences, texts);
    serverStatistics = std::make_unique<ServerStatisticDialog>(layer, preferences, texts, service);
    invitationQuestion = std::make_unique<ConfirmDialog>(layer, "InvitationDialog");
    accomplishments = std::make_unique<AccomplishmentsDialog>(layer, texts, service);
    disabledButtons[LEADERBOARDS_FEATURE]->onClick = [this](UiButton&) {
        accomplishments->Show(AccomplishmentsDialog::Page::Leaderboards);
    };
    serverStatistics->onSignIn = [this] { signInDialog->Show(); };
    serverStatistics->onLocal = [this] { statisticDialog->Show(); };
    auth->onChanged = [this] { ShowAccount(); };
    auth->onInvitation = [this](const Invitation& invitation) { ShowInvitation(invitation); };
    disabledButtons[SIGN_IN_FEATURE]->onClick = [this](UiButton&) { signInDialog->Show(); };
    settingsPanel->OfferSignIn([this] { signInDialog->Show(); });
    iconButtons[1]->onClick = [this](UiButton&) { serverStatistics->Show(); };
    auth->Start();
    // Each start of the menu delivers what the tables left (one rating post at most).
    outbox = std::make_unique<AccomplishmentsOutbox>(preferences, service);
    outbox->Init();
    ShowAccount();
}

void MenuGameController::ShowAccount() {
    if (!auth) return;
    UiButton& button = *disabledButtons[SIGN_IN_FEATURE];
    button.SetEnabled(true);
    const bool in = auth->SignedIn();
    button.SetText(texts.Get(in ? "signInTitle" : FEATURES[SIGN_IN_FEATURE].name));
    disabledButtons[LEADERBOARDS_FEATURE]->SetEnabled(true);
    SetReason(LEADERBOARDS_FEATURE, texts.Get("leaderboardsHint"));
    SetReason(SIGN_IN_FEATURE, in ? DialogContext::Fill(texts.Get("SignedInHint"), preferences.Get(Keys::LOGIN_NAME))
                                  : texts.Get("SignInHint"));
}

void MenuGameController::Tick(std::chrono::steady_clock::time_point now) {
    if (auth) auth->Tick(now);
}

void MenuGameController::ShowInvitation(const Invitation& invitation) {
    if (!invitationQuestion) return;
    // Without an online lobby to join, the invitation only informs.
    if (!joinRoom) {
        ShowMessage(texts.Get("invitationTitle"), invitation.text);
        return;
    }
    const std::string room = invitation.room;
    const int gameType = invitation.gameType;
    invitationQuestion->onYes = [this, room, gameType] {
        if (joinRoom) joinRoom(room, gameType);
    };
    invitationQuestion->onNo = [] {};
    invitationQuestion->Show(texts.Get("invitationTitle"), invitation.text,
                             texts.Get("joinButton"), texts.Get("closeButton"));
}

void MenuGameController::ShowLocalNetworkMode() {
    const int mode = preferences.Get(Keys::GAME_MODE);
    const bool local = mode == GAME_MODE_HOST || mode == GAME_MODE_CLIENT;
    disabledButtons[LOCAL_NETWORK_FEATURE]->SetChosen(local);
    SetReason(LOCAL_NETWORK_FEATURE,
              texts.Get(local ? std::to_string(mode) + "_gameModeHint" : FEATURES[LOCAL_NETWORK_FEATURE].reasonKey));
    const bool online = mode == GAME_MODE_ONLINE;
    disabledButtons[ONLINE_FEATURE]->SetChosen(online);
    SetReason(ONLINE_FEATURE, texts.Get(online ? "3_gameModeHint" : FEATURES[ONLINE_FEATURE].reasonKey));
}

void MenuGameController::OnOnlineClick() {
    const bool online = preferences.Get(Keys::GAME_MODE) == GAME_MODE_ONLINE;
    if (!online) {
        // Refused before the mode changes: the choice stays what it was.
        const bool reachable = networkReachable ? networkReachable()
                                                : HostReachable(adController.GetProperties().ServerAddress());
        if (!reachable) {
            ShowMessage("", texts.Get("NoDataConnectionAvailable"));
            return;
        }
        const Properties& p = adController.GetProperties();
        const bool tooOld = (device == Device::Android && !p.OnlineAllowedOnAndroid()) ||
                            (device == Device::Ios && !p.OnlineAllowedOnIos());
        if (tooOld) {
            ShowMessage("", texts.Get("DialogMessageOldVersion"));
            return;
        }
    }
    preferences.Set(Keys::GAME_MODE, online ? GAME_MODE_OFFLINE : GAME_MODE_ONLINE);
    SetMenuButtonsText();
    ShowLocalNetworkMode();
}

void MenuGameController::SetReason(std::size_t feature, const std::string& text) {
    disabledReasons[feature]->SetText(text);
    DialogPanel::Fit(*disabledReasons[feature], REASON_ROOM, REASON_FONT);
}

void MenuGameController::OnLocalNetworkClick() {
    // Pressed again while a local mode is on, it switches back to offline play.
    if (preferences.Get(Keys::GAME_MODE) != GAME_MODE_OFFLINE) {
        preferences.Set(Keys::GAME_MODE, GAME_MODE_OFFLINE);
        SetMenuButtonsText();
        ShowLocalNetworkMode();
        return;
    }
    mpSelector->Show();
}

void MenuGameController::SetOpenRoomProbe(std::unique_ptr<OpenRoomProbe> roomProbe) { probe = std::move(roomProbe); }

void MenuGameController::OnPropertiesReady() {
    if (preferences.Get(Keys::SHOW_OPEN_ROOMS)) SfsConnect();
}

void MenuGameController::OnApplicationFocus(bool hasFocus) {
    if (hasFocus && !sfsFirstCall) OnPropertiesReady();
}

void MenuGameController::PollOpenRooms() {
    if (probe) probe->Poll();
}

void MenuGameController::SfsConnect() {
    openRooms->Clear();
    if (!probe) return;
    if (probe->Running()) {
        probe->Stop();
        return;
    }
    probe->Start([this](const OpenRoomCounts& counts) {
        sfsFirstCall = false;
        openRooms->Show(counts);
    });
}

void MenuGameController::SetMenuButtonsText() {
    for (auto& button : menuButtons) button->SetText(preferences, texts);
}

void MenuGameController::Place() {
    const Rect visible = layer.VisibleRect();
    const float width = visible.xMax - visible.xMin, height = visible.yMax - visible.yMin;
    backdrop->SetSize({width, height});
    backdrop->SetPosition({(visible.xMin + visible.xMax) / 2, (visible.yMin + visible.yMax) / 2});
    band->SetSize({width, 110.0f});
}

bool MenuGameController::OnBack() {
    if (layer.TopPopup()) {
        layer.OnKey(UiKey::Escape);
        return false;
    }
    return true;
}

void MenuGameController::ShowMessage(const std::string& heading, const std::string& text) {
    messageBoxController->SetTitle(heading);
    messageBoxController->SetMessage(text);
    messageBoxController->Show();
}

bool MenuGameController::AnyOpen() const { return layer.TopPopup() != nullptr; }

std::string MenuGameController::ResumeText(const Localisation& texts, const SavedGame& game) {
    const int variant = game.sceneName == "CoiffeurScene" ? 1 : game.sceneName == "DifferenzlerScene" ? 2 : 0;
    std::string score;
    if (variant == 2) {
        score = DialogContext::Fill(texts.Get("savedGameDifferenz"), std::to_string(game.partieDifferenzPoints[0]));
    } else {
        const auto team = [&](int a, int b) {
            return game.partieStichPoints[a] + game.partieWeisPoints[a] + game.partieStichPoints[b] +
                   game.partieWeisPoints[b];
        };
        // No-break spaces: a wrapped line never parts the two teams' points.
        score = std::to_string(team(0, 2)) + "\u00A0:\u00A0" + std::to_string(team(1, 3));
    }
    return DialogContext::Fill(texts.Get("resumeGameMessage"), texts.Get(std::to_string(variant) + "_gameType"),
                               std::to_string(game.rounds), score);
}

void MenuGameController::OfferResume(const SavedGame& game, std::function<void()> onNewGame) {
    resumeQuestion->onYes = [this, game] {
        if (resumeGame) resumeGame(game);
    };
    resumeQuestion->onNo = [this, onNewGame = std::move(onNewGame)] {
        if (const auto file = SavedGame::FileFor(preferences)) SavedGame::Remove(*file);
        if (onNewGame) onNewGame();
    };
    // Escape only closes the question: the game is offered again at the next start.
    resumeQuestion->onCancel = [] {};
    resumeQuestion->Show(texts.Get("resumeGameTitle"), ResumeText(texts, game), texts.Get("resumeButton"),
                         texts.Get("newGameButton"));
}

}  // namespace varnok
