// One table wired together: score board, deck, four seats, client, authority and display parts.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "authority/OfflineGameController.h"
#include "authority/OfflineGameTable.h"
#include "gametable/GameTable.h"
#include "scene/FrameLoop.h"
#include "scene/Scene.h"
#include "search/SeatKnowledge.h"
#include "table/AutoContinueTimer.h"
#include "table/AutoPlayTimer.h"
#include "table/GameController.h"
#include "table/HintButtonController.h"
#include "table/HintTimer.h"
#include "table/CardController.h"
#include "table/HeadlessParts.h"
#include "table/TableCardDisplay.h"
#include "table/TableWeisPanel.h"

namespace varnok {

class FrameLoop;
class Localisation;
class Preferences;
class ScoreBoardController;
class ScoreBoardModel;

struct TableSceneOptions {
    std::string sceneName = "SchieberScene";
    // Fixes every shuffle and the first dealer.
    std::optional<std::uint64_t> seed;
    // Seat 0 is played by the computer as well (simulations).
    bool computerSeat0 = false;
    // A strong seat thinks on a worker thread while the frames go on (windows); else its card
    // is chosen when asked, as simulations need.
    bool strongInBackground = false;
    float screenWidth = 17.8f;
    float screenHeight = 10.0f;
    // Where the game log goes (it must outlive the table); unset, the table keeps it in memory.
    GameLog* gameLog = nullptr;
};

// Offline the authority and the client share this table; the messages and requests between
// them pass through two relays that tell observers about them.
class TableScene : public OfflineGameTable {
public:
    using Observer = std::function<void(int number, const std::string& payload)>;

    // "SchieberScene", "CoiffeurScene", "DifferenzlerScene".
    static bool IsTableScene(std::string_view sceneName);

    // The loop, preferences and texts must outlive the table. The table starts at once.
    TableScene(FrameLoop& loop, Preferences& preferences, const Localisation& texts,
               TableSceneOptions options);
    ~TableScene() override;
    TableScene(const TableScene&) = delete;
    TableScene& operator=(const TableScene&) = delete;

    // Before the client applies an authority message, and after.
    Observer onMessage;
    Observer afterMessage;
    // Before a client request reaches the authority.
    Observer onRequest;
    // When set, every computer decision is timed into it (benchmarks).
    DecisionTimes* decisionTimes = nullptr;

    // Local-network games. At the host the authority's messages go to the outlet (every device,
    // this table's own client through its transport) instead of straight to this table's client.
    void SetAuthorityOutlet(MessageSink* outlet) { authorityOutlet = outlet; }
    // The way into this table's client, past the observers; what a transport delivers to.
    MessageSink& ClientInput();
    // Where the client's requests for the host travel.
    void SetClientTransport(RequestSink* transport);

    GameController& Client() { return *client; }
    // Present in offline and host games.
    OfflineGameController* Authority() { return authority; }
    // The game table behind this scene in offline and host games: board, deck, seats and the
    // authority (the scene's client shares them); nullptr where the authority is elsewhere.
    GameTable* Game() { return game.get(); }
    // The score board's model, and its display on the table.
    ScoreBoardModel& Board() { return *board; }
    ScoreBoardController& BoardView() { return *boardView; }
    HeadlessParts& Parts() { return parts; }
    // The three per-second timers on this table's loop (the parts record their calls).
    AutoPlayTimer& AutoPlay() { return *autoPlayTimer; }
    AutoContinueTimer& AutoContinue() { return *autoContinueTimer; }
    HintTimer& Hint() { return *hintTimer; }
    // The undo button (the client's undo link); it shows and hides the parts' widget until a
    // window gives it its own.
    HintButtonController& HintButton() { return *hintButton; }
    TableCardDisplay& Cards() { return *cards; }
    TableWeisPanel& Weis() { return *weisPanel; }
    // The deck's card of that id with its scene object.
    CardController& TableCard(CardId id);
    Scene& GetScene() { return scene; }
    FrameLoop& GetLoop() { return loop; }
    const TableSceneOptions& Options() const { return options; }

