// The window's one scene at a time: the menu or a table, and the fade between them.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/game/GameSession.h"
#include "scene/FrameLoop.h"

namespace varnok {

class AdController;
class GameLogFile;
class Localisation;
class MenuScene;
class Preferences;
class Scene;
class SceneObject;
class UiLayer;
class WebService;
enum class UiKey;
struct PointerEvent;

// A change of scene fades the old one out and the new one in, half of the transition each; input
// waits meanwhile. The old scene is destroyed between the halves, with everything of its table.
class WindowScenes {
public:
    static constexpr float FADE_SIZE = 100000.0f;  // canvas pixels: more than any window shows

    // `tableOptions` are used for every table (the scene name is replaced by the one chosen).
    // startScene: "MenuScene" or a table scene.
    // `service` (and `dataDir`): as SetWebService, for the first scene too.
    WindowScenes(FrameLoop& loop, Preferences& preferences, Localisation& texts, AdController& adController,
                 GameSessionOptions tableOptions, const std::string& startScene, WebService* service = nullptr,
                 std::filesystem::path dataDir = {});
    ~WindowScenes();
    WindowScenes(const WindowScenes&) = delete;
    WindowScenes& operator=(const WindowScenes&) = delete;

    Scene& GetScene();
    // The name of the scene shown (or being faded in).
    const std::string& SceneName() const { return sceneName; }
    MenuScene* Menu() const { return menu.get(); }
    GameSession* Table() const { return table.get(); }
    UiLayer* Ui() const;
    bool Switching() const { return pending.has_value() || fadingIn; }

    void SetPixelSize(int width, int height);
    // The window gained (true) or lost the input focus.
    void OnFocus(bool gained);
    void OnPointer(const PointerEvent& event);
    bool OnKey(UiKey key);
    void OnWheel(const PointerEvent& event, int steps);
    void OnText(const std::string& utf8);
    // Escape or the back key; true when the window should close.
    bool OnBack();
    // The menu asked to quit, or a table without dialogs had nothing to go back to.
    bool QuitRequested() const { return quit; }
    // The web service every menu and table of the window uses (must outlive the scenes); the
    // data folder keeps the session. Takes effect from the next scene built.
    void SetWebService(WebService* service, std::filesystem::path dataDir);
    void ShowProblems(const std::string& title, const std::string& text);
    // Starts the change of scene ("MenuScene" reloads the menu).
    void ChangeScene(const std::string& name, float transitionSeconds);
    // The menu's question whether to take up the game kept at the last start (menu only).
    // `thenScene`: the table a "new game" answer opens (a start that asked for one).
    void OfferResume(const SavedGame& game, const std::optional<std::string>& thenScene = std::nullopt);
    // Opens the table of a kept game on its score.
    void ResumeGame(const SavedGame& game);
    // An invitation's room: its variant's table online, joining the room by its exact name.
    void JoinInvitedRoom(const std::string& room, int gameType);

    // Told whenever typed text should start (true) or stop, for every scene's widgets.
    std::function<void(bool)> onTextInput;

private:
    void Build(const std::string& name);
    // An online table's invitations and the signed-in player's login go through the web service.
    void WireOnline(GameSessionOptions& options);
    void Frame();
    void CreateFade(float alpha);
    void SetFade(float alpha);
    void ShowGameLogProblem();

    FrameLoop& loop;
    Preferences& preferences;
    Localisation& texts;
    AdController& adController;
    GameSessionOptions tableOptions;
    // Every table of the window writes the same file; what cannot be written is said once.
    std::unique_ptr<GameLogFile> gameLog;
    std::string sceneName;
    std::unique_ptr<MenuScene> menu;
    std::unique_ptr<GameSession> table;
    SceneObject* fade = nullptr;
    std::optional<std::string> pending;
    std::optional<SavedGame> resumeNext;
    bool fadingIn = false;
    double phaseStart = 0.0;
    float halfSeconds = 0.0f;
    int pixelWidth = 1280;
    int pixelHeight = 720;
    bool quit = false;
    WebService* web = nullptr;
    std::filesystem::path webDataDir;
    bool pointerOnTable = false;
    Subscription frame;
};

}  // namespace varnok
