// The menu: the three variant buttons, the icon buttons, and the dialogs they open.
#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "menu/OpenRoomProbe.h"
#include "scene/Color.h"
#include "scene/FrameLoop.h"

namespace varnok {

class AccomplishmentsDialog;
class AccomplishmentsOutbox;
class AdController;
class FirebaseAuthController;
struct Invitation;
class ServerStatisticDialog;
class SignInDialog;
class WebService;
class ConfirmDialog;
struct SavedGame;
class HelpDialogController;
class IconButton;
class Localisation;
class MenuButton;
class MessageBoxController;
class MPSelector;
class OpenRoomsView;
class Preferences;
class SettingsDialog;
class StatisticDialogController;
class TextElement;
class UiBox;
class UiButton;
class UiLayer;

// What is not built yet (online play, sign-in, the games service) is shown as a disabled button
// with its reason beneath, never as a button that does nothing. The local-network button of the
// same column works: it opens the host-or-join chooser, or switches a chosen mode off again.
class MenuGameController {
public:
    static constexpr float TRANSITION_SECONDS = Durations{}.sceneTransition;
    static constexpr int DISABLED_FEATURES = 4;
    // The one button of that column that works.
    static constexpr int LOCAL_NETWORK_FEATURE = 1;
    static constexpr int ONLINE_FEATURE = 0;
    // Works when the menu has an account service (AttachAccount).
    static constexpr int SIGN_IN_FEATURE = 2;
    static constexpr int LEADERBOARDS_FEATURE = 3;
    // The line beneath a feature button stays inside its column, clear of the window's edge and
    // of the dialogs over the menu: a longer one gets a smaller font.
    static constexpr float REASON_ROOM = 400.0f;
    // The menu's felt behind everything.
    static constexpr Color FELT = Color::FromBytes(24, 86, 48);

    // Layer, preferences, texts and the advertising controller must outlive the menu.
    MenuGameController(UiLayer& layer, Preferences& preferences, Localisation& texts, AdController& adController);
    ~MenuGameController();
    MenuGameController(const MenuGameController&) = delete;
    MenuGameController& operator=(const MenuGameController&) = delete;

    // The game mode becomes offline, every dialog starts hidden, the buttons get their texts.
    void Start();
    void SetMenuButtonsText();
    // The window's size changed: the backdrop fills what it shows.
    void Place();
    // Escape or the back key: a dialog's cancel first; true when nothing took it (the app quits).
    bool OnBack();
    // A notice in the menu's message box (problems found at start).
    void ShowMessage(const std::string& title, const std::string& text);
    // The device kinds whose builds the remote properties can find too old for online play.
    enum class Device { Desktop, Android, Ios };
    // What this build runs on; a desktop build is never too old.
    Device device = Device::Desktop;
    // Whether the game server can be reached; by default the properties' server from this device.
    std::function<bool()> networkReachable;
    // A dialog of the menu is open.
    bool AnyOpen() const;
    // Asks whether to take up the game left at the last start; "new game" forgets it and then
    // calls `onNewGame` (a start that asked for a table opens it).
    void OfferResume(const SavedGame& game, std::function<void()> onNewGame = {});
    // The text of the question for a kept game.
    static std::string ResumeText(const Localisation& texts, const SavedGame& game);

    // With the web service the sign-in button works, the statistics come from the service, the
    // outbox delivers and invitations are shown. `dataDir` keeps the session and the picture.
    void AttachAccount(WebService& service, const std::filesystem::path& dataDir);
    // Each frame: asks for invitations now and then.
    void Tick(std::chrono::steady_clock::time_point now);
    // An invitation received: the inviter's text and the room, with a button that joins it.
    void ShowInvitation(const Invitation& invitation);
    FirebaseAuthController* Auth() const { return auth.get(); }
    SignInDialog* SignIn() const { return signInDialog.get(); }
    ServerStatisticDialog* ServerStatistics() const { return serverStatistics.get(); }
    AccomplishmentsOutbox* Outbox() const { return outbox.get(); }
    AccomplishmentsDialog* Accomplishments() const { return accomplishments.get(); }
    ConfirmDialog& InvitationQuestion() const { return *invitationQuestion; }
    // Opens the room's variant online and joins the room by its name (its game_type as in an
    // invitation); without it an invitation only informs.
    std::function<void(const std::string& room, int gameType)> joinRoom;

