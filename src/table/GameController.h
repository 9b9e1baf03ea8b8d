// The table client: applies the authority's messages to the table and sends the player's requests.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "authority/GameLink.h"
#include "authority/MessageDispatcher.h"
#include "players/ScoreBoardAITable.h"
#include "rules/CardDesk.h"
#include "rules/GameContext.h"
#include "rules/PlayerController.h"
#include "scene/FrameLoop.h"
#include "table/ScoreBoardHost.h"
#include "table/TableSceneParts.h"

namespace varnok {

class Localisation;
class Preferences;
class ScoreBoardController;
class ScoreBoardModel;

class GameController : public MessageSink, public GameContext, public ScoreBoardHost {
public:
    // The client's states are the shared game states.
    using State = varnok::State;

    static constexpr int BUILD_IOS = 190;
    static constexpr int BUILD_ANDROID = 72;

    // The scene's other parts. Any link may be absent; what it would show is then skipped.
    struct Links {
        HandDisplay* hands = nullptr;
        CarpetDisplay* carpet = nullptr;
        TrumpfDialog* trumpfDialog = nullptr;
        SpielDialog* spielDialog = nullptr;
        EndDialog* endDialog = nullptr;
        WeisPanel* weisPanel = nullptr;
        StateLine* stateLine = nullptr;
        NewGameDialog* newGameDialog = nullptr;
        TableWidget* undoButton = nullptr;
        TableWidget* logButton = nullptr;
        TableWidget* stopButton = nullptr;
        TableWidget* playButton = nullptr;
        TableWidget* inviteButton = nullptr;
        TableWidget* roleSelector = nullptr;
        TableWidget* playerCountSelector = nullptr;
        TableWidget* messageBox = nullptr;
        AutoPlayControl* autoPlayTimer = nullptr;
        SecondsTimer* autoContinueTimer = nullptr;
        SecondsTimer* hintTimer = nullptr;
        Advertising* advertising = nullptr;
        SceneSwitcher* sceneSwitcher = nullptr;
        GameLog* gameLog = nullptr;
        // The score board on the table; it reads the model and refreshes on its changes.
        ScoreBoardController* scoreBoardView = nullptr;
        // The table loop's durations (touch allowances, hint, scene change); the defaults when
        // unset.
        const Durations* durations = nullptr;
        RequestRoutes routes;
    };

    // What the computer players decide for a seat; the table wires them to the players.
    struct ComputerChoices {
        std::function<int(int seat)> cardIndex;           // position in the seat's hand, or -1
        std::function<std::string(int seat)> trumpf;      // a mode code, "7x"/"8x", or "X"
        std::function<int(int seat)> ansagePoints;        // Differenzler announcement
        // Highest of its colour still out, the cards `gone` (on their way to the trick) counted out.
        std::function<bool(const Card& card, CardMask gone)> isBockCard;
    };

    using SeatFactory = std::function<std::unique_ptr<PlayerController>(int seat, int type)>;

    // `sceneName` is "SchieberScene", "CoiffeurScene" or "DifferenzlerScene"; the board is of
    // that scene's kind. The board, preferences and texts must outlive the controller.
    GameController(std::string sceneName, ScoreBoardModel& scoreBoard,
                   Preferences& preferences, const Localisation& texts, Links links);
    ~GameController() override;
    GameController(const GameController&) = delete;
    GameController& operator=(const GameController&) = delete;

    // Start of the table: deck, seats, game log, first state. The card factory lets the display
    // create its own card objects; the seat factory its own seats. A seed repeats the shuffles.
    void Start(CardDesk::CardFactory cardFactory = {}, SeatFactory seatFactory = {},
               std::optional<std::uint64_t> seed = std::nullopt);
    // Before Start: the deck and the seats are a game table's (which outlives the client); Start
    // then creates none of its own.
    void UseTable(CardDesk& desk, std::array<PlayerController*, 4> seats);
    // The table is torn down.
    void Stop();

    // ---- From the authority
    void ProcessServerRequest(int messageType, const std::string& message) override;

    // ---- From the player, the dialogs and the timers
    void ScreenTouched();
    // A card's move that asked for the callback has ended.
    void OnCardPlay(Card& card);
    // The own card chosen by tap, drag or the auto-play timer: it leaves the hand for the table.
    // An open dialog holds back the player's touches, not the timer's.
    bool PlayOwnCard(Card& card, bool byTimer = false);
    // The trump dialog's sign position ("0".."10", "10" passes). Only while a choice is asked:
    // a dialog closing after the timer has chosen must not choose twice.
    void OnTrumpfChoose(const std::string& trumpfColor);
    void OnAnsagePointsChoose(int ansagePoints);
    // The end dialog's right button: finish the round although the target was reached.
    void ContinueAfterTarget();
    // The new-game dialog's confirm button (or the auto-play timer); once per new game.
    void StartNewGame();
    // The stop and play buttons of a password-protected online room.
    void OnStopButton();
    void OnPlayButton();
    void BackToMenuScene();
    void SendClientReceipt();
    void AutoPlay();
    void Hint(float time);
    void AutoContinue(float time);
    void SaveRoundData();

