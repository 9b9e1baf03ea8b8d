// The offline Schieber table the game window shows, and what plays it on while no dialog exists.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "app/game/CarpetLabels.h"
#include "app/game/TablePointerInput.h"
#include "platform/FrameLoop.h"
#include "table/TableScene.h"

namespace varnok {

class Localisation;
class Preferences;
struct PointerEvent;

struct GameSessionOptions {
    std::optional<std::uint64_t> seed;
    // The computer plays the bottom seat too.
    bool watch = false;
};

// One table on one frame loop, with the parts a person needs before the game dialogs exist:
// the first game starts at once, the bottom seat's trump is the computer's choice, the
// auto-continue timer runs on the loop, and a finished game is followed by the next one.
// Everything depends only on the seed and the loop's clock, so a headless session with the same
// seed and frames lays out the same table the window shows.
class GameSession {
public:
    // The table's world area; the window's camera fits it.
    static constexpr float WORLD_WIDTH = 17.8f;
    static constexpr float WORLD_HEIGHT = 10.0f;
    // Pauses that let a person see what happened before the table moves on.
    static constexpr double TRUMPF_CHOICE_PAUSE = 0.5;
    static constexpr double NEW_GAME_PAUSE = 2.0;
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
    // A press, drag or release of the window's pointer.
    void OnPointer(const PointerEvent& event) { input->OnPointer(event); }

    TableScene& Table() { return *table; }
    Scene& GetScene() { return table->GetScene(); }
    GameController& Client() { return table->Client(); }
    TablePointerInput& Input() { return *input; }
    CarpetLabels& Labels() { return *labels; }
    int GamesStarted() const { return gamesStarted; }
    int GamesFinished() const { return gamesFinished; }

private:
    class LoopTimer;

    void AnswerTrumpfDialog();
    void FrameStep();

    FrameLoop& loop;
    Preferences& preferences;
    GameSessionOptions options;
    std::unique_ptr<TableScene> table;
    std::unique_ptr<CarpetLabels> labels;
    std::unique_ptr<LoopTimer> autoContinue;
    std::unique_ptr<TablePointerInput> input;
    Subscription frame;
    Routine trumpfChoice;
    Routine newGame;
    std::optional<double> waitingSince;
    int gamesStarted = 0;
    int gamesFinished = 0;
};

}  // namespace varnok
