// The table client: message handlers, request routing, touches, card arrivals and dialog choices.
#include "table/GameController.h"

#include <algorithm>

#include "authority/MessageCodecs.h"
#include "authority/MessageFields.h"
#include "platform/DataDir.h"
#include "platform/Debug.h"
#include "platform/Localisation.h"
#include "platform/Preferences.h"
#include "rules/Spiel.h"
#include "scoring/ScoreBoardModel.h"
#include "table/ScoreBoardController.h"
#include "table/StichTints.h"

namespace varnok {

namespace {

// The trump dialog's signs by position; 10 is the pass.
const std::array<std::string, 11> DIALOG_SIGNS = {"a", "b", "c", "d", "u", "o",
                                                  "us", "os", "7", "8", "s"};
const std::array<std::string, 11> DIALOG_SIGNS_COIFFEUR = {"a", "b", "c", "d", "o", "u",
                                                           "us", "os", "7", "8", "s"};
constexpr int PASS_POSITION = 10;

}  // namespace

const char* RequestTargetName(RequestTarget target) {
    switch (target) {
        case RequestTarget::LocalAuthority: return "LocalAuthority";
        case RequestTarget::ClientTransport: return "ClientTransport";
        case RequestTarget::GameServer: return "GameServer";
    }
    return "?";
}

RequestSink* RequestRoutes::For(RequestTarget target) const {
    switch (target) {
        case RequestTarget::LocalAuthority: return localAuthority;
        case RequestTarget::ClientTransport: return clientTransport;
        case RequestTarget::GameServer: return gameServer;
    }
    return nullptr;
}

GameController::GameController(std::string scene, ScoreBoardModel& board,
                               Preferences& prefs, const Localisation& localisation,
                               Links tableLinks)
    : sceneName(std::move(scene)),
      scoreBoard(board),
      preferences(prefs),
      texts(localisation),
      links(tableLinks),
      aiTable(board) {
    RegisterMessages();
}

GameController::~GameController() = default;

int GameController::GameMode() const { return scoreBoard.gameMode; }

const Durations& GameController::Times() const {
    static const Durations defaults;
    return links.durations ? *links.durations : defaults;
}

bool GameController::AuthorityHere() const {
    const int mode = GameMode();
    return mode == GAME_MODE_OFFLINE || mode == GAME_MODE_HOST;
}

Spiel::Players GameController::Players() {
    return {players[0], players[1], players[2], players[3]};
}

RequestTarget GameController::RouteOf(int requestId, int gameMode) {
    const bool online = gameMode == GAME_MODE_ONLINE;
    const bool localClient = gameMode == GAME_MODE_CLIENT;
    switch (static_cast<MessageType>(requestId)) {
        case MessageType::ClientCard:
            if (online) return RequestTarget::GameServer;
            return gameMode == GAME_MODE_OFFLINE ? RequestTarget::LocalAuthority
                                                 : RequestTarget::ClientTransport;
        case MessageType::ClientTrumpf:
        case MessageType::ClientAnsage:
            if (online) return RequestTarget::GameServer;
            return localClient ? RequestTarget::ClientTransport : RequestTarget::LocalAuthority;
        case MessageType::Touch:
            return localClient ? RequestTarget::ClientTransport : RequestTarget::LocalAuthority;
        case MessageType::Start:
        case MessageType::Receipt:
            return online ? RequestTarget::GameServer : RequestTarget::LocalAuthority;
        case MessageType::Chat:
        case MessageType::StopGame:
        case MessageType::ContinueGame:
            return RequestTarget::GameServer;
        case MessageType::MyName:
        case MessageType::TakeSeat:
            return RequestTarget::ClientTransport;
        default:
            return RequestTarget::LocalAuthority;
    }
}

void GameController::SendRequest(const GameMessage& request) {
    const int requestId = request.messageType;
    const RequestTarget target = RouteOf(requestId, GameMode());
    RequestSink* sink = links.routes.For(target);
    if (!sink) {
        Debug::LogError("GameController: request " + std::to_string(requestId) + " dropped, no " +
                        RequestTargetName(target) + " in game mode " +
                        std::to_string(GameMode()));
        return;
    }
    sink->HandleGameRequest(requestId, request.message);
}

// ---- Start and end ---------------------------------------------------------------------------

void GameController::Start(CardDesk::CardFactory cardFactory, SeatFactory seatFactory,
                           std::optional<std::uint64_t> seed) {
    const int mode = GameMode();
    if (!cardDesk) {
        ownDesk = std::make_unique<CardDesk>(scoreBoard.cardType, sceneName, std::move(cardFactory), seed);
        cardDesk = ownDesk.get();
    }
    for (TableWidget* hidden : {links.undoButton, links.stopButton, links.playButton,
                                links.logButton, links.inviteButton, links.roleSelector,
                                links.playerCountSelector, links.messageBox})
        if (hidden) hidden->Hide();
    dragAndDrop = preferences.Get(Keys::DRAG_AND_DROP);

    for (int seat = 0; seat < 4; ++seat) {
        int type = PlayerController::offlineLocal;
        if (mode == GAME_MODE_OFFLINE && seat > 0) type = PlayerController::offlineAI;
        if (mode == GAME_MODE_HOST) type = PlayerController::offlineAI;
        if (!ownPlayers[seat] && !players[seat]) {
            ownPlayers[seat] = seatFactory ? seatFactory(seat, type) : std::make_unique<PlayerController>(seat, type, this);
            players[seat] = ownPlayers[seat].get();
        }
        players[seat]->playerNumber = seat;
        players[seat]->playerType = type;
        players[seat]->gameController = this;
    }
    if (links.scoreBoardView) links.scoreBoardView->SetHost(this);

    StartGameLog();

    if (mode == GAME_MODE_CLIENT || mode == GAME_MODE_ONLINE) {
        SetState(State::WaitingForServer);
    } else {
        scoreBoard.SetTarget(scoreBoard.target);
        if (links.scoreBoardView) links.scoreBoardView->ShowPlayerNames();
        SetState(State::ReadyToStart);
        if (mode == GAME_MODE_OFFLINE && links.advertising) links.advertising->ShowBanner();
    }
    started = true;
}

void GameController::UseTable(CardDesk& desk, std::array<PlayerController*, 4> seats) {
    cardDesk = &desk;
    players = seats;
}

void GameController::Stop() {
    if (!started) return;
    if (links.advertising) links.advertising->HideBanner();
    if (links.autoPlayTimer) links.autoPlayTimer->Pause();
    if (links.autoContinueTimer) links.autoContinueTimer->Pause();
    if (links.hintTimer) links.hintTimer->Pause();
    started = false;
}

// ---- Small helpers ---------------------------------------------------------------------------

int GameController::GetRelativePlayer(int player) const {
    if (player < 0) return player;
    return (player - myPlayerNumber + 4) % 4;
}

void GameController::AppendLog(const std::string& line) {
    if (links.gameLog) links.gameLog->Append(line);
}

void GameController::ShowStateLine(int seat) {
    if (links.stateLine && seat >= 0 && seat <= 3) links.stateLine->ShowMessage(seat);
}

Spiel* GameController::GetCurrentSpiel() { return scoreBoard.CurrentSpiel(); }
int GameController::GetGameType() const { return scoreBoard.gameType; }

int GameController::ChooseCardIndex(int playerNumber) {
    return computer.cardIndex ? computer.cardIndex(playerNumber) : -1;
}

bool GameController::ShowWinnerCardSetting() const {
    return preferences.Get(Keys::SHOW_WINNER_CARD);
}
bool GameController::ShowBockCardTickSetting() const {
    return preferences.Get(Keys::SHOW_BOCK_CARD_TICK);
}
bool GameController::IsBockCard(const Card& card) {
    return computer.isBockCard ? computer.isBockCard(card, UnrelayedMask()) : false;
}

void GameController::SetCarpetPlayerName(const std::string& playerName, int screenPosition) {
    if (links.carpet) links.carpet->SetPlayerName(playerName, screenPosition);
}
Vec3 GameController::GetCarpetCenter() const {
    return links.hands ? links.hands->CarpetCenter() : Vec3{};
}
float GameController::GetCardHeight() const {
    return links.hands ? links.hands->CardHeight() : 0.0f;
}
void GameController::MoveCardTo(Card& card, Vec3 target, bool sendOnCardPlay) {
    if (links.hands)
        links.hands->MoveCardTo(card, target, sendOnCardPlay);
    else if (sendOnCardPlay)
        OnCardPlay(card);  // nothing to animate: the move has ended
}
void GameController::HideUndoButton() {
    if (links.undoButton) links.undoButton->Hide();
}
void GameController::HideLogButton() {
    if (links.logButton) links.logButton->Hide();
}
bool GameController::LogButtonWanted() const {
    return preferences.Get(Keys::LOG) && GameMode() == GAME_MODE_OFFLINE;
}
void GameController::ClearStichPointsCounter() {
    if (links.carpet) links.carpet->HideStichPointsCounter();
}

std::vector<Card*> GameController::WeisCards(const std::vector<CardId>& ids) const {
    std::vector<Card*> cards;
    cards.reserve(ids.size());
    for (CardId id : ids) cards.push_back(cardDesk->GetCard(id));
    return cards;
}

void GameController::PlayCardToTable(Card& card, int seat) {
    Stich* stich = scoreBoard.CurrentSpiel()->CurrentStich();
    card.playerNumber = seat;
    stich->AddCard(&card);
    stich->ShowWinnerCard(stich->GetWinnerPlayer());
    ShowCardToStich(card, seat, true);
}

void GameController::ShowCardToStich(Card& card, int seat, bool recorded) {
    const Spiel& spiel = *scoreBoard.CurrentSpiel();
    const Stich& stich = *spiel.CurrentStich();
    if (links.hintTimer) links.hintTimer->Pause();
    // The trick before is taken back only until the next one has begun.
    HideUndoButton();
    const auto marks = [&] {
        if (recorded) StichTints::Show(stich, *this);
        else StichTints::ShowWith(stich, card, seat, *this);
    };
    marks();
    if (links.carpet) links.carpet->ShowStichPointsCounter(stich.points + (recorded ? 0 : spiel.GetCardPoint(card.id)));
    ShowTrumpfCounter();
    const int order = static_cast<int>(stich.cards.size()) + (recorded ? 0 : 1);
    if (links.hands) {
        links.hands->MoveToTable(card, GetRelativePlayer(seat), order);
        // The card's place in the trick gave it its seat's layer: a winner comes back on top.
        if (order == 4) marks();
    } else {
        OnCardPlay(card);
    }
}

void GameController::ShowStichMarks(const Stich& stich) {
    StichTints::Show(stich, *this);
    if (links.carpet) links.carpet->ShowStichPointsCounter(stich.points);
    ShowTrumpfCounter();
}

void GameController::ShowTrumpfCounter() {
    if (links.scoreBoardView) links.scoreBoardView->ShowTrumpfCounter(UnrelayedMask());
}

void GameController::RemoveStichCards(int winnerPlayer) {
    if (links.scoreBoardView) {
        links.scoreBoardView->RemoveStichCards(GetRelativePlayer(winnerPlayer));
        return;
    }
    const Spiel* spiel = scoreBoard.CurrentSpiel();
    const Stich* stich = spiel ? spiel->CurrentStich() : nullptr;
    if (stich && !stich->cards.empty()) OnCardPlay(*stich->cards.back());
    HideLogButton();
    ClearStichPointsCounter();
}

void GameController::ResetTable() {
    cardDesk->Reset();
    for (auto& seat : players) seat->ClearStack();
}

// ---- Requests from the player ----------------------------------------------------------------

void GameController::SendClientReceipt() {
    SendRequest(msg::MakeMessage(msg::Receipt{}));
}

void GameController::ScreenTouched() {
    if (links.autoContinueTimer) links.autoContinueTimer->Pause();
    if (isDialogActive) return;
    if (currentState == State::WaitingForTouch) {
        SetState(State::WaitingForServer);
        SendRequest(msg::MakeMessage(msg::Touch{}));
    } else if (currentState == State::ReadyToStart) {
        SendRequest(msg::MakeMessage(msg::Start{}));
    }
}

bool GameController::PlayOwnCard(Card& card, bool byTimer) {
    PlayerController& own = *players[myPlayerNumber];
    if (currentState != State::PlayingHumanCard || (isDialogActive && !byTimer) || !own.HasCard(card.id) ||
        !own.IsCardPlayable(card.id))
        return false;
    SetState(State::HumanCardPlayed);
    ownStackPosition = own.IndexOf(card.id);
    ownMovingCard = &card;
    ownUnrelayedCard = &card;
    // The card flies at once; the hand and the trick take it when the authority relays it.
    if (links.hands) links.hands->LetGo(own, card);
    ShowCardToStich(card, myPlayerNumber, false);
    return true;
}

void GameController::OnCardPlay(Card& card) {
    const int mode = GameMode();
    switch (currentState) {
        case State::ShufflingCards:
        case State::ClearCarpet:
            SetState(State::WaitingForServer);
            SendClientReceipt();
            break;
        case State::PlayingOnlineCard:
            SetState(State::WaitingForServer);
            card.isPlayed = true;
            AppendLog(card.name() + "," + std::to_string(GetRelativePlayer(card.playerNumber)));
            SendClientReceipt();
            break;
        case State::HumanCardPlayed: {
            // Only the card just played: a card still leaving an earlier trick may land first.
            if (GetRelativePlayer(card.playerNumber) != 0 || &card != ownMovingCard) break;
            ownMovingCard = nullptr;
            if (links.autoPlayTimer) links.autoPlayTimer->Pause();
            if (links.stopButton) links.stopButton->Hide();
            if (links.playButton) links.playButton->Hide();
            SetState(State::WaitingForServer);
            card.isPlayed = true;
            AppendLog(card.name() + "," + std::to_string(GetRelativePlayer(card.playerNumber)));
            if (ownUnrelayedCard != &card) {
                // The authority played this very card for the seat while it flew.
                SendClientReceipt();
                break;
            }
            SendRequest(mode == GAME_MODE_ONLINE
                            ? msg::MakeMessage(msg::ClientCardOnline{std::max(ownStackPosition, 0),
                                                                     myPlayerNumber})
                            : msg::MakeMessage(msg::ClientCard{card.id, myPlayerNumber}));
            if (mode == GAME_MODE_OFFLINE && links.advertising) {
                const Spiel* spiel = scoreBoard.CurrentSpiel();
                if (spiel && spiel->stiche.size() == 9) links.advertising->ShowBanner();
            }
            break;
        }
        case State::ShowingWeis:
            if (mode == GAME_MODE_ONLINE)
                SendClientReceipt();
            else
                ApplyOwnMessage(msg::MakeMessage(msg::WaitForTouch{0}));
            break;
        case State::RemovingWeis:
            if (mode == GAME_MODE_ONLINE) {
                SendClientReceipt();
            } else {
                // Where an authority runs on this device it has moved on to the next meld.
                if (!AuthorityHere())
                    if (Spiel* spiel = scoreBoard.CurrentSpiel()) spiel->weisCounter -= 1;
                ApplyOwnMessage(msg::MakeMessage(msg::WaitForTouch{0}));
            }
            break;
        default:
            break;
    }
}

void GameController::OnTrumpfChoose(const std::string& trumpfColor) {
    if (currentState != State::WaitingForTrumpf) {
        Debug::Log("GameController: trump choice \"" + trumpfColor + "\" while none is asked; ignored");
        return;
    }
    int position = 0;
    bool outOfRange = false;
    if (!ParseMessageInt(trumpfColor, position, outOfRange) || position < 0 ||
        position > PASS_POSITION) {
        Debug::LogError("GameController: trump choice \"" + trumpfColor + "\" is no sign position");
        return;
    }
    Spiel* spiel = scoreBoard.CurrentSpiel();
    if (!spiel) {
        Debug::LogError("GameController: trump choice without a round");
        return;
    }
    const int mode = GameMode();
    if (IsCoiffeur(scoreBoard.gameType) && (position == 6 || position == 7)) {
        if (links.autoPlayTimer) links.autoPlayTimer->Pause();
        scoreBoard.ResetCoiffeurColorFactors(TeamOf(myPlayerNumber), position + 1);
        pendingCoiffeurRow = position == 6 ? 7 : 8;
        if (links.trumpfDialog) links.trumpfDialog->Show();
        AutoPlay();
        return;
    }
    SetState(State::WaitingForServer);
    if (mode == GAME_MODE_CLIENT || mode == GAME_MODE_ONLINE) {
        if (links.autoPlayTimer) links.autoPlayTimer->Pause();
        spiel->coiffeurHasGeschoben[myPlayerNumber] = position == PASS_POSITION;
    }
    // The row travels with the request; the authority records it in the round.
    const int row = pendingCoiffeurRow == 7 || pendingCoiffeurRow == 8 ? pendingCoiffeurRow
                                                                       : msg::ClientTrumpf::NO_ROW;
    pendingCoiffeurRow = 0;
    if ((mode == GAME_MODE_OFFLINE || mode == GAME_MODE_HOST) && position != PASS_POSITION &&
        links.advertising)
        links.advertising->CountTowardsFullScreen();
    SendRequest(msg::MakeMessage(msg::ClientTrumpf{position, row}));
}

void GameController::OnAnsagePointsChoose(int ansagePoints) {
    if (currentState != State::WaitingForTrumpf) {
        Debug::Log("GameController: announcement " + std::to_string(ansagePoints) + " while none is asked; ignored");
        return;
    }
    if (links.autoPlayTimer) links.autoPlayTimer->Pause();
    if (links.scoreBoardView) links.scoreBoardView->SetAnsagePoints(ansagePoints);
    SetState(State::WaitingForServer);
    const int mode = GameMode();
    if ((mode == GAME_MODE_OFFLINE || mode == GAME_MODE_HOST) && links.advertising)
        links.advertising->CountTowardsFullScreen();
    SendRequest(msg::MakeMessage(msg::ClientAnsage{myPlayerNumber, ansagePoints}));
}

void GameController::OnStopButton() {
    if (currentState != State::PlayingHumanCard) return;
    SendRequest(msg::MakeMessage(msg::StopGame{}));
    SetState(State::GameStopped);
    if (links.autoPlayTimer) links.autoPlayTimer->Pause();
    if (links.stopButton) links.stopButton->Hide();
    if (links.playButton) links.playButton->Show();
}

void GameController::OnPlayButton() {
    if (currentState != State::GameStopped) return;
    SendRequest(msg::MakeMessage(msg::ContinueGame{}));
    SetState(State::PlayingHumanCard);
    AutoPlay();
    if (links.playButton) links.playButton->Hide();
    if (links.stopButton) links.stopButton->Show();
}

void GameController::ContinueAfterTarget() {
    // The authority records the choice and finishes the round.
    SendRequest(msg::MakeMessage(msg::PlayOn{}));
    if (links.endDialog) links.endDialog->Hide();
}

std::string GameController::ComputerTrumpfChoice() {
    Spiel* spiel = scoreBoard.CurrentSpiel();
    if (!spiel || !computer.trumpf || IsDifferenzler(scoreBoard.gameType)) return {};
    scoreBoard.ResetCoiffeurColorFactors(TeamOf(myPlayerNumber), 0);
    // The computer's rule records its own pass in the round; here the pass is only proposed,
    // and the authority refuses a pass it finds recorded already.
    const int schiebePlayer = spiel->schiebePlayer;
    const bool hasGeschoben = spiel->coiffeurHasGeschoben[myPlayerNumber & 3];
    std::string choice = computer.trumpf(myPlayerNumber);
    spiel->schiebePlayer = schiebePlayer;
    spiel->coiffeurHasGeschoben[myPlayerNumber & 3] = hasGeschoben;
    if (choice == AI_PASS) choice = std::string(PASS_SIGN);
    if (choice.size() == 2 && (choice[0] == '7' || choice[0] == '8')) {
        pendingCoiffeurRow = choice[0] - '0';
        choice = choice.substr(1);
    }
    const auto& signs = IsCoiffeur(scoreBoard.gameType) ? DIALOG_SIGNS_COIFFEUR : DIALOG_SIGNS;
    const auto at = std::find(signs.begin(), signs.end(), choice);
    if (at == signs.end()) {
        Debug::LogError("GameController: computer trump choice \"" + choice + "\" is no sign");
        return {};
    }
    return std::to_string(at - signs.begin());
}

void GameController::StartGameLog() {
    if (links.gameLog)
        links.gameLog->Start(sceneName + "," + std::to_string(BUILD_IOS) + "," +
                             std::to_string(BUILD_ANDROID) +
                             ", Gametype:" + std::to_string(scoreBoard.gameType));
}

void GameController::StartNewGame() {
    if (currentState != State::NewPartie) {
        Debug::Log("GameController: a new game is already on its way; ignored");
        return;
    }
    SetState(State::WaitingForServer);
    // The player has answered in time: his next allowance is the full one.
    if (links.autoPlayTimer) links.autoPlayTimer->Pause();
    // The log holds the game being played; the one just finished is dropped with it.
    StartGameLog();
    // The board was reset when the new game was announced; the winner of the game just
    // finished decides the dealer (an authority on this device decides it itself).
    if (!AuthorityHere()) scoreBoard.SetGeberPlayer(lastPartieWinner == 1 ? 1 : 0);
    SendClientReceipt();
}

void GameController::BackToMenuScene() {
    if (links.advertising) links.advertising->ShowFullScreen();
    if (links.sceneSwitcher) links.sceneSwitcher->ChangeScene("MenuScene", Times().sceneTransition);
}

void GameController::AutoPlay() {
    if ((GameMode() == GAME_MODE_ONLINE || autoPlayEveryMode) && links.autoPlayTimer)
        links.autoPlayTimer->Resume();
}

void GameController::Hint(float time) {
    if (preferences.Get(Keys::SHOW_HINT) && GameMode() == GAME_MODE_OFFLINE && links.hintTimer)
        links.hintTimer->Resume(time);
}

void GameController::AutoContinue(float time) {
    if (preferences.Get(Keys::AUTO_RESUME) && GameMode() == GAME_MODE_OFFLINE &&
        links.autoContinueTimer)
        links.autoContinueTimer->Resume(time);
}

void GameController::SaveRoundData() {
    const int mode = GameMode();
    const int type = scoreBoard.gameType;
    const IntKey* key = nullptr;
    if (mode == GAME_MODE_OFFLINE)
        key = IsCoiffeur(type)       ? &Keys::COIFFEUR_ACHIEVEMENT
              : IsDifferenzler(type) ? &Keys::DIFFERENZLER_ACHIEVEMENT
                                     : &Keys::SCHIEBER_ACHIEVEMENT;
    if (mode == GAME_MODE_ONLINE)
        key = IsCoiffeur(type)       ? &Keys::COIFFEUR_MULTIPLAYER_ACHIEVEMENT
              : IsDifferenzler(type) ? &Keys::DIFFERENZLER_MULTIPLAYER_ACHIEVEMENT
                                     : &Keys::SCHIEBER_MULTIPLAYER_ACHIEVEMENT;
    if (key) preferences.Increment(*key);
    std::string error;
    if (!preferences.Save(&error)) ReportSaveFailure("The round counters were not saved: " + error);
}

// ---- Messages --------------------------------------------------------------------------------

void GameController::ProcessServerRequest(int messageType, const std::string& message) {
    if (!started) {
        Debug::LogError("GameController: message " + std::to_string(messageType) +
                        " before the table started");
        return;
    }
    messages.Dispatch(messageType, message);
}

void GameController::ApplyOwnMessage(const GameMessage& message) {
    ProcessServerRequest(message.messageType, message.message);
}

void GameController::RegisterMessages() {
    const MessageDispatcher::Condition coiffeur = [this] { return IsCoiffeur(scoreBoard.gameType); };
    const MessageDispatcher::Condition differenzler = [this] {
        return IsDifferenzler(scoreBoard.gameType);
    };
    const MessageDispatcher::Condition schieberOrCoiffeur = [this] {
        return !IsDifferenzler(scoreBoard.gameType);
    };
    const MessageDispatcher::Condition schieber = [this] {
        return !IsCoiffeur(scoreBoard.gameType) && !IsDifferenzler(scoreBoard.gameType);
    };
    MessageDispatcher& m = messages;
    const auto dealtHand = [this](const msg::DealtHand& hand) { OnDealtHand(hand); };
    m.On<msg::DealtHand>(dealtHand);
    m.On<msg::DealtHand>(MessageType::DealtHandOnline, dealtHand);
    m.On<msg::CardPlayed>([this](const msg::CardPlayed& card) { OnCardPlayed(card, false); });
    m.On<msg::CardPlayed>(MessageType::CardPlayedOnline,
                          [this](const msg::CardPlayed& card) { OnCardPlayed(card, true); });
    m.On<msg::TrumpfSet>([this](const msg::TrumpfSet& t) { OnTrumpfSet(t); }, schieberOrCoiffeur);
    m.On<msg::TrumpfSetDifferenzler>(
        [this](const msg::TrumpfSetDifferenzler& t) { OnTrumpfSetDifferenzler(t); }, differenzler);
    m.On<msg::PartieStichPoints>([this](const msg::PartieStichPoints&) { scoreBoard.ShowCounter(); });
    m.On<msg::ClearStich>([this](const msg::ClearStich& c) { OnClearStich(c); });
    m.On<msg::StichPoints>([this](const msg::StichPoints& p) { OnStichPoints(p); });
    m.On<msg::TargetPoints>([this](const msg::TargetPoints& t) { OnTargetPoints(t); });
    m.On<msg::ColorFactors>([this](const msg::ColorFactors& f) { OnColorFactors(f); });
    m.On<msg::GameType>([this](const msg::GameType& t) { OnGameType(t); });
    m.On<msg::ShowWeis>([this](const msg::ShowWeis& w) { OnShowWeis(w); });
    m.On<msg::RemoveWeis>([this](const msg::RemoveWeis& w) { OnRemoveWeis(w); });
    m.On<msg::SpielResult>([this](const msg::SpielResult& r) { OnSpielResult(r); },
                           schieberOrCoiffeur);
    m.On<msg::SpielResultDifferenzler>(
        [this](const msg::SpielResultDifferenzler& r) { OnSpielResultDifferenzler(r); },
        differenzler);
    m.On<msg::NewSpiel>([this](const msg::NewSpiel& n) { OnNewSpiel(n); });
    m.On<msg::CloseEndDialog>([this](const msg::CloseEndDialog& c) { OnCloseEndDialog(c); });
    m.On<msg::PartieResult>([this](const msg::PartieResult& r) { OnPartieResult(r); }, schieber);
    m.On<msg::PartieResultCoiffeur>(
        [this](const msg::PartieResultCoiffeur& r) { OnPartieResultCoiffeur(r); }, coiffeur);
    m.On<msg::PartieResultDifferenzler>(
        [this](const msg::PartieResultDifferenzler& r) { OnPartieResultDifferenzler(r); },
        differenzler);
    m.On<msg::AskCard>([this](const msg::AskCard& a) { OnAskCard(a); });
    m.On<msg::AskTrumpf>([this](const msg::AskTrumpf& a) { OnAskTrumpf(a); });
    m.On<msg::NewStich>([this](const msg::NewStich& n) { OnNewStich(n); });
    m.On<msg::WaitForTouch>([this](const msg::WaitForTouch& w) { OnWaitForTouch(w); });
    m.On<msg::NewPartie>([this](const msg::NewPartie&) { OnNewPartie(); });
    m.On<msg::NewPartieOnline>([this](const msg::NewPartieOnline&) { OnNewPartie(); });
    m.On<msg::AskAnsage>([this](const msg::AskAnsage& a) { OnAskAnsage(a); });
    m.On<msg::Ansagen>([this](const msg::Ansagen& a) { OnAnsagen(a); });
    m.On<msg::PlayerNames>([this](const msg::PlayerNames& n) { OnPlayerNames(n); });
    m.On<msg::RestoreScore>([this](const msg::RestoreScore& r) { OnRestoreScore(r); }, schieber);
    m.On<msg::RestoreScoreCoiffeur>(
        [this](const msg::RestoreScoreCoiffeur& r) { OnRestoreScoreCoiffeur(r); }, coiffeur);
    m.On<msg::RestoreScoreDifferenzler>(
        [this](const msg::RestoreScoreDifferenzler& r) { OnRestoreScoreDifferenzler(r); },
        differenzler);
    m.On<msg::ChooseSeat>([this](const msg::ChooseSeat&) {
        if (links.roleSelector) links.roleSelector->Show();
    });
    m.On<msg::YourSeat>([this](const msg::YourSeat& y) { OnYourSeat(y); });
}

void GameController::OnDealtHand(const msg::DealtHand& hand) {
    const int mode = GameMode();
    const int seat = hand.seat;
    if (links.inviteButton) links.inviteButton->Hide();
    SetState(State::ShufflingCards);
    ownMovingCard = nullptr;
    ownUnrelayedCard = nullptr;
    pendingCoiffeurRow = 0;
    coiffeurPasses.clear();
    coiffeurAskedSeat = -1;
    coiffeurAskedPassedBefore = false;
    coiffeurAskedSeats = 0;
    if (mode == GAME_MODE_CLIENT || mode == GAME_MODE_ONLINE) {
        for (CardId id : hand.cards)
            if (!players[seat]->HasCard(id)) players[seat]->AddCardToStack(cardDesk->GetCard(id));
        ShowStateLine(hand.FirstSeat());
    }
    if (seat == myPlayerNumber) {
        scoreBoard.AddSpiel(Players(), cardDesk);
        if (links.advertising) links.advertising->HideBanner();
        if (links.hands) {
            links.hands->ShowCardstack(*players[seat], false, nullptr);
        } else if (!players[seat]->cardStack.empty()) {
            OnCardPlay(*players[seat]->cardStack.back());
        }
    } else if (links.hands) {
        links.hands->PlaceCardstack(*players[seat], GetRelativePlayer(seat));
    }
    if (links.scoreBoardView) links.scoreBoardView->HideTrumpfColor();
    if (links.gameLog) links.gameLog->AppendDeal(hand.Compose());
}

void GameController::OnCardPlayed(const msg::CardPlayed& played, bool online) {
    Spiel* spiel = scoreBoard.CurrentSpiel();
    Stich* stich = spiel ? spiel->CurrentStich() : nullptr;
    const int seat = played.seat;
    Card* card = cardDesk->GetCard(played.card);
    if (seat == myPlayerNumber && ownUnrelayedCard) {
        Card* chosen = ownUnrelayedCard;
        ownUnrelayedCard = nullptr;
        if (chosen == card) {
            RecordOwnCard(*card, online);
            return;
        }
        // The authority played another card for the seat (its computer decided): the chosen
        // one comes back to the hand and its landing asks nothing.
        ownMovingCard = nullptr;
        if (links.hands) links.hands->TakeBack(*players[seat], *chosen);
    }
    if (!stich || stich->IsComplete() || stich->HasCard(played.card)) {
        Debug::LogError("GameController: card " + card->name() + " has no trick to go to");
        return;
    }
    if (!online && !players[seat]->HasCard(played.card)) {
        Debug::LogError("GameController: seat " + std::to_string(seat) + " does not hold " +
                        card->name());
        return;
    }
    SetState(State::PlayingOnlineCard);
    if (online) {
        // Only the own hand is known here.
        if (seat == myPlayerNumber) players[seat]->RemoveCardfromStack(card);
        PlayCardToTable(*card, seat);
        return;
    }
    players[seat]->RemoveCardfromStack(card);
    // A computer that plays the own seat (a simulation) leaves the fan to close up.
    if (seat == myPlayerNumber && links.hands) links.hands->ShowCardstack(*players[seat], true, nullptr);
    PlayCardToTable(*card, seat);
    if (stich->cards.size() <= 3) ShowStateLine(NextSeat(seat));
    spiel->RemoveWeisCard(played.card);
}

void GameController::RecordOwnCard(Card& card, bool online) {
    Spiel* spiel = scoreBoard.CurrentSpiel();
    Stich* stich = spiel ? spiel->CurrentStich() : nullptr;
    if (!stich || stich->IsComplete() || stich->HasCard(card.id) || !players[myPlayerNumber]->HasCard(card.id)) {
        Debug::LogError("GameController: the own card " + card.name() + " has no trick to go to");
        return;
    }
    players[myPlayerNumber]->RemoveCardfromStack(&card);
    card.playerNumber = myPlayerNumber;
    stich->AddCard(&card);
    stich->ShowWinnerCard(stich->GetWinnerPlayer());
    ShowStichMarks(*stich);
    // The meld record (the Stoecke above all) must know the card before the receipt lets the
    // authority close the trick; online the server keeps it.
    if (!online) spiel->RemoveWeisCard(card.id);
    // Landed already: the receipt goes now; else the landing sends it.
    if (ownMovingCard != &card) SendClientReceipt();
}

// The round the trump applies to; none before a deal.
Spiel* GameController::TrumpfSpiel() {
    Spiel* spiel = scoreBoard.CurrentSpiel();
    if (!spiel) Debug::LogError("GameController: trump before a deal");
    return spiel;
}

void GameController::OnTrumpfSetDifferenzler(const msg::TrumpfSetDifferenzler& trumpf) {
    Spiel* spiel = TrumpfSpiel();
    if (!spiel) return;
    // No seat chooses: every client sets the trump it is told on the round it has dealt.
    spiel->SetTrumpf(Players(), trumpf.trumpfColor, trumpf.trumpfPlayer, scoreBoard.weisSetting,
                     scoreBoard.gameType, scoreBoard.colorFactors);
    spiel->trumpfPlayer = trumpf.trumpfPlayer;
    ShowStateLine(NextSeat(trumpf.trumpfPlayer));
    TrumpfShown(trumpf.Compose());
}

void GameController::OnTrumpfSet(const msg::TrumpfSet& trumpf) {
    Spiel* spiel = TrumpfSpiel();
    if (!spiel) return;
    const int mode = GameMode();
    const int type = scoreBoard.gameType;
    if (mode == GAME_MODE_CLIENT || mode == GAME_MODE_ONLINE) {
        spiel->SetTrumpf(Players(), trumpf.trumpfColor, trumpf.trumpfPlayer,
                         scoreBoard.weisSetting, type, scoreBoard.colorFactors);
        spiel->trumpfPlayer = trumpf.trumpfPlayer;
    }
    if (!AuthorityHere()) spiel->trumpfFactor = trumpf.trumpfFactor;
    ShowStateLine(trumpf.vorhandPlayer);
    if (IsCoiffeur(type)) {
        if (trumpf.announcingPlayer && links.carpet)
            links.carpet->ShowCoiffeurAnsagePlayer(GetRelativePlayer(*trumpf.announcingPlayer));
        if (!AuthorityHere() && trumpf.trumpfPlayer == trumpf.schiebePlayer)
            spiel->coiffeurHasGeschoben[trumpf.trumpfPlayer] = true;
        scoreBoard.ResetCoiffeurColorFactors(TeamOf(myPlayerNumber), trumpf.trumpfFactor);
        scoreBoard.SetPlayedCoiffeurColor(TeamOf(trumpf.trumpfPlayer), trumpf.trumpfFactor - 1);
    } else if (links.carpet) {
        links.carpet->ShowSchieberArrow(GetRelativePlayer(trumpf.schiebePlayer));
    }
    if (links.carpet) links.carpet->ShowTrumpfPlayer(GetRelativePlayer(trumpf.trumpfPlayer));
    TrumpfShown(trumpf.Compose());
}

void GameController::TrumpfShown(const std::string& payload) {
    // A Differenzler round's points made start afresh with its trump.
    if (IsDifferenzler(scoreBoard.gameType)) scoreBoard.ResetTotalSpielPoints();
    if (links.scoreBoardView) links.scoreBoardView->ShowTrumpfColor();
    AppendLog(payload);
    SendClientReceipt();
}

void GameController::OnClearStich(const msg::ClearStich& clear) {
    Spiel* spiel = scoreBoard.CurrentSpiel();
    if (!spiel || spiel->stiche.empty()) {
        Debug::LogError("GameController: no trick to clear");
        return;
    }
    SetState(State::ClearCarpet);
    RemoveStichCards(clear.winnerPlayer);
    ShowStateLine(clear.winnerPlayer);
}

void GameController::OnStichPoints(const msg::StichPoints& points) {
    const Spiel* spiel = scoreBoard.CurrentSpiel();
    if (!spiel) {
        Debug::LogError("GameController: trick points without a round");
        return;
    }
    scoreBoard.AddStiche(points.winnerPlayer, 1);
    scoreBoard.AddStichPoints(points.winnerPlayer, points.points, 1);
    ShowStateLine(points.winnerPlayer);
    if (spiel->stiche.size() <= 8 && links.undoButton) links.undoButton->Show();
    if (links.logButton && LogButtonWanted()) links.logButton->Show();
    if (const Stich* stich = spiel->CurrentStich(); stich && links.carpet)
        links.carpet->ShowStichPointsCounter(stich->points);
    if (GameMode() == GAME_MODE_ONLINE && IsDifferenzler(scoreBoard.gameType)) SendClientReceipt();
}

void GameController::OnTargetPoints(const msg::TargetPoints& target) {
    scoreBoard.SetTarget(scoreBoard.settings.TargetOf(target.number));
}

void GameController::OnColorFactors(const msg::ColorFactors& factors) {
    if (scoreBoard.colorFactors.size() < factors.colorFactors.size())
        scoreBoard.colorFactors.resize(factors.colorFactors.size(), 0);
    for (std::size_t k = 0; k < factors.colorFactors.size(); ++k)
        scoreBoard.colorFactors[k] = factors.colorFactors[k];
}

void GameController::OnGameType(const msg::GameType& type) {
    const int table = scoreBoard.gameType;
    const bool mismatch = (IsCoiffeur(table) && type.gameType != GAME_TYPE_COIFFEUR) ||
                          (IsDifferenzler(table) && type.gameType != GAME_TYPE_DIFFERENZLER) ||
                          (table < GAME_TYPE_COIFFEUR && type.gameType > GAME_TYPE_COIFFEUR);
    if (mismatch) BackToMenuScene();
}

void GameController::OnShowWeis(const msg::ShowWeis& show) {
    const auto& weis = show.weis;
    SetState(State::ShowingWeis);
    scoreBoard.AddWeisPoints(weis.playerNo, weis.value);
    std::vector<Card*> cards = WeisCards(weis.cards);
    if (links.weisPanel)
        links.weisPanel->ShowWeisCards(cards, weis.playerNo, weis.quantity, weis.value, weis.type);
    else
        OnCardPlay(*cards.back());
}

void GameController::OnRemoveWeis(const msg::RemoveWeis& remove) {
    SetState(State::RemovingWeis);
    std::vector<Card*> cards = WeisCards(remove.weis.cards);
    ShowStateLine(remove.stichWinner);
    if (links.weisPanel)
        links.weisPanel->RemoveWeisCards(cards);
    else
        OnCardPlay(*cards.back());
}

void GameController::OnSpielResultDifferenzler(const msg::SpielResultDifferenzler& result) {
    for (int k = 0; k < 4; ++k) scoreBoard.SetSpielDifferenzPoints(k, result.spielDifferenzPoints[k]);
    scoreBoard.ShowCounter();
    SpielResultShown();
}

void GameController::OnSpielResult(const msg::SpielResult& result) {
    scoreBoard.SetTeamSpielStichPoints(1, result.teamStichPoints[0]);
    scoreBoard.SetTeamSpielStichPoints(2, result.teamStichPoints[1]);
    scoreBoard.SetTeamSpielWeisPoints(1, result.teamWeisPoints[0]);
    scoreBoard.SetTeamSpielWeisPoints(2, result.teamWeisPoints[1]);
    scoreBoard.SetTeamSpielStiche(1, result.teamStiche[0]);
    scoreBoard.SetTeamSpielStiche(2, result.teamStiche[1]);
    if (links.carpet) links.carpet->ShowSchieberArrow(-1);
    SpielResultShown();
}

void GameController::SpielResultShown() {
    spielResultShown = true;
    if (links.spielDialog) links.spielDialog->Show();
    ShowStateLine(0);
    SaveRoundData();
}

void GameController::OnNewSpiel(const msg::NewSpiel&) {
    if (links.spielDialog) links.spielDialog->Hide();
    ResetTable();
    if (links.carpet) links.carpet->ShowTrumpfPlayer(-1);
    scoreBoard.ResetSpielPoints();
    SendClientReceipt();
}

void GameController::OnCloseEndDialog(const msg::CloseEndDialog&) {
    if (links.endDialog) links.endDialog->Hide();
}

void GameController::OnPartieResultCoiffeur(const msg::PartieResultCoiffeur& result) {
    scoreBoard.ShowCounter();
    PartieResultShown(result.winnerTeam);
}

void GameController::OnPartieResultDifferenzler(const msg::PartieResultDifferenzler&) {
    // The board has summed the differences itself and names the winning seat.
    scoreBoard.ShowCounter();
    PartieResultShown(scoreBoard.GetWinnerTeam());
}

void GameController::OnPartieResult(const msg::PartieResult& result) {
    scoreBoard.ShowCounter();
    for (int k = 0; k < 4; ++k) {
        scoreBoard.SetPartieStichPoints(k, result.partieStichPoints[k]);
        scoreBoard.SetPartieWeisPoints(k, result.partieWeisPoints[k]);
        scoreBoard.SetPartieStiche(k, result.partieStiche[k]);
    }
    PartieResultShown(result.winnerTeam);
}

void GameController::PartieResultShown(int winner) {
    lastPartieWinner = winner;
    // The game is over: its last trick is no longer taken back.
    HideUndoButton();
    if (links.endDialog) links.endDialog->Show(winner);
    ShowStateLine(0);
    if (GameMode() == GAME_MODE_ONLINE) SendClientReceipt();
}

void GameController::OnAskCard(const msg::AskCard& ask) {
    if (ask.seat != myPlayerNumber) return;
    SetState(State::PlayingHumanCard);
    if (links.hands) links.hands->SetPlayableCards(*players[myPlayerNumber]);
    AutoPlay();
    Hint(Times().hintFirst);
    if (isRoomPasswordProtected && links.stopButton) links.stopButton->Show();
}

void GameController::OnAskTrumpf(const msg::AskTrumpf& ask) {
    Spiel* spiel = scoreBoard.CurrentSpiel();
    if (!spiel) {
        Debug::LogError("GameController: trump question before a deal");
        return;
    }
    SetState(State::WaitingForTrumpf);
    const bool coiffeur = IsCoiffeur(scoreBoard.gameType);
    if (coiffeur) NoteCoiffeurPasses(ask, *spiel);
    if (ask.seat == myPlayerNumber) {
        // The dialog offers the team's open rows.
        if (IsCoiffeur(scoreBoard.gameType)) scoreBoard.ResetCoiffeurColorFactors(TeamOf(myPlayerNumber), 0);
        if (!AuthorityHere()) {
            spiel->schiebePlayer = ask.schiebePlayer;
            if (IsCoiffeur(scoreBoard.gameType)) scoreBoard.nextPlayer = myPlayerNumber;
        }
        if (links.trumpfDialog) links.trumpfDialog->Show();
        AutoPlay();
    } else if (IsSchieber(scoreBoard.gameType) && ask.schiebePlayer >= 0 && links.carpet) {
        links.carpet->ShowSchieberArrow(GetRelativePlayer(ask.schiebePlayer));
    }
    ShowStateLine(ask.stateLinePlayer);
    if (coiffeur && !coiffeurPasses.empty() && links.stateLine) links.stateLine->ShowText(CoiffeurPassesText());
}

void GameController::NoteCoiffeurPasses(const msg::AskTrumpf& ask, const Spiel& spiel) {
    // Computer seats pass without a message; the question's seat and the round's first seat
    // tell who did. A seat asked twice in a round has passed once: a joined device learns that
    // of other people only from the questions.
    const unsigned bit = 1u << (ask.seat & 3);
    coiffeurAskedSeat = ask.seat;
    coiffeurAskedPassedBefore = spiel.coiffeurHasGeschoben[ask.seat & 3] || (coiffeurAskedSeats & bit) != 0;
    coiffeurAskedSeats |= bit;
    coiffeurPasses.clear();
    for (int seat : CoiffeurPassedSeats(ask.stateLinePlayer, ask.seat, coiffeurAskedPassedBefore))
        if (seat != ask.seat && std::find(coiffeurPasses.begin(), coiffeurPasses.end(), seat) == coiffeurPasses.end())
            coiffeurPasses.push_back(seat);
}

std::string GameController::SeatNamesText(const std::vector<int>& seats) const {
    std::string text;
    for (std::size_t i = 0; i + 1 < seats.size(); ++i)
        text += (i ? ", " : "") + scoreBoard.playerNames[static_cast<std::size_t>(seats[i] & 3)];
    if (seats.empty()) return text;
    const std::string& last = scoreBoard.playerNames[static_cast<std::size_t>(seats.back() & 3)];
    if (text.empty()) return last;
    // "{0} and {1}": both marks are found in the text before either is replaced, as a name
    // may hold a mark of its own.
    std::string joined = texts.Get("listAnd");
    const std::size_t head = joined.find("{0}"), tail = joined.find("{1}");
    if (head == std::string::npos || tail == std::string::npos || tail < head) return text + ", " + last;
    return joined.substr(0, head) + text + joined.substr(head + 3, tail - head - 3) + last + joined.substr(tail + 3);
}

std::string GameController::CoiffeurPassesText() const {
    if (coiffeurPasses.empty() || coiffeurAskedSeat < 0) return {};
    const auto fill = [](const std::string& text, const std::string& names, const std::string& chooser) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text.compare(i, 3, "{0}") == 0) out += names, i += 2;
            else if (text.compare(i, 3, "{1}") == 0) out += chooser, i += 2;
            else out += text[i];
        }
        return out;
    };
    const std::string names = SeatNamesText(coiffeurPasses);
    if (coiffeurAskedSeat != myPlayerNumber)
        return fill(texts.Get("coiffeurPassedOther"), names, scoreBoard.playerNames[coiffeurAskedSeat & 3]);
    bool rowsLeft = false;
    for (int factor : scoreBoard.colorFactors) rowsLeft = rowsLeft || factor > 0;
    const char* key = !rowsLeft                    ? "coiffeurPassedNoRows"
                      : coiffeurAskedPassedBefore ? "coiffeurPassedChoose"
                                                  : "coiffeurPassedChooseOrPass";
    return fill(texts.Get(key), names, "");
}

