// The window's one scene at a time: the menu or a table, and the fade between them.
#include "app/game/WindowScenes.h"

#include "app/game/GameOptions.h"

#include <algorithm>
#include <utility>
#include <iostream>

#include "dialogs/DialogContext.h"
#include "platform/Debug.h"
#include "menu/AdController.h"
#include "platform/Localisation.h"
#include "menu/MenuGameController.h"
#include "menu/MenuScene.h"
#include "menu/WebService.h"
#include "onlinegame/OnlineRoomProbe.h"
#include "dialogs/SendLogDialogController.h"
#include "dialogs/TableDialogs.h"
#include "platform/Localisation.h"
#include "platform/PreferenceKeys.h"
#include "platform/Preferences.h"
#include "scene/Scene.h"
#include "render/SdlWindow.h"
#include "table/TableScene.h"
#include "table/TableSceneLog.h"
#include "ui/UiLayer.h"
#include "ui/UiLook.h"

namespace varnok {

WindowScenes::WindowScenes(FrameLoop& frameLoop, Preferences& prefs, Localisation& localisation, AdController& ads,
                           GameSessionOptions options, const std::string& startScene, WebService* service,
                           std::filesystem::path dataDir)
    : loop(frameLoop),
      preferences(prefs),
      texts(localisation),
      adController(ads),
      tableOptions(std::move(options)),
      web(service),
      webDataDir(std::move(dataDir)) {
    if (tableOptions.gameLogFile) {
        gameLog = std::make_unique<GameLogFile>(*tableOptions.gameLogFile);
        tableOptions.gameLog = gameLog.get();
    }
    Build(startScene);
    frame = loop.OnFrame([this](float) { Frame(); });
}

WindowScenes::~WindowScenes() {
    frame.Reset();
    table.reset();
    menu.reset();
}

Scene& WindowScenes::GetScene() { return menu ? menu->GetScene() : table->GetScene(); }

UiLayer* WindowScenes::Ui() const { return menu ? &menu->Ui() : table ? table->Ui() : nullptr; }

void WindowScenes::Build(const std::string& name) {
    fade = nullptr;
    table.reset();
    menu.reset();
    sceneName = name;
    if (TableScene::IsTableScene(name)) {
        GameSessionOptions options = tableOptions;
        options.sceneName = name;
        options.autoPlayTimeLimit = adController.GetProperties().timelimit;
        options.resume = std::exchange(resumeNext, std::nullopt);
        // The menu's local-network entry stored whether this device hosts or joins.
        const int mode = preferences.Get(Keys::GAME_MODE);
        if (!options.lan && (mode == GAME_MODE_HOST || mode == GAME_MODE_CLIENT)) {
            options.lan = options.menuLan;
            options.lan->host = mode == GAME_MODE_HOST;
        }
        if (!options.lan && !options.online && mode == GAME_MODE_ONLINE) options.online = options.menuOnline;
        if (options.online && web) WireOnline(options);
        table = std::make_unique<GameSession>(loop, preferences, texts, options);
        table->SetPixelSize(pixelWidth, pixelHeight);
        if (web && table->Dialogs()) {
            WebService* service = web;
            table->Dialogs()->SendLog().SetUploader(
                [service](std::string text, SendLogDialogController::Progress progress,
                          SendLogDialogController::Finished finished) {
                    service->PostBody("/api/log", std::move(text), "text/plain; charset=utf-8",
                                      [finished](const WebResult& result) { finished(result.ok, result.error); },
                                      std::move(progress));
                });
        }
        // The network game of the command line is the first table's only.
        tableOptions.lan.reset();
        tableOptions.online.reset();
    } else {
        sceneName = MenuScene::NAME;
        menu = std::make_unique<MenuScene>(loop, preferences, texts, adController);
        menu->Controller().changeScene = [this](const std::string& next, float seconds) { ChangeScene(next, seconds); };
        menu->Controller().resumeGame = [this](const SavedGame& game) { ResumeGame(game); };
        menu->Controller().joinRoom = [this](const std::string& room, int gameType) { JoinInvitedRoom(room, gameType); };
        if (web) menu->Controller().AttachAccount(*web, webDataDir);
        menu->SetPixelSize(pixelWidth, pixelHeight);
        if (tableOptions.probeOpenRooms) {
            menu->Controller().SetOpenRoomProbe(std::make_unique<OnlineRoomProbe>(tableOptions.menuOnline));
            // Properties still being fetched: the look waits for them (Frame).
            if (!adController.Fetching()) menu->Controller().OnPropertiesReady();
        }
    }
    if (UiLayer* ui = Ui()) ui->onTextInput = [this](bool on) {
        if (onTextInput) onTextInput(on);
    };
    if (onTextInput) onTextInput(false);
}

void WindowScenes::WireOnline(GameSessionOptions& options) {
    WebService* service = web;
    if (service->BaseUrl().empty()) return;
    // The service takes invitations from an account only: without one the post would always
    // fail, unseen.
    if (!service->SignedIn()) {
        options.invitationUnavailableText = "inviteNeedsSignIn";
        return;
    }
    // The answer changes nothing at the table, whatever it is.
    options.invitationPoster = [service](const std::string& message, const std::string& fcmToken) {
        service->PostForm("/android/gcmServerPlus.php", {{"action", "invite"}, {"message", message}, {"regid", fcmToken}},
                          [](const WebResult& result) {
                              if (!result.ok) Debug::Log("The invitation was not taken: " + result.error);
                          });
    };
    // A signed-in player logs in as his account, with the token the service signs for it.
    if (!options.online->token.empty()) return;
    options.online->fetchToken = [service](OnlineOptions::TokenDone done) {
        service->PostForm("/api/game-token", {}, [done](const WebResult& result) {
            std::string token;
            if (result.ok && result.json.is_object() && result.json.contains("token") && result.json["token"].is_string())
                token = result.json["token"].get<std::string>();
            if (!token.empty()) done(token, "");
            else done("", result.error.empty() ? "the answer holds no token" : result.error);
        });
    };
}

void WindowScenes::SetWebService(WebService* service, std::filesystem::path dataDir) {
    web = service;
    webDataDir = std::move(dataDir);
    if (menu && web) menu->Controller().AttachAccount(*web, webDataDir);
}

void WindowScenes::ChangeScene(const std::string& name, float transitionSeconds) {
    if (pending) return;
    pending = name;
    fadingIn = false;
    halfSeconds = std::max(transitionSeconds, 0.0f) / 2;
    phaseStart = loop.Now();
    // The fade lies above everything of the old scene and takes no pointer.
    CreateFade(0.0f);
}

void WindowScenes::OfferResume(const SavedGame& game, const std::optional<std::string>& thenScene) {
    if (!menu) return;
    std::function<void()> onNewGame;
    if (thenScene)
        onNewGame = [this, scene = *thenScene] { ChangeScene(scene, MenuGameController::TRANSITION_SECONDS); };
    menu->Controller().OfferResume(game, std::move(onNewGame));
}

void WindowScenes::ResumeGame(const SavedGame& game) {
    if (pending) return;
    resumeNext = game;
    ChangeScene(game.sceneName, MenuGameController::TRANSITION_SECONDS);
}

void WindowScenes::JoinInvitedRoom(const std::string& room, int gameType) {
    if (pending || room.empty()) return;
    // The menu's game server, whatever the stored game mode; a protected room's password is
    // asked by the lobby when the server refuses the join without one.
    OnlineOptions online = tableOptions.menuOnline;
    online.roomName = room;
    online.create = false;
    online.password.clear();
    tableOptions.online = online;
    ChangeScene(GameOptions::SceneOfGameType(gameType), MenuGameController::TRANSITION_SECONDS);
}

void WindowScenes::CreateFade(float alpha) {
    fade = &GetScene().Create("SceneFade");
    fade->SetSpace(SceneSpace::Ui);
    fade->SetPointerTarget(false);
    fade->SetPicture(UiLook::WHITE_SET, 0);
    fade->SetPictureSize({FADE_SIZE, FADE_SIZE});
    fade->SetSortingOrder(1 << 20);
    SetFade(alpha);
}

void WindowScenes::SetFade(float alpha) {
    if (fade) fade->SetTint({0.0f, 0.0f, 0.0f, std::clamp(alpha, 0.0f, 1.0f)});
}

void WindowScenes::Frame() {
    // A table that asks to leave goes back to the menu (with dialogs; --watch has none).
    const bool propertiesArrived = adController.Poll();
    if (menu) {
        if (propertiesArrived) menu->Controller().OnPropertiesReady();
        menu->Controller().PollOpenRooms();
    }
    if (web) {
        web->Worker().Poll();
        if (menu) menu->Controller().Tick(std::chrono::steady_clock::now());
    }
    ShowGameLogProblem();
    if (!pending && !fadingIn && table && table->LeaveRequested())
        ChangeScene(MenuScene::NAME, MenuGameController::TRANSITION_SECONDS);
    const float elapsed = static_cast<float>(loop.Now() - phaseStart);
    const float part = halfSeconds > 0.0f ? elapsed / halfSeconds : 1.0f;
    if (pending) {
        SetFade(part);
        if (part < 1.0f) return;
        const std::string next = *pending;
        pending.reset();
        pointerOnTable = false;
        // A network game that broke says why in the menu; its table's message box goes with it.
        const std::string notice = table ? table->LeaveNotice() : std::string();
        Build(next);
        if (menu && !notice.empty()) menu->Controller().ShowMessage(texts.Get("problemTitle"), notice);
        fadingIn = true;
        phaseStart = loop.Now();
        CreateFade(1.0f);
        return;
    }
    if (fadingIn) {
        SetFade(1.0f - part);
        if (part < 1.0f) return;
        fadingIn = false;
        if (fade) GetScene().Destroy(*fade);
        fade = nullptr;
    }
}

void WindowScenes::OnFocus(bool gained) {
    if (!menu) return;
    // After a first look at the rooms the properties are asked for again; the look follows
    // their arrival (Frame). Without a properties address the look comes at once.
    if (gained && !menu->Controller().SfsFirstCall() && !adController.FetchUrl().empty()) {
        if (!adController.Fetching()) adController.Fetch(adController.FetchUrl());
        return;
    }
    menu->Controller().OnApplicationFocus(gained);
}

void WindowScenes::SetPixelSize(int width, int height) {
    pixelWidth = width;
    pixelHeight = height;
    if (menu) menu->SetPixelSize(width, height);
    if (table) table->SetPixelSize(width, height);
}

void WindowScenes::OnPointer(const PointerEvent& event) {
    if (Switching()) return;
    if (table) {
        table->OnPointer(event);
        return;
    }
    const UiPointerPhase phase = event.phase == PointerPhase::Press ? UiPointerPhase::Press
                                 : event.phase == PointerPhase::Drag ? UiPointerPhase::Drag
                                                                     : UiPointerPhase::Release;
    menu->OnPointer(phase, event.pointer, event.canvas);
}

void WindowScenes::OnWheel(const PointerEvent& event, int steps) {
    if (Switching()) return;
    if (UiLayer* ui = Ui()) ui->OnWheel(event.canvas, steps);
}

bool WindowScenes::OnKey(UiKey key) {
    if (Switching()) return true;
    return menu ? menu->OnKey(key) : table->OnKey(key);
}

void WindowScenes::OnText(const std::string& utf8) {
    if (Switching()) return;
    if (menu) menu->OnText(utf8);
    else table->OnText(utf8);
}

bool WindowScenes::OnBack() {
    if (Switching()) return false;
    if (menu) return menu->OnBack();
    return table->OnBack();
}

void WindowScenes::ShowGameLogProblem() {
    if (!gameLog || Switching()) return;
    const std::optional<std::string> problem = gameLog->TakeProblem();
    if (!problem) return;
    const std::string text =
        DialogContext::Fill(texts.Get("gameLogNotWritable"), gameLog->Path().string(), *problem);
    std::cerr << "varnok: " << text << '\n';
    ShowProblems(texts.Get("problemTitle"), text);
}

void WindowScenes::ShowProblems(const std::string& title, const std::string& text) {
    if (menu) menu->Controller().ShowMessage(title, text);
    else table->ShowProblems(title, text);
}

}  // namespace varnok