    // What the computer would choose for the own seat, as the trump dialog expects it: the sign
    // position; a Coiffeur row choice also becomes the pending row. Empty without a choice.
    std::string ComputerTrumpfChoice();
    // What the computer would announce for the own seat (Differenzler), 0 without a rule.
    int ComputerAnsageChoice() {
        return computer.ansagePoints ? computer.ansagePoints(myPlayerNumber) : 0;
    }
    // The Coiffeur row (7 or 8) the own seat has chosen before its mode, 0 for none.
    int PendingCoiffeurRow() const { return pendingCoiffeurRow; }
    // Coiffeur: the other seats that passed before the seat last asked for the trump (message
    // 20), in the order they passed; empty when the choice came to it first.
    const std::vector<int>& CoiffeurPasses() const { return coiffeurPasses; }
    // What the trump dialog and the state line say of those passes ("Comp2, Comp3 and Comp4
    // passed – choose the trump or pass"); empty when nobody passed.
    std::string CoiffeurPassesText() const;
    // "Comp2", "Comp2 and Comp3", "Comp2, Comp3 and Comp4".
    std::string SeatNamesText(const std::vector<int>& seats) const;

    // ---- Online players' trust levels and avatar addresses, by seat (the game-server connection
    // fills them; offline there are none). The carpet draws what is known, from the own seat.
    // A level outside 0 to 100 or no level removes the symbol; an empty address the avatar.
    void SetTrustLevel(int seat, std::optional<int> trustLevel);
    void SetAvatar(int seat, const std::string& uri);
    std::optional<int> TrustLevel(int seat) const { return trustLevels[seat & 3]; }
    const std::string& AvatarUri(int seat) const { return avatarUris[seat & 3]; }

    // ---- Queries
    int GetRelativePlayer(int player) const override;
    int MyPlayerNumber() const override { return myPlayerNumber; }
    State CurrentState() const { return currentState; }
    int GameMode() const;
    // Offline and at the host the authority shares this client's board and writes the game's
    // course on it (next player, dealer, announcements, outcome); the client writes the score.
    bool AuthorityHere() const;
    const std::string& SceneName() const { return sceneName; }
    ScoreBoardModel& ScoreBoard() { return scoreBoard; }
    // The trump counter on the score board, after a card has joined the trick.
    void ShowTrumpfCounter();
    CardDesk& Desk() { return *cardDesk; }
    PlayerController& Seat(int seat) { return *players[seat & 3]; }
    Spiel::Players Players();
    Preferences& GetPreferences() { return preferences; }
    const Localisation& Texts() const { return texts; }
    AITable& GetAITable() { return aiTable; }
    void SetComputerChoices(ComputerChoices choices) { computer = std::move(choices); }
    void SetLinks(Links newLinks) { links = newLinks; }
    const Links& GetLinks() const { return links; }

    // Where a request goes in a game mode.
    static RequestTarget RouteOf(int requestId, int gameMode);

    // ---- GameContext (the seats' rule queries)
    Spiel* GetCurrentSpiel() override;
    int GetGameType() const override;
    int ChooseCardIndex(int playerNumber) override;
    bool ShowWinnerCardSetting() const override;
    bool ShowBockCardTickSetting() const override;
    bool IsBockCard(const Card& card) override;

    // ---- ScoreBoardHost (the board's view of the table)
    void SetCarpetPlayerName(const std::string& playerName, int screenPosition) override;
    Vec3 GetCarpetCenter() const override;
    float GetCardHeight() const override;
    void MoveCardTo(Card& card, Vec3 target, bool sendOnCardPlay) override;
    void HideUndoButton() override;
    void HideLogButton() override;
    // The log button is offered: "Log" is on and the game is offline.
    bool LogButtonWanted() const;
    void ClearStichPointsCounter() override;

    // ---- Fields
    State currentState = State::Idle;
    bool isDialogActive = false;
    int myPlayerNumber = 0;
    bool isRoomPasswordProtected = false;
    bool dragAndDrop = true;
    float screenHeight = 10.0f;
    float screenWidth = 17.8f;
    // A simulated human seat: the auto-play timer answers for it offline too.
    bool autoPlayEveryMode = false;

private:
    void SetState(State state) { currentState = state; }
    const Durations& Times() const;
    // Sends a request to the carrier its game mode picks.
    void SendRequest(const GameMessage& request);
    // Begins the game log afresh with its first line (a table game starts, a new game follows).
    void StartGameLog();
    void AppendLog(const std::string& line);
    void ShowStateLine(int seat);
    // Puts a card that has just left a hand into the current trick and sends it to the table.
    void PlayCardToTable(Card& card, int seat);
    // The card's way to the trick and the trick's marks and counters. Unless `recorded`, the
    // card is the own one before its relay: the table shows the trick as it will be.
    void ShowCardToStich(Card& card, int seat, bool recorded);
    void ShowStichMarks(const Stich& stich);
    // The authority has relayed the own card the player chose: it joins the hand's and the
    // trick's record; it has flown already.
    void RecordOwnCard(Card& card, bool online);
    // The own card chosen and not yet relayed, as a mask (0 without one).
    CardMask UnrelayedMask() const { return ownUnrelayedCard ? Bit(ownUnrelayedCard->id) : 0; }
    void ResetTable();
    std::vector<Card*> WeisCards(const std::vector<CardId>& ids) const;
    // Sends the trick's cards off the table; without a board on screen the move ends at once.
    void RemoveStichCards(int winnerPlayer);