void GameController::OnNewStich(const msg::NewStich& stich) {
    Spiel* spiel = scoreBoard.CurrentSpiel();
    if (!spiel) {
        Debug::LogError("GameController: new trick before a deal");
        return;
    }
    if (spiel->stiche.full()) {
        Debug::LogError("GameController: a round holds nine tricks");
        return;
    }
    if (!AuthorityHere()) scoreBoard.SetNextPlayer(stich.vorhandPlayer);
    spiel->InitNewStich();
    if (!IsDifferenzler(scoreBoard.gameType) && links.scoreBoardView)
        links.scoreBoardView->ShowTrumpfColor();
}

void GameController::OnWaitForTouch(const msg::WaitForTouch& touch) {
    const int mode = GameMode();
    const bool mine = mode == GAME_MODE_OFFLINE || (mode == GAME_MODE_HOST && touch.seat == 0) ||
                      (mode == GAME_MODE_CLIENT && touch.seat == myPlayerNumber);
    if (!mine) return;
    SetState(State::WaitingForTouch);
    if (links.stateLine) links.stateLine->ShowText(texts.Get("touchScreen"));
    // The round's result is read longer than a trick.
    const bool afterSpielResult = spielResultShown && AuthorityHere();
    spielResultShown = false;
    AutoContinue(afterSpielResult ? Times().autoContinueAfterSpiel : Times().autoContinue);
}

