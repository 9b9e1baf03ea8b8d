// One game table without a scene: the score board, the deck, four seats, the table's own
// computer players and the authority, with a small client of its own that keeps the board in
// step with the authority's messages. A local-network host, a game server's room and the
// headless tools each own one; nothing in it is shared with another table, so tables may run on
// different threads (one table is used by one thread at a time).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "authority/GameLink.h"
#include "authority/GameOutcome.h"
#include "authority/MessageTable.h"
#include "authority/OfflineGameController.h"
#include "authority/OfflineGameTable.h"
#include "players/AI.h"
#include "players/AIDifferenzler.h"
#include "players/ScoreBoardAITable.h"
#include "rules/CardDesk.h"
#include "rules/GameContext.h"
#include "rules/PlayerController.h"
#include "scoring/ScoreBoardSettings.h"
#include "search/SeatKnowledge.h"

namespace varnok {

class Localisation;
class Preferences;
class ScoreBoardModel;

// How many computer decisions (card, trump, announcement) were taken and the slowest of them.
struct DecisionTimes {
    std::uint64_t count = 0;
    std::chrono::nanoseconds total{0};
    std::chrono::nanoseconds slowest{0};
};

// Times one decision into `times` for as long as it lives; does nothing without a record.
class DecisionTimer {
public:
    explicit DecisionTimer(DecisionTimes* times) : times(times) {
        if (times) start = std::chrono::steady_clock::now();
    }
    ~DecisionTimer() {
        if (!times) return;
        const auto took = std::chrono::steady_clock::now() - start;
        ++times->count;
        times->total += took;
        if (took > times->slowest) times->slowest = took;
    }
    DecisionTimer(const DecisionTimer&) = delete;
    DecisionTimer& operator=(const DecisionTimer&) = delete;

private:
    DecisionTimes* times;
    std::chrono::steady_clock::time_point start;
};

struct GameTableSettings {
    // "SchieberScene", "CoiffeurScene" or "DifferenzlerScene": the variant and its deck order.
    std::string sceneName = "SchieberScene";
    ScoreBoardSettings board;
    // Fixes every shuffle and, unless `firstGeber` is set, the first dealer.
    std::uint64_t seed = 1;
    // The dealer of the first round (the first deal moves on from the seat before it).
    std::optional<int> firstGeber;
    // Seats whose computer plays at the strong level (the search); the others at the normal.
    std::array<bool, 4> strong{};
    // The shuffles and the first dealer come from the operating system's entropy instead of
    // `seed` (a table in a window played for real).
    bool entropy = false;

    // The settings a table of that scene reads from the stored preferences.
    static GameTableSettings FromPreferences(std::string_view sceneName, const Preferences& preferences,
                                             const Localisation& texts);
};

// What a person taking a seat back needs to draw the table again.
struct SeatReturn {
    // In order: 999 (the seat), 59 (names), 10 (target), 11 (factors), 62 (the score board).
    std::vector<GameMessage> messages;
    // The round as this seat may know it (own hand, cards played, trump, melds shown); unset
    // between rounds.
    std::optional<SeatKnowledge> round;
    State state = State::ReadyToStart;  // the authority's step
    bool yourTurn = false;              // the authority's next question goes to this seat
};

// What a table in a window puts in place of the table's own parts: its card and seat objects
// (which it draws), its client, and its own way of answering the authority's questions.
struct GameTableParts {
    CardDesk::CardFactory cardFactory;
    std::function<std::unique_ptr<PlayerController>(int seat, int type)> seatFactory;
    // Takes every message in place of the table's own client (and paces the game itself).
    MessageSink* client = nullptr;
    // Decides the computer's trump and announcement and tells when a card is ready; the
    // table's own computer players when unset.
    OfflineGameTable* decisions = nullptr;
    // Chooses the computer's card (a position in the seat's hand) in place of the table's own
    // players (a duel of levels); it must be a playable one.
    std::function<int(int seat)> cardIndex;
};

class GameTable : public OfflineGameTable, public GameContext {
public:
    using Observer = std::function<void(int number, const std::string& payload)>;

    // Every seat starts as a computer seat; nothing is sent before Start().
    explicit GameTable(GameTableSettings settings, GameTableParts parts = {});
    ~GameTable() override;
    GameTable(const GameTable&) = delete;
    GameTable& operator=(const GameTable&) = delete;

    // ---- Seats
    // Where the messages for a seat go (nullptr: nowhere). A seat hears every message except
    // the other seats' deals (message 0). The sink must outlive the table or be unset first.
    void SetSeatSink(int seat, MessageSink* sink);
    // A person holds the seat from now on (before the game, or a returning player: see
    // ReturnSeat). `holderId` names who (a server's account), `name` is shown to the others.
    void SeatPerson(int seat, std::string holderId, std::string name);
    // The computer takes the seat (its person left): whatever the authority waited for from it,
    // the computer decides now; the outcome listeners hear of a seat abandoned.
    void TakeOverSeat(int seat);
    // A person takes a computer seat back between two steps; the state to redraw the table.
    // Nothing when the seat is out of range or already held by a person.
    std::optional<SeatReturn> ReturnSeat(int seat, std::string holderId, std::string name);
    // The same redraw for a seat as it stands, whoever holds it (a person back on another server).
    SeatReturn Redraw(int seat);
    bool IsPerson(int seat) const;

