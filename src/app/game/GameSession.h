// The offline Schieber table the game window shows, and what plays it on while no dialog exists.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include <array>
#include <string>

#include "app/game/CarpetLabels.h"
#include "app/game/LanTable.h"
#include "app/game/PictureFetcher.h"
#include "app/game/TablePictures.h"
#include "app/game/TablePointerInput.h"
#include "dialogs/SendInvitationDialogController.h"
#include "dialogs/WeisPanelController.h"
#include "menu/SavedGame.h"
#include "onlinegame/RoomDialogController.h"
#include "onlinegame/SFSController.h"
#include "onlinegame/TableSounds.h"
#include "scene/FrameLoop.h"
#include "table/TableLayout.h"
#include "table/TableScene.h"

namespace varnok {

class Localisation;
class Preferences;
class TableDialogs;
class TableKeys;
class WindowHandDisplay;
class UiLayer;
enum class UiKey;
struct PointerEvent;

struct GameSessionOptions {
    std::optional<std::uint64_t> seed;
    // The computer plays the bottom seat too.
    bool watch = false;
    // "SchieberScene", "CoiffeurScene" or "DifferenzlerScene".
    std::string sceneName = "SchieberScene";
    // The person decides through the dialogs and starts every new game; without them the
    // bottom seat's trump is the computer's and a finished game is followed by the next.
    bool dialogs = false;
    // A local-network game (game mode 1 or 2) instead of an offline one.
    std::optional<LanOptions> lan;
    // An online game through the game server (game mode 3) instead of an offline one.
    std::optional<OnlineOptions> online;
    // The server the menu's online choice plays on.
    OnlineOptions menuOnline;
    // The menu counts that server's rooms (off where frames must depend on the seed alone).
    bool probeOpenRooms = true;
    // A strong computer seat thinks on a worker thread while the frames go on.
    bool strongInBackground = false;
    // Where an offline game is kept at the end of each round (and removed when it ends).
    std::optional<std::filesystem::path> savedGameFile;
    // A kept game this table takes up instead of beginning a new one.
    std::optional<SavedGame> resume;
    // The ports and addresses of a local-network game that the menu's stored game mode asks for.
    LanOptions menuLan;
    // The game log's file ("Log.txt" in the data folder); unset, every table keeps its log in
    // memory. The window's scenes write it through one `GameLogFile` (gameLog).
    std::optional<std::filesystem::path> gameLogFile;
    GameLog* gameLog = nullptr;
    // The auto-play timer's allowance in seconds (the remote "timelimit").
    int autoPlayTimeLimit = AutoPlayTimer::DEFAULT_TIME_LIMIT;
    // Online: sends a room's invitation to the web service; unset (no service), the invitation
    // dialog says that invitations need one.
    SendInvitationDialogController::Poster invitationPoster;
    // What the dialog says without a poster.
    std::string invitationUnavailableText = "inviteNeedsService";
    // Online: the join and leave sounds; unset, the table plays its own through SDL_mixer.
    TableSounds* sounds = nullptr;
    // The certificates avatars' https servers are checked against; empty: the system's.
    std::string httpsTrustFile;
};

// One table on one frame loop: the first game starts at once and the auto-continue timer runs
// on the loop. With dialogs the person chooses trump, sees every result and starts the next
// game; without them (--watch) the computer chooses and one game follows the other.
// Everything depends only on the seed and the loop's clock, so a headless session with the same
// seed and frames lays out the same table the window shows.
class GameSession {
public:
    // The table's world area; the window's camera fits it.
    static constexpr float WORLD_WIDTH = 17.8f;
    static constexpr float WORLD_HEIGHT = 10.0f;
    // A window taller than wide shows the table upright: the carpet's width (the own fan's too)
    // fills the window's, the score board stands above the carpet, and the dialogs' canvas is as
    // wide as the widest dialog with a margin, each dialog in the middle.
    static constexpr float UPRIGHT_WIDTH = TableLayout::UPRIGHT_FAN_WIDTH;
    static constexpr float UPRIGHT_BOARD_GAP = 0.2f;
    // The board's small print (the trump signs' factors) would be drawn under 11 pixels.
    static constexpr float UPRIGHT_BOARD_SCALE = 1.4f;
    static constexpr float UPRIGHT_REFERENCE_WIDTH = 880.0f;
    // Pauses that let a person see what happened before the table moves on.
    static constexpr double TRUMPF_CHOICE_PAUSE = 0.5;
    static constexpr double NEW_GAME_PAUSE = 2.0;
    // Covers what lies outside the table's area, above every card and label.
    static constexpr const char* MASK_PICTURE = "white";
    static constexpr Color MASK_COLOUR = TablePictures::BACKGROUND;
    static constexpr int MASK_ORDER = 1000;
    static constexpr const char* MASK_LAYER = "OutsideTheTable";
    // With "AutoResume" off nobody would touch the table for the computer in --watch.
    static constexpr double WATCH_TOUCH_PAUSE = 1.5;