void GameController::OnNewPartie() {
    if (links.endDialog) links.endDialog->Hide();
    ResetTable();
    // An authority on this device has cleared the outcome of the game itself.
    if (AuthorityHere()) scoreBoard.ResetScore();
    else scoreBoard.Reset();
    SetState(State::NewPartie);
    if (links.newGameDialog) links.newGameDialog->Show();
    AutoPlay();
}

void GameController::OnAskAnsage(const msg::AskAnsage& ask) {
    SetState(State::WaitingForTrumpf);
    if (ask.seat == myPlayerNumber) {
        AutoPlay();
        if (links.trumpfDialog) links.trumpfDialog->Show();
    }
    ShowStateLine(ask.seat);
}

void GameController::OnAnsagen(const msg::Ansagen& ansagen) {
    if (!AuthorityHere()) {
        for (int k = 0; k < 4; ++k) scoreBoard.SetSpielAnsagePoints(k, ansagen.ansagePoints[k]);
        scoreBoard.SetNextPlayer(ansagen.vorhandPlayer);
    }
    ShowStateLine(ansagen.vorhandPlayer);
    SendClientReceipt();
}

void GameController::OnPlayerNames(const msg::PlayerNames& names) {
    for (int k = 0; k < 4; ++k) scoreBoard.SetPlayerName(names.names[k], k);
    if (links.scoreBoardView) links.scoreBoardView->ShowPlayerNames();
}