    // ---- The game
    // Opens the first game (the opening touch).
    void Start();
    // After a game's end (AwaitsNewGame): the next game, with a fresh shuffle from `seed`.
    void StartNextGame(std::uint64_t seed);
    // Opens on a game that follows another (a run replayed from a later game).
    void StartFollowingGame();
    // A person's request from `seat`: a card (52), trump (53), announcement (57), touch (54) or
    // play on (17). False when refused (LastError() says why); nothing changes then.
    bool Submit(int seat, int requestId, const std::string& payload);
    const std::string& LastError() const { return lastError; }

    // Runs the table's next pending step (a card landing, a receipt, a touch). False when
    // nothing is pending: the table waits for a person, or for StartNextGame.
    bool Step();
    // Steps until nothing is pending or `limit` steps were run; the steps run.
    std::size_t RunUntilIdle(std::size_t limit = SIZE_MAX);
    // The game has ended and the table waits for StartNextGame.
    bool AwaitsNewGame() const { return clientState == State::NewPartie; }

    // ---- Listeners
    // Every game's end (and every seat abandoned), in the order added.
    void AddOutcomeListener(GameOutcomeListener listener);
    // Before the table's client applies a message, after it, and before a request reaches the
    // authority (transcripts).
    Observer onMessage;
    Observer afterMessage;
    Observer onRequest;
    // When set, every computer decision is timed into it (benchmarks).
    DecisionTimes* decisionTimes = nullptr;

    // ---- Queries
    ScoreBoardModel& Board() { return *board; }
    OfflineGameController& Authority() { return *authority; }
    State ClientState() const { return clientState; }
    // The last game's winner as its end told it (a team, or a seat in Differenzler).
    int LastWinner() const { return lastWinner; }
    const GameTableSettings& Settings() const { return settings; }

    // ---- OfflineGameTable
    ScoreBoardModel& ScoreBoard() override { return *board; }
    PlayerController& Player(int seat) override { return *seats[seat & 3]; }
    CardDesk& Desk() override { return desk; }
    std::string SeatHolderId(int seat) const override { return holders[seat & 3]; }
    int MyPlayerNumber() const override { return parts.decisions ? parts.decisions->MyPlayerNumber() : 0; }
    std::string ComputerTrumpf(int seat, std::span<const int> colorFactors) override;
    int ComputerAnsage(int seat) override;
    bool ComputerCardReady(int seat) override { return !parts.decisions || parts.decisions->ComputerCardReady(seat); }
    bool ComputerTrumpfReady(int seat) override {
        return !parts.decisions || parts.decisions->ComputerTrumpfReady(seat);
    }
    void HideSpielDialog() override {
        if (parts.decisions) parts.decisions->HideSpielDialog();
    }
    void ReportAnalyticsEvent(std::string_view event, std::string_view parameter, int value) override {
        if (parts.decisions) parts.decisions->ReportAnalyticsEvent(event, parameter, value);
    }

    // ---- GameContext (the seats' rule queries)
    Spiel* GetCurrentSpiel() override;
    int GetGameType() const override;
    int ChooseCardIndex(int playerNumber) override;

    // The computer's card for a seat: a position in its hand, always a playable one.
    int ComputerCardIndex(int seat);

private:
    class Relay;
    enum class Pending : std::uint8_t { Receipt, CardLanded, WeisLanded, Touch };
    struct Action {
        Pending kind;
        State expected;
        CardId card = 0;
    };

    void Post(Pending kind, State expected, CardId card = 0);
    void SendRequest(int number, const std::string& payload);
    template <typename Request>
    void SendDecoded(const Request& request);
    void Receipt();
    void Deliver(const OutgoingMessage& message);
    void Apply(const OutgoingMessage& message);
    void WaitForTouch();
    void ResetTable();
    int StrongCardIndex(int seat);
    std::optional<SeatKnowledge> KnowledgeOf(int seat);
    bool Refuse(std::string why);

    // What every step reads comes first, so a step touches few of the table's cache lines.
    State clientState = State::ReadyToStart;
    std::size_t pendingHead = 0;
    std::vector<Action> pending;  // first in, first out; rarely more than one
    std::array<MessageSink*, 4> sinks{};
    std::unique_ptr<Relay> relay;
    std::unique_ptr<OfflineGameController> authority;
    GameTableSettings settings;
    GameTableParts parts;
    std::unique_ptr<ScoreBoardModel> board;
    std::array<std::unique_ptr<PlayerController>, 4> seats;
    // The table's own computer players: their decision memory is this table's alone.
    AI ai;
    ScoreBoardAITable aiView;
    CardDesk desk;
    AIDifferenzler aiDifferenzler;
    std::array<std::string, 4> holders;
    int lastWinner = 0;
    std::string lastError;
};

}  // namespace varnok
