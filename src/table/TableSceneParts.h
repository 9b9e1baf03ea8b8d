// The parts of a table scene the client controller drives: display, dialogs, timers, transports.
#pragma once

#include <string>
#include <vector>

#include "authority/GameLink.h"
#include "scene/SceneMath.h"
#include "rules/Types.h"

namespace varnok {

class Card;
class PlayerController;

// The hands and cards on screen. Every movement that reports its end calls
// GameController::OnCardPlay with the card, in a later frame.
class HandDisplay {
public:
    virtual ~HandDisplay() = default;
    // Fans out the own hand; with reorder false the last card's arrival is reported.
    virtual void ShowCardstack(PlayerController& seat, bool reorder, Card* exceptCard) = 0;
    // The own card chosen leaves the fan at once, which closes up without it; the seat's hand
    // lets it go when the authority relays it.
    virtual void LetGo(PlayerController& seat, Card& card) = 0;
    // A card let go returns to its place in the fan (the authority played another for the seat).
    virtual void TakeBack(PlayerController& seat, Card& card) = 0;
    // Parks another seat's hand beyond its screen edge, face down.
    virtual void PlaceCardstack(PlayerController& seat, int screenPosition) = 0;
    // Moves a card that has just joined the current trick onto the table in front of a screen
    // position; its arrival is reported.
    virtual void MoveToTable(Card& card, int screenPosition, int orderInStich) = 0;
    // Moves a card anywhere (clearing a trick, melds); reported only with sendOnCardPlay.
    virtual void MoveCardTo(Card& card, Vec3 target, bool sendOnCardPlay) = 0;
    // Marks the playable cards of the own hand (the seat's rules decide).
    virtual void SetPlayableCards(PlayerController& seat) = 0;
    virtual Vec3 CarpetCenter() const = 0;
    virtual float CardHeight() const = 0;
};

// The table cloth and what sits on its edges. Positions are screen positions.
class CarpetDisplay {
public:
    virtual ~CarpetDisplay() = default;
    virtual void SetPlayerName(const std::string& playerName, int screenPosition) = 0;
    // A negative position hides the arrow.
    virtual void ShowSchieberArrow(int screenPosition) = 0;
    // -1 only clears the mark.
    virtual void ShowTrumpfPlayer(int screenPosition) = 0;
    virtual void ShowCoiffeurAnsagePlayer(int screenPosition) = 0;
    // The points of the trick as it lies on the table.
    virtual void ShowStichPointsCounter(int points) = 0;
    virtual void HideStichPointsCounter() = 0;
    // Online players' trust symbols and avatars; a seat is absolute, its screen position given
    // beside it. Offline the client has none, so a carpet without them may ignore these.
    virtual void ShowTrustSmiley(int /*seat*/, int /*screenPosition*/, int /*trustLevel*/) {}
    virtual void RemoveSmiley(int /*seat*/) {}
    // An address that cannot be read changes nothing.
    virtual void ShowAvatarPic(int /*screenPosition*/, const std::string& /*uri*/) {}
    virtual void RemoveAvatarPic(int /*screenPosition*/) {}
};

// The trump dialog; in Differenzler it asks for the announcement. The choice comes back
// through GameController::OnTrumpfChoose or OnAnsagePointsChoose.
class TrumpfDialog {
public:
    virtual ~TrumpfDialog() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

// The round dialog (message 15).
class SpielDialog {
public:
    virtual ~SpielDialog() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsShowing() const = 0;
};

// The end-of-game dialog (message 18); `winner` is a team, or a seat in Differenzler.
class EndDialog {
public:
    virtual ~EndDialog() = default;
    virtual void Show(int winner) = 0;
    virtual void Hide() = 0;
    virtual bool IsShowing() const = 0;
    virtual bool HasLeftButton() const = 0;
};

// The meld panel. The last card's move reports its end.
class WeisPanel {
public:
    virtual ~WeisPanel() = default;
    virtual void ShowWeisCards(const std::vector<Card*>& cards, int playerNumber, int quantity,
                               int points, int weisType) = 0;
    virtual void RemoveWeisCards(const std::vector<Card*>& cards) = 0;
};

// The line that names the next player or tells what to do.
class StateLine {
public:
    virtual ~StateLine() = default;
    virtual void ShowMessage(int playerNumber) = 0;
    virtual void ShowText(const std::string& message) = 0;
    virtual void ShowTimerMessage(int timer) = 0;
};

// Offers a new game after the end of one; the confirm button calls GameController::StartNewGame.
class NewGameDialog {
public:
    virtual ~NewGameDialog() = default;
    virtual void Show() = 0;
    // Closes it unanswered (the auto-play timer has answered for the player).
    virtual void Hide() = 0;
};

// A button or panel that is only shown or hidden (undo, log, stop, play, invite, selectors).
class TableWidget {
public:
    virtual ~TableWidget() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

// The three per-second timers.
class AutoPlayControl {
public:
    virtual ~AutoPlayControl() = default;
    virtual void Resume() = 0;
    virtual void Pause() = 0;
};
class SecondsTimer {  // the auto-continue and the hint timer
public:
    virtual ~SecondsTimer() = default;
    virtual void Resume(float time) = 0;
    virtual void Pause() = 0;
};

// Advertisements between games.
class Advertising {
public:
    virtual ~Advertising() = default;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void ShowFullScreen() = 0;
    // A trump choice or announcement offline counts towards the next full-screen advertisement.
    virtual void CountTowardsFullScreen() = 0;
};

// Leaves the table.
class SceneSwitcher {
public:
    virtual ~SceneSwitcher() = default;
    virtual void ChangeScene(const std::string& sceneName, float transitionSeconds) = 0;
};

// The game log the player may upload ("Log.txt").
class GameLog {
public:
    virtual ~GameLog() = default;
    // Starts the log afresh with one line.
    virtual void Start(const std::string& firstLine) = 0;
    virtual void Append(const std::string& line) = 0;
    // A dealt hand. The first deal of a round marks where a log grown too long may be cut.
    virtual void AppendDeal(const std::string& line) { Append(line); }
};

// Where a request goes. The game mode picks the target per request.
enum class RequestTarget {
    LocalAuthority = 0,   // OfflineGameController on this device
    ClientTransport = 1,  // the local-network client (to the host)
    GameServer = 2,       // the game-server connection
};
const char* RequestTargetName(RequestTarget target);

// The three carriers a table client can send through; any may be absent. A request to an
// absent carrier is dropped with a diagnostic line.
struct RequestRoutes {
    RequestSink* localAuthority = nullptr;
    RequestSink* clientTransport = nullptr;
    RequestSink* gameServer = nullptr;

    RequestSink* For(RequestTarget target) const;
};

}  // namespace varnok