void GameController::OnRestoreScoreCoiffeur(const msg::RestoreScoreCoiffeur& restore) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 8; ++j) scoreBoard.SetCoiffeurSpielStichPoints(i, j, restore.rowPoints[i][j]);
    scoreBoard.ShowCounter();
}

void GameController::OnRestoreScoreDifferenzler(const msg::RestoreScoreDifferenzler& restore) {
    for (int j = 0; j < 4; ++j) {
        const auto& seat = restore.seats[j];
        scoreBoard.SetPartieDifferenzPoints(j, seat.partieDifferenzPoints);
        scoreBoard.SetSpielDifferenzPoints(j, seat.spielDifferenzPoints);
        scoreBoard.SetSpielAnsagePoints(j, seat.spielAnsagePoints);
        if (j == myPlayerNumber && links.scoreBoardView)
            links.scoreBoardView->SetAnsagePoints(seat.spielAnsagePoints);
        scoreBoard.SetTotalSpielPoints(j, seat.totalSpielPoints);
    }
    if (Spiel* spiel = scoreBoard.CurrentSpiel())
        while (static_cast<int>(spiel->stiche.size()) < restore.stichCount) spiel->AddStich();
    scoreBoard.ShowCounter();
}

void GameController::OnRestoreScore(const msg::RestoreScore& restore) {
    for (int k = 0; k < 4; ++k) {
        scoreBoard.SetPartieStichPoints(k, restore.partieStichPoints[k]);
        scoreBoard.SetPartieWeisPoints(k, restore.partieWeisPoints[k]);
        scoreBoard.SetPartieStiche(k, restore.partieStiche[k]);
        scoreBoard.spielStichPoints[k] = restore.spielStichPoints[k];
        scoreBoard.spielWeisPoints[k] = restore.spielWeisPoints[k];
    }
    scoreBoard.ShowCounter();
}