    // ---- OfflineGameTable
    ScoreBoardModel& ScoreBoard() override { return *board; }
    PlayerController& Player(int seat) override { return client->Seat(seat); }
    CardDesk& Desk() override { return client->Desk(); }
    int MyPlayerNumber() const override { return client->myPlayerNumber; }
    std::string ComputerTrumpf(int seat, std::span<const int> colorFactors) override;
    // The computer's trump for a seat among the modes the board offers now (the own seat's hint).
    std::string ComputerTrumpf(int seat);
    int ComputerAnsage(int seat) override;
    bool ComputerCardReady(int seat) override;
    bool ComputerTrumpfReady(int seat) override;
    void HideSpielDialog() override;

    // The computer's card for a seat: a position in its hand, always a playable one.
    int ComputerCardIndex(int seat);
    // This table's computer players (their memory is the table's alone).
    AI& ComputerPlayers() { return ai; }

private:
    int ChooseComputerCard(int seat);
    // The card of a seat whose stored level is "strong".
    int StrongCardIndex(int seat);
    bool IsStrongSeat(int seat) const;
    // What a seat knows now, when a round is being played.
    std::optional<SeatKnowledge> KnowledgeOf(int seat);
    void StartStrongSearch(const SeatKnowledge& knowledge);
    void PollStrongSearch();
    // A strong seat's Schieber trump choice and what it is asked on.
    struct TrumpfQuestion {
        CardMask hand = 0;
        int seat = 0;
        int leader = 0;
        std::vector<int> colorFactors;
        int weisSetting = 0;
        bool mayPass = false;
        bool operator==(const TrumpfQuestion&) const = default;
    };
    using TrumpfAnswers = std::vector<std::pair<TrumpfQuestion, std::string>>;
    bool StrongTrumpfSeat(int seat) const;
    TrumpfQuestion TrumpfQuestionOf(int seat, std::span<const int> colorFactors, bool mayPass);
    const std::string* TrumpfAnswerTo(const TrumpfQuestion& question);
    std::string StrongTrumpf(const TrumpfQuestion& question);
    std::string ChooseComputerTrumpf(int seat, AITable& view);
    int ChooseComputerAnsage(int seat);

    class MessageRelay;
    class RequestRelay;

    AI ai;
    AIDifferenzler aiDifferenzler;
    FrameLoop& loop;
    Preferences& preferences;
    const Localisation& texts;
    TableSceneOptions options;
    Scene scene;
    HeadlessParts parts;
    std::unique_ptr<TableCardDisplay> cards;
    std::unique_ptr<TableWeisPanel> weisPanel;
    std::unique_ptr<MessageRelay> messageRelay;
    std::unique_ptr<RequestRelay> requestRelay;
    // Offline and at the host the game table holds the board, the deck, the seats and the
    // authority; a client of a remote authority keeps only a board of its own.
    std::unique_ptr<GameTable> game;
    std::unique_ptr<ScoreBoardModel> ownBoard;
    ScoreBoardModel* board = nullptr;
    OfflineGameController* authority = nullptr;
    std::unique_ptr<ScoreBoardController> boardView;
    std::unique_ptr<GameController> client;
    std::unique_ptr<AutoPlayTimer> autoPlayTimer;
    std::unique_ptr<AutoContinueTimer> autoContinueTimer;
    std::unique_ptr<HintTimer> hintTimer;
    std::unique_ptr<HintButtonController> hintButton;
    MessageSink* authorityOutlet = nullptr;
    class ClientInputRelay;
    std::unique_ptr<MessageSink> clientInput;

    // The strong level's search in the background: the position asked, its pending answer,
    // the last answer with its position, and the seat the authority waits for (-1: none).
    SeatKnowledge searchedPosition;
    std::future<std::optional<CardId>> pendingSearch;
    std::optional<std::pair<SeatKnowledge, std::optional<CardId>>> lastSearch;
    int seatAwaitingSearch = -1;
    // The trump choices thought out in the background, and those still being thought out.
    TrumpfAnswers trumpfAnswers;
    std::future<TrumpfAnswers> pendingTrumpf;
    bool trumpfAwaited = false;
    Subscription searchPoll;
};

}  // namespace varnok
