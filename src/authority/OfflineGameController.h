// The game authority of offline and local-network games: deals, collects the trump choice and
// the announcements, asks for cards, closes tricks, shows melds, ends rounds and games.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "authority/GameLink.h"
#include "authority/GameOutcome.h"
#include "authority/MessageCodecs.h"
#include "authority/MessageDispatcher.h"
#include "authority/MessageTable.h"
#include "rules/Types.h"

namespace varnok {

class OfflineGameTable;
class PlayerController;
class Preferences;
class ScoreBoardModel;
class Spiel;
class Stich;

// Event-driven and without timers: every receipt (55) or touch (54) of the local table client
// runs one step. Messages go out through `sink` (offline straight to the local client, at the
// host to every device). The local client may answer a message before the sending call returns,
// so every handler changes its state before it sends and sends last.
class OfflineGameController : public RequestSink {
public:
    static constexpr const char* CLASS_NAME = "OfflineGameController";

    // The table and the sink must outlive the authority.
    OfflineGameController(OfflineGameTable& table, MessageSink& sink);
    // The same, with the local player's statistics written to `preferences` (which must outlive
    // the authority) at each game's end.
    OfflineGameController(OfflineGameTable& table, MessageSink& sink, Preferences& preferences);
    // Its request routes point at this object.
    OfflineGameController(const OfflineGameController&) = delete;
    OfflineGameController& operator=(const OfflineGameController&) = delete;

    // The table has opened: serverState = ReadyToStart.
    void Start();
    // The table opens on a game that follows another (a run replayed from a later game): the
    // next receipt starts it, as the new-game dialog's receipt does after a finished game.
    void StartFollowingGame();
    // The table opens on a game kept after one of its rounds (the board holds its score and
    // finished rounds): the next touch goes on as after that round's result. A game that could
    // not score is refused as a new one is (LastError() says why; the table waits to start).
    bool ResumeAfterSpiel();

    // Entry point of the requests of the local table client (17, 26, 27, 52..57), read through
    // the request dispatcher; other numbers are ignored. A malformed request, or one that does
    // not fit the game (a card out of turn or not playable, a trump or announcement from a seat
    // that was not asked), is refused: LastError() says why and nothing changes. A trump choice
    // counts as the local player's.
    void HandleGameRequest(int messageId, const std::string& message) override;
    // The same for a request that comes decoded (the table's own client): no text to read.
    void HandleRequest(const msg::Receipt& receipt);
    void HandleRequest(const msg::Touch& touch);

    // Sends a message to the table clients.
    void ProcessServerRequest(int messageType, const std::string& message);

    // One step of the state machine.
    void CheckNextStep();

    // The request handlers, taking the decoded request; the host transport calls them for
    // joined devices from its own dispatcher. Those that can refuse return whether the request
    // was accepted (LastError() says why not).
    // `accepted` runs once the card has passed every check, before anything is sent.
    bool HandleClientCard(const msg::ClientCard& request, const std::function<void()>& accepted = {});
    void HandleClientTouch();
    void HandleClientReceipt();
    bool HandleClientTrumpf(const msg::ClientTrumpf& request, int player);
    bool HandleClientAnsage(const msg::ClientAnsage& request);
    void HandleGameStart();
    // Request 26: the players finish the round although the game has been won.
    void HandlePlayOn();

    // A human seat has just become a computer seat (its device left): whatever the authority
    // was waiting for from it, the computer now decides.
    void TakeOverSeat(int seat);

    // Why `seat` may not play `card` now; nothing when it may. The card is either still in the
    // seat's hand, or the seat's client has already laid it as the last card of the trick.
    std::optional<std::string> CheckClientCard(CardId card, int seat);

    // Round start and the steps of a round.
    void InitSpiel();
    void GiveCards();
    void InitTrumpf(int player);
    void SetTrumpfData();
    void SetAnsagePoints();
    void InitStich();
    // The only trick of the round was taken back (the undo): it starts again, led by the same
    // seat, and the next receipt asks for its first card.
    void RestartStich(int vorhandPlayer);
    void EndOfStich(Stich& currentStich, Spiel& currentSpiel);
    void SetEndOfGame(int winnerTeam);

    // Told once at every game's end, and when a seat is abandoned, in the order added.
    void AddOutcomeListener(GameOutcomeListener listener) { outcomeListeners.push_back(std::move(listener)); }
    // A person has left `seat` (already a computer seat): the listeners hear of it.
    void AnnounceAbandoned(int seat);
    // The record of the game as it stands.
    GameOutcome Outcome(GameOutcome::End end) const;

    // Empty while the last request was accepted.
    const std::string& LastError() const { return lastError; }

    int ansageCounter = 0;
    int winsTeam0 = 0;  // games won by team 1 since the table opened
    int winsTeam1 = 0;  // games won by team 2
    // The step the game is at. Only the authority moves it, on requests, receipts and touches.
    State ServerState() const { return serverState; }

private:
    ScoreBoardModel& Board() const;
    PlayerController& Seat(int seat) const;
    Spiel* CurrentSpiel() const;
    bool IsComputer(int seat) const;
    bool IsNetworkHuman(int seat) const;

    void RegisterRequests();
    void Send(const GameMessage& message);
    // Hands the decoded message on: the sink composes its text only if it needs the text.
    template <typename Codec>
    void Send(const Codec& message) {
        sink.ProcessServerMessage(OutgoingMessage::Of(MessageNumber(Codec::TYPE), message));
    }
    bool Refuse(std::string reason);
    // False (and refused) when no trump mode of the game has a factor.
    bool CanScore();

    // A computer seat's decisions, checked; an unusable answer is replaced by a simple one.
    std::string ComputerTrumpf(int seat, bool mayPass);
    void PlayComputerCard(int seat);
    void SetTrumpf(std::string_view code, int player);
    void AskHumanTrumpf(int seat);
    void ShowOrEndWithWeis(Stich& stich, Spiel& spiel);
    void ClearStich(Stich& stich);
    void EndOfSpiel();
    bool GameIsWon(int& winnerTeam);
    int FactorAt(int position) const;
    // The factor list a seat chooses among: in Coiffeur the rows the authority offers the
    // chooser's team (its own, the board's list belongs to the client), else the board's.
    std::span<const int> ChoiceFactors() const;
    void OfferCoiffeurRows(int team, int factor);
    // 1 or 2 when one team took all nine tricks of the round, else 0.
    static int MatchTeam(const Spiel& spiel);

    State serverState = State::ReadyToStart;
    OfflineGameTable& table;
    MessageSink& sink;
    std::vector<GameOutcomeListener> outcomeListeners;
    std::string lastError;
    MessageDispatcher requests;
    int trumpfAskedPlayer = -1;  // the seat the last message 20 asked
    int ansageAskedPlayer = -1;  // the seat the last message 29 asked, until it answers
    int endWinnerTeam = 0;       // the winner SetEndOfGame was called with
    std::optional<int> partieWinner;  // the last game's winner: a team, or a seat in Differenzler
    std::vector<int> coiffeurChoiceFactors;
};

}  // namespace varnok