    // The handlers of the messages, each taking its decoded message (see RegisterMessages).
    void RegisterMessages();
    void ApplyOwnMessage(const GameMessage& message);
    void OnDealtHand(const msg::DealtHand& hand);
    void OnCardPlayed(const msg::CardPlayed& played, bool online);
    void OnTrumpfSet(const msg::TrumpfSet& trumpf);
    void OnTrumpfSetDifferenzler(const msg::TrumpfSetDifferenzler& trumpf);
    Spiel* TrumpfSpiel();
    void TrumpfShown(const std::string& payload);
    void OnClearStich(const msg::ClearStich& clear);
    void OnStichPoints(const msg::StichPoints& points);
    void OnTargetPoints(const msg::TargetPoints& target);
    void OnColorFactors(const msg::ColorFactors& factors);
    void OnGameType(const msg::GameType& type);
    void OnShowWeis(const msg::ShowWeis& show);
    void OnRemoveWeis(const msg::RemoveWeis& remove);
    void OnSpielResult(const msg::SpielResult& result);
    void OnSpielResultDifferenzler(const msg::SpielResultDifferenzler& result);
    void SpielResultShown();
    void OnNewSpiel(const msg::NewSpiel&);
    void OnCloseEndDialog(const msg::CloseEndDialog&);
    void OnPartieResult(const msg::PartieResult& result);
    void OnPartieResultCoiffeur(const msg::PartieResultCoiffeur& result);
    void OnPartieResultDifferenzler(const msg::PartieResultDifferenzler& result);
    void PartieResultShown(int winner);
    void OnAskCard(const msg::AskCard& ask);
    void OnAskTrumpf(const msg::AskTrumpf& ask);
    void NoteCoiffeurPasses(const msg::AskTrumpf& ask, const Spiel& spiel);
    void OnNewStich(const msg::NewStich& stich);
    void OnWaitForTouch(const msg::WaitForTouch& touch);
    void OnNewPartie();
    void OnAskAnsage(const msg::AskAnsage& ask);
    void OnAnsagen(const msg::Ansagen& ansagen);
    void OnPlayerNames(const msg::PlayerNames& names);
    void OnRestoreScore(const msg::RestoreScore& restore);
    void OnRestoreScoreCoiffeur(const msg::RestoreScoreCoiffeur& restore);
    void OnRestoreScoreDifferenzler(const msg::RestoreScoreDifferenzler& restore);
    void OnYourSeat(const msg::YourSeat& seat);
    // Draws every seat's known trust symbol and avatar where its screen position now is.
    void ShowSeatPictures();

    std::string sceneName;
    ScoreBoardModel& scoreBoard;
    Preferences& preferences;
    const Localisation& texts;
    Links links;
    MessageDispatcher messages{MessageDirection::ToClients, "GameController"};
    ComputerChoices computer;
    ScoreBoardAITable aiTable;
    // The deck and the seats: the game table's, or the client's own where no authority runs here.
    std::unique_ptr<CardDesk> ownDesk;
    std::array<std::unique_ptr<PlayerController>, 4> ownPlayers;
    CardDesk* cardDesk = nullptr;
    std::array<PlayerController*, 4> players{};
    bool started = false;
    int ownStackPosition = -1;  // the own card's place in the hand when it was played
    const Card* ownMovingCard = nullptr;  // the own card on its way to the table
    Card* ownUnrelayedCard = nullptr;     // the own card chosen, until the authority relays it
    int lastPartieWinner = 0;   // the winner of the last finished game (team, or seat)
    bool spielResultShown = false;  // the round's result (15) came before the next touch
    int pendingCoiffeurRow = 0;     // the own row choice until its request is sent
    std::vector<int> coiffeurPasses;  // see CoiffeurPasses()
    int coiffeurAskedSeat = -1;       // the seat of the last trump question
    bool coiffeurAskedPassedBefore = false;
    unsigned coiffeurAskedSeats = 0;  // seats asked this round, one bit each
    std::array<std::optional<int>, 4> trustLevels{};
    std::array<std::string, 4> avatarUris{};
};

}  // namespace varnok