void GameController::SetTrustLevel(int seat, std::optional<int> trustLevel) {
    if (seat < 0 || seat > 3) return;
    if (trustLevel && (*trustLevel < 0 || *trustLevel > 100)) trustLevel.reset();
    trustLevels[seat] = trustLevel;
    if (!links.carpet) return;
    if (trustLevel) links.carpet->ShowTrustSmiley(seat, GetRelativePlayer(seat), *trustLevel);
    else links.carpet->RemoveSmiley(seat);
}

void GameController::SetAvatar(int seat, const std::string& uri) {
    if (seat < 0 || seat > 3) return;
    avatarUris[seat] = uri;
    if (!links.carpet) return;
    if (uri.empty()) links.carpet->RemoveAvatarPic(GetRelativePlayer(seat));
    else links.carpet->ShowAvatarPic(GetRelativePlayer(seat), uri);
}

void GameController::ShowSeatPictures() {
    if (!links.carpet) return;
    for (int seat = 0; seat < 4; ++seat) {
        if (trustLevels[seat]) links.carpet->ShowTrustSmiley(seat, GetRelativePlayer(seat), *trustLevels[seat]);
        links.carpet->RemoveAvatarPic(GetRelativePlayer(seat));
    }
    for (int seat = 0; seat < 4; ++seat)
        if (!avatarUris[seat].empty()) links.carpet->ShowAvatarPic(GetRelativePlayer(seat), avatarUris[seat]);
}

void GameController::OnYourSeat(const msg::YourSeat& seat) {
    myPlayerNumber = seat.seat;
    // What was drawn from seat 0's view now sits elsewhere.
    ShowSeatPictures();
    const std::string name = preferences.Get(Keys::MY_NAME, texts.Get(Keys::MY_NAME.defaultTextKey));
    SendRequest(msg::MakeMessage(msg::MyName{name}));
}

}  // namespace varnok
