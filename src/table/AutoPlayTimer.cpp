// Plays for the local player of an online game when his allowance runs out.
#include "table/AutoPlayTimer.h"

#include "platform/Debug.h"
#include "rules/Card.h"
#include "rules/Types.h"
#include "scoring/ScoreBoardModel.h"
#include "table/CardController.h"
#include "table/GameController.h"

namespace varnok {

namespace {
// The trump dialog's pass (schieben).
const std::string PASS_CHOICE = "10";
}  // namespace

AutoPlayTimer::AutoPlayTimer(FrameLoop& frameLoop, GameController& gameClient, AutoPlayControl* echoTo)
    : loop(frameLoop), client(gameClient), echo(echoTo) {}

AutoPlayTimer::~AutoPlayTimer() { routine.Cancel(); }

void AutoPlayTimer::SetTimeLimit(int seconds) {
    if (seconds < 1) {
        Debug::LogError("AutoPlayTimer: time limit " + std::to_string(seconds) + " refused");
        return;
    }
    timeLimit = fullTimeLimit = seconds;
}

void AutoPlayTimer::StartTimer() {
    routine.Cancel();
    loop.SetTimeScale(1.0);
    timer = timeLimit;
    Step();
    routine = loop.Repeat(loop.GetDurations().timerTick, [this] { Step(); });
}

void AutoPlayTimer::StopTimer() { routine.Cancel(); }

void AutoPlayTimer::Resume() {
    if (echo) echo->Resume();
    paused = false;
}

void AutoPlayTimer::Pause() {
    if (paused) return;
    if (echo) echo->Pause();
    paused = true;
    if (timer != 0)
        timeLimit = fullTimeLimit;
    else if (timeLimit > LIMIT_STEP)
        timeLimit -= LIMIT_STEP;
    timer = timeLimit;
}

void AutoPlayTimer::Step() {
    if (paused) return;
    if (timer >= 1) {
        if (StateLine* line = client.GetLinks().stateLine) line->ShowTimerMessage(timer);
        --timer;
        return;
    }
    timer = 0;
    // A hand still being dealt waits for its last card: that card's arrival would otherwise
    // be taken for the arrival of whatever the answer sets off.
    if (!OwnHandAtRest()) return;
    // Paused before it acts (with no time left, so the next allowance is shorter): an
    // authority on this device may ask the player again before the act returns, and that
    // question must find the timer ready to count afresh.
    Pause();
    Act();
}

bool AutoPlayTimer::OwnHandAtRest() {
    for (Card* card : client.Seat(client.myPlayerNumber).cardStack)
        if (const CardController* table = CardController::FromCard(card); table && table->isMoving) return false;
    return true;
}

void AutoPlayTimer::Act() {
    ScoreBoardModel& board = client.ScoreBoard();
    switch (client.CurrentState()) {
        case State::WaitingForTrumpf: {
            if (TrumpfDialog* dialog = client.GetLinks().trumpfDialog) dialog->Hide();
            if (IsDifferenzler(board.gameType)) {
                client.OnAnsagePointsChoose(client.ComputerAnsageChoice());
                return;
            }
            const std::string choice = client.ComputerTrumpfChoice();
            client.OnTrumpfChoose(choice.empty() ? PASS_CHOICE : choice);
            return;
        }
        case State::NewPartie:
            // As its confirm button: the dialog closes and the new game starts.
            if (NewGameDialog* dialog = client.GetLinks().newGameDialog) dialog->Hide();
            client.StartNewGame();
            return;
        case State::PlayingHumanCard: {
            PlayerController& own = client.Seat(client.myPlayerNumber);
            const int index = client.ChooseCardIndex(client.myPlayerNumber);
            if (index < 0 || index >= static_cast<int>(own.cardStack.size())) {
                Debug::LogError("AutoPlayTimer: no card to play for the own seat");
                return;
            }
            client.PlayOwnCard(*own.cardStack[index], true);
            return;
        }
        default:
            return;
    }
}

}  // namespace varnok
