// The offline Schieber table the game window shows, and what plays it on while no dialog exists.
#include "app/game/GameSession.h"

#include "app/game/MixerSounds.h"
#include "app/game/TableKeys.h"
#include "app/game/TablePictures.h"
#include "app/game/WindowHandDisplay.h"
#include "dialogs/ChatBoxController.h"
#include "dialogs/EndDialogController.h"
#include "dialogs/GameMessageBoxController.h"
#include "dialogs/SendLogDialogController.h"
#include "dialogs/TableDialogs.h"
#include "dialogs/WeisPanelController.h"
#include "platform/DataDir.h"
#include "platform/Localisation.h"
#include "platform/Preferences.h"
#include "rules/Spiel.h"
#include "rules/Types.h"
#include "render/SdlWindow.h"
#include "scoring/ScoreBoardModel.h"
#include "table/ScoreBoardController.h"
#include "table/TableLayout.h"
#include "ui/UiLayer.h"
#include "ui/UiWidget.h"
#include "ui/UiLook.h"

namespace varnok {

namespace {
}  // namespace

// Leaving the table: the window has no menu to go back to, so it closes.
class GameSession::Leaving : public SceneSwitcher {
public:
    explicit Leaving(GameSession& session) : session(session) {}
    void ChangeScene(const std::string& sceneName, float transitionSeconds) override {
        session.table->Parts().sceneSwitcher.ChangeScene(sceneName, transitionSeconds);
        session.leaveRequested = true;
    }

private:
    GameSession& session;
};

// The auto-continue timer on the loop: a step every second counts up while resumed and touches
// the table once the count has reached the limit. While `held` says so (a modal dialog is open
// or closing, where the table ignores touches) the touch waits for the first step after it:
// spent on the dialog, it would leave the game waiting for a touch nobody is told to give. A
// game's result holds it too: the person reads it (or finishes the round) and closes it himself.
class GameSession::LoopTimer : public SecondsTimer {
public:
    LoopTimer(FrameLoop& loop, HeadlessSecondsTimer& record, std::function<void()> act,
              std::function<bool()> held)
        : record(record), act(std::move(act)), held(std::move(held)) {
        routine = loop.Repeat(1.0, [this] { Step(); });
    }
    ~LoopTimer() override { routine.Cancel(); }
    void Resume(float time) override {
        record.Resume(time);
        paused = false;
        timeLimit = time;
    }
    void Pause() override {
        record.Pause();
        paused = true;
        timer = 0.0f;
    }

private:
    void Step() {
        if (paused) return;
        if (timer >= timeLimit) {
            if (held()) return;
            Pause();
            act();
            return;
        }
        timer += 1.0f;
    }