    // The look at the game server's rooms; without one the variant buttons show no counts.
    void SetOpenRoomProbe(std::unique_ptr<OpenRoomProbe> probe);
    // The remote properties are in: the first look at the rooms, when "ShowOpenRooms" is on.
    void OnPropertiesReady();
    // The window gained or lost the focus: after a first completed look, another.
    void OnApplicationFocus(bool hasFocus);
    // Each frame: what the look at the rooms received.
    void PollOpenRooms();
    // Empties the counts and starts a look; a look still under way is dropped instead.
    void SfsConnect();
    // True until a look has completed.
    bool SfsFirstCall() const { return sfsFirstCall; }
    OpenRoomProbe* Probe() const { return probe.get(); }
    OpenRoomsView& OpenRooms() const { return *openRooms; }

    // Asked to show another scene: a table scene's name, or "MenuScene" to reload the menu.
    std::function<void(const std::string& sceneName, float transitionSeconds)> changeScene;
    // Asked to open the table of a kept game.
    std::function<void(const SavedGame& game)> resumeGame;

    MenuButton& SchieberMenuButton() const { return *menuButtons[0]; }
    MenuButton& CoiffeurMenuButton() const { return *menuButtons[1]; }
    MenuButton& DifferenzlerMenuButton() const { return *menuButtons[2]; }
    MenuButton& VariantButton(int index) const { return *menuButtons.at(index); }
    IconButton& SettingsButton() const { return *iconButtons[0]; }
    IconButton& StatisticButton() const { return *iconButtons[1]; }
    IconButton& HelpButton() const { return *iconButtons[2]; }
    // Online, local network, sign-in, games service: disabled (but the local network), with the
    // reason (or what the button does) beneath.
    UiButton& DisabledFeature(int index) const { return *disabledButtons.at(index); }
    UiButton& LocalNetworkButton() const { return *disabledButtons[LOCAL_NETWORK_FEATURE]; }
    UiButton& OnlineButton() const { return *disabledButtons[ONLINE_FEATURE]; }
    MPSelector& LocalNetworkSelector() const { return *mpSelector; }
    TextElement& DisabledReason(int index) const { return *disabledReasons.at(index); }
    SettingsDialog& Settings() const { return *settingsPanel; }
    StatisticDialogController& Statistics() const { return *statisticDialog; }
    HelpDialogController& Help() const { return *helpDialog; }
    MessageBoxController& MessageBox() const { return *messageBoxController; }
    ConfirmDialog& ResumeQuestion() const { return *resumeQuestion; }
    TextElement& Title() const { return *title; }

private:
    // The local-network button and the line beneath it follow the stored game mode.
    void ShowLocalNetworkMode();
    void OnLocalNetworkClick();
    // Online play on and off; the variant buttons then open the game server's rooms.
    void OnOnlineClick();
    void SetReason(std::size_t feature, const std::string& text);
    void ShowAccount();

    UiLayer& layer;
    Preferences& preferences;
    Localisation& texts;
    AdController& adController;
    std::unique_ptr<UiBox> backdrop;
    std::unique_ptr<UiBox> band;
    TextElement* title = nullptr;
    TextElement* subtitle = nullptr;
    std::array<std::unique_ptr<MenuButton>, 3> menuButtons;
    std::array<std::unique_ptr<IconButton>, 3> iconButtons;
    std::array<std::unique_ptr<UiButton>, DISABLED_FEATURES> disabledButtons;
    std::array<TextElement*, DISABLED_FEATURES> disabledReasons{};
    std::unique_ptr<SettingsDialog> settingsPanel;
    std::unique_ptr<StatisticDialogController> statisticDialog;
    std::unique_ptr<HelpDialogController> helpDialog;
    std::unique_ptr<MessageBoxController> messageBoxController;
    std::unique_ptr<ConfirmDialog> resumeQuestion;
    std::unique_ptr<MPSelector> mpSelector;
    std::unique_ptr<ConfirmDialog> invitationQuestion;
    std::unique_ptr<FirebaseAuthController> auth;
    std::unique_ptr<AccomplishmentsOutbox> outbox;
    std::unique_ptr<SignInDialog> signInDialog;
    std::unique_ptr<ServerStatisticDialog> serverStatistics;
    std::unique_ptr<AccomplishmentsDialog> accomplishments;
    std::unique_ptr<OpenRoomsView> openRooms;
    std::unique_ptr<OpenRoomProbe> probe;
    bool sfsFirstCall = true;
};

}  // namespace varnok