    // The loop, preferences and texts must outlive the session. The stored game mode is not
    // changed: this table is always offline.
    GameSession(FrameLoop& loop, Preferences& preferences, const Localisation& texts,
                GameSessionOptions options);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // The window's size in pixels: the camera, and everything measured from it, follow.
    void SetPixelSize(int width, int height);
    // The window is taller than wide, and the world area the camera fits into it: the wide
    // table's, or the upright one's with the score board above the carpet.
    bool Upright() const { return upright; }
    Rect TableArea() const;
    // A press, drag or release of the window's pointer: the dialogs' first, else the table's.
    void OnPointer(const PointerEvent& event);
    // A key; false when nothing used it.
    bool OnKey(UiKey key);
    void OnText(const std::string& utf8);
    // Escape: a dialog's cancel, else the quit question; true when the window should close
    // (no dialogs).
    bool OnBack();
    // The table asked to leave (to the menu, which the window does not have: it closes).
    bool LeaveRequested() const { return leaveRequested; }
    // Shows problems found at start in the table's message box.
    void ShowProblems(const std::string& title, const std::string& text);

    TableScene& Table() { return *table; }
    Scene& GetScene() { return table->GetScene(); }
    GameController& Client() { return table->Client(); }
    TablePointerInput& Input() { return *input; }
    CarpetLabels& Labels() { return *labels; }
    PictureFetcher& Pictures() { return *pictures; }
    // Present with dialogs.
    UiLayer* Ui() { return ui.get(); }
    TableDialogs* Dialogs() { return dialogs.get(); }
    TableKeys* Keys() { return keys.get(); }
    // Present in a local-network game.
    LanTable* Lan() { return lan.get(); }
    // What the menu should tell the person once this table has left (a network game that broke).
    std::string LeaveNotice() const {
        return lan ? lan->LeaveNotice() : sfs ? sfs->LeaveNotice() : std::string();
    }
    // Present in an online game.
    SFSController* Online() { return sfs.get(); }
    // The room lobby of an online game with dialogs.
    RoomDialogController* Lobby() { return lobby.get(); }
    int GamesStarted() const { return gamesStarted; }
    int GamesFinished() const { return gamesFinished; }

private:
    class LoopTimer;
    class Leaving;

    void AnswerTrumpfDialog();
    // Keeps the game in `savedGameFile` after each round and forgets it when the game ends.
    void KeepGameOnDisk(int messageNumber);
    // Where the meld cards may lie in the window.
    WeisPanelController::Room WeisRoom() const;
    void MaskOutsideTheTable();
    // Lays the table out for the window's shape: the camera, score board, masks, meld room,
    // dialogs and the cards on and beyond the table (`before`: the table's geometry till now).
    void Arrange(bool upright, const TableGeometry& before);
    void PlaceMasks();
    void FrameStep();

    FrameLoop& loop;
    Preferences& preferences;
    GameSessionOptions options;
    std::unique_ptr<TableScene> table;
    std::unique_ptr<CarpetLabels> labels;
    // Avatars arrive through it; polled each frame while one is on its way.
    std::unique_ptr<PictureFetcher> pictures;
    Subscription picturesFrame;
    std::unique_ptr<LoopTimer> autoContinue;
    std::unique_ptr<TablePointerInput> input;
    std::unique_ptr<WindowHandDisplay> hands;
    std::array<SceneObject*, 4> masks{};
    std::unique_ptr<UiLayer> ui;
    std::unique_ptr<TableDialogs> dialogs;
    std::unique_ptr<TableKeys> keys;
    Subscription keysFrame;
    std::unique_ptr<Leaving> leaving;
    std::unique_ptr<LanTable> lan;
    std::unique_ptr<SFSController> sfs;
    // The table's own join and leave sounds, when none are given.
    std::unique_ptr<TableSounds> ownSounds;
    std::unique_ptr<RoomDialogController> lobby;
    bool leaveRequested = false;
    bool upright = false;
    std::optional<Vec3> wideBoardPlace;
    // The pointer pressed on a dialog keeps going to the dialogs until it is released.
    bool pointerOnDialogs = false;
    Subscription frame;
    Routine trumpfChoice;
    Routine newGame;
    std::optional<double> waitingSince;
    int gamesStarted = 0;
    int gamesFinished = 0;
};

}  // namespace varnok