    HeadlessSecondsTimer& record;
    std::function<void()> act;
    std::function<bool()> held;
    Routine routine;
    bool paused = true;
    float timer = 0.0f;
    float timeLimit = 0.0f;
};

GameSession::GameSession(FrameLoop& frameLoop, Preferences& prefs, const Localisation& texts,
                         GameSessionOptions sessionOptions)
    : loop(frameLoop), preferences(prefs), options(sessionOptions) {
    // This table is offline whatever mode the menu last stored; the stored value is kept.
    std::optional<Preferences::Value> storedMode;
    if (const Preferences::Value* value = preferences.Find(Keys::GAME_MODE.name)) storedMode = *value;
    preferences.Set(Keys::GAME_MODE, options.online        ? GAME_MODE_ONLINE
                                     : !options.lan        ? GAME_MODE_OFFLINE
                                     : options.lan->host ? GAME_MODE_HOST
                                                         : GAME_MODE_CLIENT);
    TableSceneOptions tableOptions;
    tableOptions.sceneName = TableScene::IsTableScene(options.sceneName) ? options.sceneName : "SchieberScene";
    tableOptions.seed = options.seed;
    tableOptions.computerSeat0 = options.watch;
    tableOptions.strongInBackground = options.strongInBackground;
    tableOptions.screenWidth = WORLD_WIDTH;
    tableOptions.screenHeight = WORLD_HEIGHT;
    tableOptions.gameLog = options.gameLog;
    table = std::make_unique<TableScene>(loop, preferences, texts, tableOptions);
    preferences.Restore(Keys::GAME_MODE.name, storedMode);
    table->AutoPlay().SetTimeLimit(options.autoPlayTimeLimit);

    HeadlessParts& parts = table->Parts();
    // Melds are shown beside the carpet, where they cover neither the trick nor the prompt.
    table->Weis().centre = WeisPanelController::CARDS_CENTRE;
    // A window runs for hours: what the headless parts record is only for tests.
    parts.record.enabled = false;
    GameController& client = table->Client();
    const TableGeometry& geometry = table->Cards().Geometry();
    labels = std::make_unique<CarpetLabels>(
        table->GetScene(), geometry.carpetCenter, Vec2{geometry.carpetWidth, geometry.carpetHeight},
        table->Board(), preferences, texts, parts.carpet, parts.stateLine);
    autoContinue = std::make_unique<LoopTimer>(
        loop, parts.autoContinueTimer, [this] { table->Client().ScreenTouched(); },
        [this] { return table->Client().isDialogActive || (dialogs && dialogs->End().IsShowing()); });
    input = std::make_unique<TablePointerInput>(*table);
    hands = std::make_unique<WindowHandDisplay>(table->Cards());
    labels->SetTweens(&loop.GetTweens());
    pictures = std::make_unique<PictureFetcher>();
    pictures->SetTrustFile(options.httpsTrustFile);
    labels->SetPictureFetcher(pictures.get());
    picturesFrame = loop.OnFrame([this](float) {
        if (pictures->Pending()) pictures->Poll();
    });
    {
        // The arrow in the carpet's corner under the score board moves out from under it.
        const SceneObject& board = table->BoardView().Root();
        const Rect local = board.LocalPictureRect();
        const Vec3 a = board.TransformPoint({local.xMin, local.yMin, 0.0f});
        const Vec3 b = board.TransformPoint({local.xMax, local.yMax, 0.0f});
        labels->KeepArrowClearOf({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
    }
    MaskOutsideTheTable();
    GameController::Links links = client.GetLinks();
    links.hands = hands.get();
    links.carpet = labels.get();
    links.stateLine = labels.get();
    links.autoContinueTimer = autoContinue.get();
    client.SetLinks(links);
    // The names were given to the headless carpet when the table started.
    table->BoardView().ShowPlayerNames();
    leaving = std::make_unique<Leaving>(*this);
    links = client.GetLinks();
    links.sceneSwitcher = leaving.get();
    client.SetLinks(links);

    Scene& scene = table->GetScene();
    scene.Canvas().SetReferenceSize(UiLook::REFERENCE_WIDTH, UiLook::REFERENCE_HEIGHT);
    if (options.dialogs && !options.watch) {
        ui = std::make_unique<UiLayer>(scene, loop);
        dialogs = std::make_unique<TableDialogs>(*ui, *table, preferences, texts);
        if (options.gameLog) dialogs->SendLog().SetLogFile(options.gameLogFile);
        keys = std::make_unique<TableKeys>(*table);
        dialogs->Weis().room = WeisRoom();
        keysFrame = loop.OnFrame([this](float) { keys->Update(); });
        parts.newGameDialog.onShow = nullptr;
    }

    parts.trumpfDialog.onShow = [this] {
        trumpfChoice.Cancel();
        trumpfChoice = loop.Delay(TRUMPF_CHOICE_PAUSE, [this] { AnswerTrumpfDialog(); });
    };
    if (!dialogs) parts.newGameDialog.onShow = [this] {
        ++gamesFinished;
        newGame.Cancel();
        newGame = loop.Delay(NEW_GAME_PAUSE, [this] {
            if (table->Client().CurrentState() != State::NewPartie) return;
            ++gamesStarted;
            table->Client().StartNewGame();
        });
    };
    // Only --watch needs to look at every frame.
    if (options.watch) frame = loop.OnFrame([this](float) { FrameStep(); });
    if (options.lan) {
        // The host starts when its players are there, by a touch; a device waits for the host.
        lan = std::make_unique<LanTable>(
            *table, loop, *options.lan,
            [this, &texts](const std::string& text) { ShowProblems(texts.Get("problemTitle"), text); }, ui.get(),
            &texts);
        return;
    }
    if (options.online) {
        sfs = std::make_unique<SFSController>(*table, loop, texts, *options.online);
        if (!options.sounds && dialogs) ownSounds = std::make_unique<MixerSounds>();
        sfs->SetSounds(options.sounds ? options.sounds : ownSounds.get());
        if (dialogs) {
            SendInvitationDialogController& invitation = dialogs->Invitation();
            invitation.SetPoster(options.invitationPoster);
            invitation.SetUnavailableText(options.invitationUnavailableText);
            invitation.roomName = [this] { return sfs->RoomName(); };
            ChatBoxController& chat = dialogs->Chat();
            chat.SetGameServer(sfs.get());
            chat.OpenButton().Show();
            sfs->onChat = [&chat](const std::string& sender, const std::string& text, int seat) {
                // The chat box takes the room's player id (seat + 1); the server's and the
                // connection's own lines have no sender and no avatar.
                chat.AddMessageItem(sender, text, seat >= 0 && seat < SFSController::SEATS ? seat + 1 : -1);
            };
            lobby = std::make_unique<RoomDialogController>(
                DialogContext{*ui, client, table->Board(), preferences, texts, loop}, *sfs);
            lobby->onClose = [this] { table->Client().BackToMenuScene(); };
            const bool roomGiven = !options.online->roomName.empty();
            sfs->onRoomsChanged = [this, roomGiven] {
                lobby->GetRooms(sfs->Rooms());
                if (!roomGiven && sfs->CurrentPhase() == SFSController::Phase::Lobby && !lobby->IsShowing()) lobby->Show();
            };
            sfs->onRefusal = [this, room = options.online->roomName](const std::string& text) {
                // A room named at the start (an invitation's) stays chosen, for its password.
                if (!room.empty()) lobby->ChooseRoom(room);
                lobby->SetStatus(text);
                if (!lobby->IsShowing()) lobby->Show();
            };
            sfs->onJoined = [this] { lobby->Hide(); };
        }
        return;
    }
    // Only an offline game can be taken up again: a network game needs its players back.
    if (options.savedGameFile && !options.lan) {
        table->afterMessage = [this, earlier = table->afterMessage](int number, const std::string& payload) {
            if (earlier) earlier(number, payload);
            KeepGameOnDisk(number);
        };
    }
    // A kept game opens on its score; the touch that follows deals its next round.
    if (options.resume && table->Authority() && options.resume->ApplyTo(table->Board())) {
        table->Authority()->ResumeAfterSpiel();
        return;
    }
    // The table opens with the first game under way: a touch deals it.
    newGame = loop.Delay(0.0, [this] {
        if (table->Client().CurrentState() != State::ReadyToStart) return;
        ++gamesStarted;
        table->Client().ScreenTouched();
    });
}

GameSession::~GameSession() {
    trumpfChoice.Cancel();
    newGame.Cancel();
    frame.Reset();
    keysFrame.Reset();
    picturesFrame.Reset();
    if (table) {
        GameController::Links links = table->Client().GetLinks();
        links.hands = &table->Cards();
        table->Client().SetLinks(links);
    }
    sfs.reset();
    ownSounds.reset();
    lobby.reset();
    keys.reset();
    dialogs.reset();
    lan.reset();
    // The client still talks to the labels and the timer while it stops.
    table.reset();
}

WeisPanelController::Room GameSession::WeisRoom() const {
    WeisPanelController::Room room;
    const TableGeometry& g = table->Cards().Geometry();
    room.table = TableArea();
    const Vec3 c = g.carpetCenter;
    room.carpet = {c.x - g.carpetWidth / 2, c.y - g.carpetHeight / 2, c.x + g.carpetWidth / 2, c.y + g.carpetHeight / 2};
    const SceneObject& board = table->BoardView().Root();
    const Rect local = board.LocalPictureRect();
    const Vec3 a = board.TransformPoint({local.xMin, local.yMin, 0.0f});
    const Vec3 b = board.TransformPoint({local.xMax, local.yMax, 0.0f});
    room.board = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    // The trick's cards: the side cards reach furthest out, the top and bottom ones up and down.
    const float w = g.cardWidth, h = g.cardHeight;
    const float side = TableLayout::STICH_SIDE * w + w / 2;
    const float rise = TableLayout::STICH_RISE * h + h / 2;
    const float y = c.y + TableLayout::STICH_LIFT;
    room.trick = {c.x - side, y - rise, c.x + side, y + rise};
    room.cardWidth = w;
    room.cardHeight = h;
    room.upright = upright;
    return room;
}

void GameSession::MaskOutsideTheTable() {
    // Hands wait beyond the edges of the table's area and tricks leave past them; in a window
    // of another shape than the table's those places would be in sight. Bands of the background
    // colour cover everything outside the table's area (the dialogs are drawn above them).
    Scene& scene = table->GetScene();
    // A layer of its own above all others, the meld cards' included.
    const int layer = scene.DefineSortingLayer(MASK_LAYER);
    for (SceneObject*& mask : masks) {
        mask = &scene.Create("OutsideTheTable");
        mask->SetSortingLayer(layer);
        mask->SetPicture(MASK_PICTURE, 0);
        mask->SetTint(MASK_COLOUR);
        mask->SetSortingOrder(MASK_ORDER);
        mask->SetPointerTarget(false);
    }
    PlaceMasks();
}

void GameSession::PlaceMasks() {
    // Each band reaches a little past the visible area, no further: a renderer that stretches
    // a picture pays for its whole size.
    const Rect visible = table->GetScene().Camera().VisibleRect();
    const Rect area = TableArea();
    const float left = std::min(visible.xMin, area.xMin) - 1.0f, right = std::max(visible.xMax, area.xMax) + 1.0f;
    const float bottom = std::min(visible.yMin, area.yMin) - 1.0f, top = std::max(visible.yMax, area.yMax) + 1.0f;
    const Rect bands[4] = {{left, area.yMax, right, top},
                           {left, bottom, right, area.yMin},
                           {left, area.yMin, area.xMin, area.yMax},
                           {area.xMax, area.yMin, right, area.yMax}};
    for (int i = 0; i < 4; ++i) {
        const Rect& band = bands[i];
        masks[i]->SetActive(band.Width() > 1.0f && band.Height() > 1.0f);
        masks[i]->SetPictureSize({band.Width(), band.Height()});
        const Vec2 centre = band.Center();
        masks[i]->SetPosition({centre.x, centre.y, 0.0f});
    }
}

Rect GameSession::TableArea() const {
    if (!upright) return {-WORLD_WIDTH / 2, -WORLD_HEIGHT / 2, WORLD_WIDTH / 2, WORLD_HEIGHT / 2};
    const SceneObject& board = table->BoardView().Root();
    const float boardHeight = board.PictureSize().y * board.LocalScale().y;
    return {-UPRIGHT_WIDTH / 2, -WORLD_HEIGHT / 2, UPRIGHT_WIDTH / 2, WORLD_HEIGHT / 2 + UPRIGHT_BOARD_GAP + boardHeight};
}

void GameSession::Arrange(bool uprightShape, const TableGeometry& before) {
    upright = uprightShape;
    ScoreBoardController& board = table->BoardView();
    const float scale = upright ? UPRIGHT_BOARD_SCALE : 1.0f;
    board.Root().SetLocalScale({scale, scale, 1.0f});
    SceneCamera& camera = table->GetScene().Camera();
    const Rect area = TableArea();
    camera.SetDesignSize(area.Width(), area.Height());
    camera.SetCenter(area.Center());
    // The wide table's board goes back where the table put it; the upright one's stands above
    // the carpet.
    if (upright) {
        if (!wideBoardPlace) wideBoardPlace = board.Root().LocalPosition();
        board.SetTopLeft({area.xMin, area.yMax});
    } else if (wideBoardPlace) {
        board.Root().SetLocalPosition(*wideBoardPlace);
    }
    const SceneObject& root = board.Root();
    const Rect local = root.LocalPictureRect();
    const Vec3 a = root.TransformPoint({local.xMin, local.yMin, 0.0f});
    const Vec3 b = root.TransformPoint({local.xMax, local.yMax, 0.0f});
    labels->KeepArrowClearOf({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
    if (dialogs) {
        dialogs->Weis().room = WeisRoom();
        if (!upright) dialogs->SetUpright(std::nullopt);
    }
    table->Cards().Refit(before);
}

void GameSession::SetPixelSize(int width, int height) {
    Scene& scene = table->GetScene();
    // The cards' places are measured against the camera as it was.
    const TableGeometry before = table->Cards().Geometry();
    scene.Camera().SetPixelSize(width, height);
    const bool uprightShape = height > width;
    if (uprightShape != upright) Arrange(uprightShape, before);
    PlaceMasks();
    if (upright) {
        scene.Canvas().SetReferenceSize(UPRIGHT_REFERENCE_WIDTH,
                                        UPRIGHT_REFERENCE_WIDTH * static_cast<float>(height) / static_cast<float>(width));
        scene.Canvas().SetMatchWidthOrHeight(0.0f);
        if (dialogs) {
            auto canvasY = [&](Vec3 world) {
                return scene.Canvas().ScreenToCanvas(scene.Camera().WorldToScreen({world.x, world.y}), width, height).y;
            };
            const TextElement& prompt = labels->StateText();
            dialogs->SetUpright(canvasY(table->Cards().Geometry().carpetCenter), canvasY(prompt.TransformPoint({})));
        }
    } else {
        scene.Canvas().SetReferenceSize(UiLook::REFERENCE_WIDTH, UiLook::REFERENCE_HEIGHT);
        // The whole reference canvas stays in the window at every shape: it follows the width of
        // a window narrower than 16:9 and the height of a wider one.
        const bool narrow = static_cast<float>(width) * UiLook::REFERENCE_HEIGHT <
                            static_cast<float>(height) * UiLook::REFERENCE_WIDTH;
        scene.Canvas().SetMatchWidthOrHeight(narrow ? 0.0f : 1.0f);
    }
    if (dialogs) dialogs->Place();
}

void GameSession::OnPointer(const PointerEvent& event) {
    if (dialogs) {
        const UiPointerPhase phase = event.phase == PointerPhase::Press   ? UiPointerPhase::Press
                                     : event.phase == PointerPhase::Drag ? UiPointerPhase::Drag
                                                                         : UiPointerPhase::Release;
        if (phase == UiPointerPhase::Press) {
            pointerOnDialogs = dialogs->OnPointer(phase, event.pointer, event.canvas);
            if (pointerOnDialogs) return;
        } else if (pointerOnDialogs) {
            dialogs->OnPointer(phase, event.pointer, event.canvas);
            if (phase == UiPointerPhase::Release) pointerOnDialogs = false;
            return;
        }
    }
    input->OnPointer(event);
}

bool GameSession::OnKey(UiKey key) {
    if (!dialogs) return false;
    // An open dialog has the keys; otherwise the own cards, then a touch of the table.
    const UiWidget* focused = ui->Focused();
    if (dialogs->AnyOpen() || ui->HasModalOpen() || (focused && focused->WantsTextInput())) return dialogs->OnKey(key);
    // A button along the edge that Tab has reached (its ring shows) takes Enter: a touch of the
    // table in its place would go on with the game the person meant to take back or leave.
    if (key == UiKey::Enter && focused && ui->FocusVisible()) return dialogs->OnKey(key);
    if (keys->OnKey(key)) {
        // The own cards have the keys now; a ring left on an edge button would say otherwise.
        if (focused) ui->Focus(nullptr);
        return true;
    }
    if (key == UiKey::Enter && Client().CurrentState() == State::WaitingForTouch) {
        Client().ScreenTouched();
        return true;
    }
    // Outside the own turn the arrows belong to nobody: moving a ring onto the quit button
    // there would let Right and Enter, meant for the cards, ask to leave. Tab reaches the buttons.
    if (key == UiKey::Left || key == UiKey::Right || key == UiKey::Up || key == UiKey::Down) return true;
    return dialogs->OnKey(key);
}

void GameSession::OnText(const std::string& utf8) {
    if (ui) ui->OnText(utf8);
}

bool GameSession::OnBack() {
    if (!dialogs) return true;
    if (!dialogs->OnKey(UiKey::Escape)) dialogs->AskToQuit();
    return false;
}

void GameSession::ShowProblems(const std::string& title, const std::string& text) {
    if (!dialogs) return;
    GameMessageBoxController& box = dialogs->MessageBox();
    box.SetTitle(title);
    box.SetMessage(text);
    box.Show();
}

void GameSession::KeepGameOnDisk(int messageNumber) {
    const ScoreBoardModel& board = table->Board();
    if (messageNumber == static_cast<int>(MessageType::PartieResult)) {
        SavedGame::Remove(*options.savedGameFile);
        return;
    }
    // A game played on after it was won is over already.
    if (messageNumber != static_cast<int>(MessageType::SpielResult) || board.continueGame) return;
    const std::optional<SavedGame> game = SavedGame::FromBoard(board, table->Options().sceneName);
    std::string error;
    if (game && !SavedGame::Write(*options.savedGameFile, *game, &error)) ReportSaveFailure(error);
}

void GameSession::AnswerTrumpfDialog() {
    GameController& client = table->Client();
    if (client.CurrentState() != State::WaitingForTrumpf) return;
    table->Parts().trumpfDialog.Hide();
    if (IsDifferenzler(table->Board().gameType)) {
        client.OnAnsagePointsChoose(table->ComputerAnsage(client.myPlayerNumber));
        return;
    }
    const std::string choice = client.ComputerTrumpfChoice();
    client.OnTrumpfChoose(choice.empty() ? "10" : choice);
}

void GameSession::FrameStep() {
    // Nobody touches the table in --watch when the auto-continue timer is switched off.
    GameController& client = table->Client();
    if (client.CurrentState() != State::WaitingForTouch) {
        waitingSince.reset();
        return;
    }
    if (preferences.Get(Keys::AUTO_RESUME)) return;
    if (!waitingSince) waitingSince = loop.Now();
    if (loop.Now() - *waitingSince >= WATCH_TOUCH_PAUSE) {
        waitingSince.reset();
        client.ScreenTouched();
    }
}

}  // namespace varnok
