// The table client: message handlers, request routing, touches, card arrivals and dialog choices.
#include "table/GameController.h"

#include <algorithm>

#include "authority/MessageCodecs.h"
#include "authority/MessageFields.h"
#include "platform/Debug.h"
#include "platform/Localisation.h"
#include "platform/Preferences.h"
#include "rules/Spiel.h"
#include "scoring/ScoreBoardController.h"

namespace varnok {

namespace {

// The trump dialog's signs by position; 10 is the pass.
const std::array<std::string, 11> DIALOG_SIGNS = {"a", "b", "c", "d", "u", "o",
                                                  "us", "os", "7", "8", "s"};
const std::array<std::string, 11> DIALOG_SIGNS_COIFFEUR = {"a", "b", "c", "d", "o", "u",
                                                           "us", "os", "7", "8", "s"};
constexpr int PASS_POSITION = 10;

template <typename Codec>
std::optional<Codec> ReadPayload(int number, const std::string& payload) {
    auto result = Codec::Read(payload);
    if (!result) {
        Debug::LogError("GameController: message " + std::to_string(number) + " refused: " +
                        result.Error());
        return std::nullopt;
    }
    return std::move(result).Value();
}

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

GameController::GameController(std::string scene, ScoreBoardController& board,
                               Preferences& prefs, const Localisation& localisation,
                               Links tableLinks)
    : sceneName(std::move(scene)),
      scoreBoard(board),
      preferences(prefs),
      texts(localisation),
      links(tableLinks),
      aiTable(board) {}

GameController::~GameController() = default;

int GameController::GameMode() const { return scoreBoard.gameMode; }

Spiel::Players GameController::Players() {
    return {players[0].get(), players[1].get(), players[2].get(), players[3].get()};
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

void GameController::SendRequest(int requestId, const std::string& payload) {
    const RequestTarget target = RouteOf(requestId, GameMode());
    RequestSink* sink = links.routes.For(target);
    if (!sink) {
        Debug::LogError("GameController: request " + std::to_string(requestId) + " dropped, no " +
                        RequestTargetName(target) + " in game mode " +
                        std::to_string(GameMode()));
        return;
    }
    sink->HandleGameRequest(requestId, payload);
}

// ---- Start and end ---------------------------------------------------------------------------

void GameController::Start(CardDesk::CardFactory cardFactory, SeatFactory seatFactory,
                           std::optional<std::uint64_t> seed) {
    const int mode = GameMode();
    cardDesk = std::make_unique<CardDesk>(scoreBoard.cardType, sceneName, std::move(cardFactory),
                                          seed);
    for (TableWidget* hidden : {links.undoButton, links.stopButton, links.playButton,
                                links.logButton, links.inviteButton, links.roleSelector,
                                links.playerCountSelector, links.messageBox})
        if (hidden) hidden->Hide();
    dragAndDrop = preferences.IsOn("DragAndDrop", "1");

    for (int seat = 0; seat < 4; ++seat) {
        int type = PlayerController::offlineLocal;
        if (mode == GAME_MODE_OFFLINE && seat > 0) type = PlayerController::offlineAI;
        if (mode == GAME_MODE_HOST) type = PlayerController::offlineAI;
        players[seat] = seatFactory ? seatFactory(seat, type)
                                    : std::make_unique<PlayerController>(seat, type, this);
        players[seat]->playerNumber = seat;
        players[seat]->playerType = type;
        players[seat]->gameController = this;
    }
    scoreBoard.gameController = this;

    if (links.gameLog)
        links.gameLog->Start(sceneName + "," + std::to_string(BUILD_IOS) + "," +
                             std::to_string(BUILD_ANDROID) +
                             ", Gametype:" + std::to_string(scoreBoard.gameType));

    if (mode == GAME_MODE_CLIENT || mode == GAME_MODE_ONLINE) {
        SetState(State::WaitingForServer);
    } else {
        scoreBoard.SetTargetPoints(scoreBoard.targetPoints);
        scoreBoard.ShowPlayerNames();
        SetState(State::ReadyToStart);
        if (mode == GAME_MODE_OFFLINE && links.advertising) links.advertising->ShowBanner();
    }
    started = true;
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
    return preferences.IsOn("ShowWinnerCard", "0");
}
bool GameController::ShowBockCardTickSetting() const {
    return preferences.IsOn("ShowBockCardTick", "0");
}
bool GameController::IsBockCard(const Card& card) {
    return computer.isBockCard ? computer.isBockCard(card) : false;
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
void GameController::ClearStichPointsCounter() {
    if (links.carpet) links.carpet->HideStichPointsCounter();
}

bool GameController::IsOwnCardInStich(CardId card) const {
    const Spiel* spiel = scoreBoard.CurrentSpiel();
    const Stich* stich = spiel ? spiel->CurrentStich() : nullptr;
    return stich && stich->HasCard(card);
}

std::vector<Card*> GameController::WeisCards(const std::vector<CardId>& ids) const {
    std::vector<Card*> cards;
    cards.reserve(ids.size());
    for (CardId id : ids) cards.push_back(cardDesk->GetCard(id));
    return cards;
}

void GameController::PlayCardToTable(Card& card, int seat) {
    Spiel* spiel = scoreBoard.CurrentSpiel();
    Stich* stich = spiel->CurrentStich();
    card.playerNumber = seat;
    if (links.hintTimer) links.hintTimer->Pause();
    stich->AddCard(&card);
    stich->ShowWinnerCard(stich->GetWinnerPlayer(), this);
    if (links.carpet) links.carpet->ShowStichPointsCounter();
    scoreBoard.ShowTrumpfCounter();
    if (links.hands)
        links.hands->MoveToTable(card, GetRelativePlayer(seat), static_cast<int>(stich->cards.size()));
    else
        OnCardPlay(card);
}

void GameController::ResetTable() {
    cardDesk->Reset();
    for (auto& seat : players) seat->ClearStack();
}

// ---- Requests from the player ----------------------------------------------------------------

void GameController::SendClientReceipt() {
    SendRequest(MessageNumber(MessageType::Receipt), "");
}

void GameController::ScreenTouched() {
    if (links.autoContinueTimer) links.autoContinueTimer->Pause();
    if (isDialogActive) return;
    if (currentState == State::WaitingForTouch) {
        SetState(State::WaitingForServer);
        SendRequest(MessageNumber(MessageType::Touch), "");
    } else if (currentState == State::ReadyToStart) {
        SendRequest(MessageNumber(MessageType::Start), "");
    }
}

bool GameController::PlayOwnCard(Card& card) {
    PlayerController& own = *players[myPlayerNumber];
    if (currentState != State::PlayingHumanCard || isDialogActive || !own.HasCard(card.id) ||
        !own.IsCardPlayable(card.id))
        return false;
    SetState(State::HumanCardPlayed);
    ownStackPosition = own.IndexOf(card.id);
    ownMovingCard = &card;
    own.RemoveCardfromStack(&card);
    if (links.hands) links.hands->ShowCardstack(own, true, nullptr);
    PlayCardToTable(card, myPlayerNumber);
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
            const std::string payload =
                mode == GAME_MODE_ONLINE
                    ? msg::ClientCardOnline{std::max(ownStackPosition, 0), myPlayerNumber}.Compose()
                    : msg::ClientCard{card.id, myPlayerNumber}.Compose();
            SendRequest(MessageNumber(MessageType::ClientCard), payload);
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
                ProcessServerRequest(MessageNumber(MessageType::WaitForTouch), "0");
            break;
        case State::RemovingWeis:
            if (mode == GAME_MODE_ONLINE) {
                SendClientReceipt();
            } else {
                if (Spiel* spiel = scoreBoard.CurrentSpiel()) spiel->weisCounter -= 1;
                ProcessServerRequest(MessageNumber(MessageType::WaitForTouch), "0");
            }
            break;
        default:
            break;
    }
}

void GameController::OnTrumpfChoose(const std::string& trumpfColor) {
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
        spiel->coiffeurTrumpfColor = position == 6 ? "7" : "8";
        if (links.trumpfDialog) links.trumpfDialog->Show();
        AutoPlay();
        return;
    }
    SetState(State::WaitingForServer);
    if (mode == GAME_MODE_CLIENT || mode == GAME_MODE_ONLINE) {
        if (links.autoPlayTimer) links.autoPlayTimer->Pause();
        spiel->coiffeurHasGeschoben[myPlayerNumber] = position == PASS_POSITION;
    }
    const std::string row = spiel->coiffeurTrumpfColor.empty() ? "-" : spiel->coiffeurTrumpfColor;
    if ((mode == GAME_MODE_OFFLINE || mode == GAME_MODE_HOST) && position != PASS_POSITION &&
        links.advertising)
        links.advertising->CountTowardsFullScreen();
    SendRequest(MessageNumber(MessageType::ClientTrumpf), trumpfColor + "," + row);
}

void GameController::OnAnsagePointsChoose(int ansagePoints) {
    if (links.autoPlayTimer) links.autoPlayTimer->Pause();
    scoreBoard.SetAnsagePoints(ansagePoints);
    SetState(State::WaitingForServer);
    const int mode = GameMode();
    if ((mode == GAME_MODE_OFFLINE || mode == GAME_MODE_HOST) && links.advertising)
        links.advertising->CountTowardsFullScreen();
    SendRequest(MessageNumber(MessageType::ClientAnsage),
                msg::ClientAnsage{myPlayerNumber, ansagePoints}.Compose());
}

void GameController::ContinueAfterTarget() {
    scoreBoard.continueGame = true;
    if (links.localAuthority) links.localAuthority->SetServerState(State::EndOfStich);
    SendRequest(MessageNumber(MessageType::PlayOn), "");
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
        spiel->coiffeurTrumpfColor = choice.substr(0, 1);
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

void GameController::StartNewGame() {
    SetState(State::WaitingForServer);
    // The board was reset when the new game was announced; the winner of the game just
    // finished decides the dealer.
    scoreBoard.SetGeberPlayer(lastPartieWinner == 1 ? 1 : 0);
    SendClientReceipt();
}

void GameController::BackToMenuScene() {
    if (links.advertising) links.advertising->ShowFullScreen();
    if (links.sceneSwitcher) links.sceneSwitcher->ChangeScene("MenuScene", MENU_TRANSITION_SECONDS);
}

void GameController::AutoPlay() {
    if (GameMode() == GAME_MODE_ONLINE && links.autoPlayTimer) links.autoPlayTimer->Resume();
}

void GameController::Hint(float time) {
    if (preferences.IsOn("ShowHint", "0") && GameMode() == GAME_MODE_OFFLINE && links.hintTimer)
        links.hintTimer->Resume(time);
}

void GameController::AutoContinue(float time) {
    if (preferences.IsOn("AutoResume", "1") && GameMode() == GAME_MODE_OFFLINE &&
        links.autoContinueTimer)
        links.autoContinueTimer->Resume(time);
}

void GameController::SaveRoundData() {
    const int mode = GameMode();
    const int type = scoreBoard.gameType;
    const std::string variant = IsCoiffeur(type)       ? "coiffeur"
                                : IsDifferenzler(type) ? "differenzler"
                                                       : "schieber";
    std::string key;
    if (mode == GAME_MODE_OFFLINE) key = variant + "_achievement";
    if (mode == GAME_MODE_ONLINE) key = variant + "_multiplayer_achievement";
    if (!key.empty()) preferences.SetInt(key, preferences.GetInt(key, 0) + 1);
    std::string error;
    if (!preferences.Save(&error)) Debug::LogError("GameController: preferences not saved: " + error);
}

// ---- Messages --------------------------------------------------------------------------------

void GameController::ProcessServerRequest(int messageType, const std::string& message) {
    if (!started) {
        Debug::LogError("GameController: message " + std::to_string(messageType) +
                        " before the table started");
        return;
    }
    switch (static_cast<MessageType>(messageType)) {
        case MessageType::DealtHand:
        case MessageType::DealtHandOnline: OnDealtHand(message); break;
        case MessageType::CardPlayed: OnCardPlayed(message, false); break;
        case MessageType::CardPlayedOnline: OnCardPlayed(message, true); break;
        case MessageType::TrumpfSet: OnTrumpfSet(message); break;
        case MessageType::PartieStichPoints: scoreBoard.ShowCounter(); break;
        case MessageType::ClearStich: OnClearStich(message); break;
        case MessageType::StichPoints: OnStichPoints(message); break;
        case MessageType::TargetPoints: OnTargetPoints(message); break;
        case MessageType::ColorFactors: OnColorFactors(message); break;
        case MessageType::GameType: OnGameType(message); break;
        case MessageType::ShowWeis: OnShowWeis(message); break;
        case MessageType::RemoveWeis: OnRemoveWeis(message); break;
        case MessageType::SpielResult: OnSpielResult(message); break;
        case MessageType::NewSpiel: OnNewSpiel(message); break;
        case MessageType::CloseEndDialog: OnCloseEndDialog(message); break;
        case MessageType::PartieResult: OnPartieResult(message); break;
        case MessageType::AskCard: OnAskCard(message); break;
        case MessageType::AskTrumpf: OnAskTrumpf(message); break;
        case MessageType::NewStich: OnNewStich(message); break;
        case MessageType::WaitForTouch: OnWaitForTouch(message); break;
        case MessageType::NewPartie:
        case MessageType::NewPartieOnline: OnNewPartie(message); break;
        case MessageType::AskAnsage: OnAskAnsage(message); break;
        case MessageType::Ansagen: OnAnsagen(message); break;
        case MessageType::PlayerNames: OnPlayerNames(message); break;
        case MessageType::RestoreScore: OnRestoreScore(message); break;
        case MessageType::ChooseSeat:
            if (links.roleSelector) links.roleSelector->Show();
            break;
        case MessageType::YourSeat: OnYourSeat(message); break;
        default: break;  // not for the table client
    }
}

bool GameController::OnDealtHand(const std::string& message) {
    auto hand = ReadPayload<msg::DealtHand>(0, message);
    if (!hand) return false;
    const int mode = GameMode();
    const int seat = hand->seat;
    if (links.inviteButton) links.inviteButton->Hide();
    SetState(State::ShufflingCards);
    if (mode == GAME_MODE_CLIENT || mode == GAME_MODE_ONLINE) {
        for (CardId id : hand->cards)
            if (!players[seat]->HasCard(id)) players[seat]->AddCardToStack(cardDesk->GetCard(id));
        ShowStateLine(hand->FirstSeat());
    }
    if (seat == myPlayerNumber) {
        scoreBoard.AddSpiel(Players(), cardDesk.get());
        if (links.advertising) links.advertising->HideBanner();
        if (links.hands) {
            links.hands->ShowCardstack(*players[seat], false, nullptr);
        } else if (!players[seat]->cardStack.empty()) {
            OnCardPlay(*players[seat]->cardStack.back());
        }
    } else if (links.hands) {
        links.hands->PlaceCardstack(*players[seat], GetRelativePlayer(seat));
    }
    scoreBoard.HideTrumpfColor();
    AppendLog(message);
    return true;
}

bool GameController::OnCardPlayed(const std::string& message, bool online) {
    auto played = ReadPayload<msg::CardPlayed>(online ? 65 : 1, message);
    if (!played) return false;
    Spiel* spiel = scoreBoard.CurrentSpiel();
    Stich* stich = spiel ? spiel->CurrentStich() : nullptr;
    const int seat = played->seat;
    Card* card = cardDesk->GetCard(played->card);
    if (seat == myPlayerNumber && !online && IsOwnCardInStich(played->card)) {
        // The own card moved before it was sent; its meld record (the Stoecke above all) must
        // know it before the receipt lets the authority close the trick.
        if (spiel) spiel->RemoveWeisCard(played->card);
        SendClientReceipt();
        return true;
    }
    if (!stich || stich->IsComplete() || stich->HasCard(played->card)) {
        Debug::LogError("GameController: card " + card->name() + " has no trick to go to");
        return false;
    }
    if (!online && !players[seat]->HasCard(played->card)) {
        Debug::LogError("GameController: seat " + std::to_string(seat) + " does not hold " +
                        card->name());
        return false;
    }
    SetState(State::PlayingOnlineCard);
    if (online) {
        PlayCardToTable(*card, seat);
        return true;
    }
    players[seat]->RemoveCardfromStack(card);
    // A computer that plays the own seat (a simulation) leaves the fan to close up.
    if (seat == myPlayerNumber && links.hands) links.hands->ShowCardstack(*players[seat], true, nullptr);
    PlayCardToTable(*card, seat);
    if (stich->cards.size() <= 3) ShowStateLine(NextSeat(seat));
    spiel->RemoveWeisCard(played->card);
    return true;
}

bool GameController::OnTrumpfSet(const std::string& message) {
    Spiel* spiel = scoreBoard.CurrentSpiel();
    if (!spiel) {
        Debug::LogError("GameController: trump before a deal");
        return false;
    }
    const int mode = GameMode();
    const int type = scoreBoard.gameType;
    if (IsDifferenzler(type)) {
        auto trumpf = ReadPayload<msg::TrumpfSetDifferenzler>(4, message);
        if (!trumpf) return false;
        spiel->SetTrumpf(Players(), trumpf->trumpfColor, trumpf->trumpfPlayer,
                         scoreBoard.weisSetting, type, scoreBoard.colorFactors);
        spiel->trumpfPlayer = trumpf->trumpfPlayer;
        ShowStateLine(NextSeat(trumpf->trumpfPlayer));
    } else {
        auto trumpf = ReadPayload<msg::TrumpfSet>(4, message);
        if (!trumpf) return false;
        if (mode == GAME_MODE_CLIENT || mode == GAME_MODE_ONLINE) {
            spiel->SetTrumpf(Players(), trumpf->trumpfColor, trumpf->trumpfPlayer,
                             scoreBoard.weisSetting, type, scoreBoard.colorFactors);
            spiel->trumpfPlayer = trumpf->trumpfPlayer;
        }
        spiel->trumpfFactor = trumpf->trumpfFactor;
        ShowStateLine(trumpf->vorhandPlayer);
        if (IsCoiffeur(type)) {
            if (trumpf->announcingPlayer && links.carpet)
                links.carpet->ShowCoiffeurAnsagePlayer(GetRelativePlayer(*trumpf->announcingPlayer));
            if (trumpf->trumpfPlayer == trumpf->schiebePlayer)
                spiel->coiffeurHasGeschoben[trumpf->trumpfPlayer] = true;
            scoreBoard.ResetCoiffeurColorFactors(TeamOf(myPlayerNumber), trumpf->trumpfFactor);
            scoreBoard.SetPlayedCoiffeurColor(TeamOf(trumpf->trumpfPlayer), trumpf->trumpfFactor - 1);
        } else if (links.carpet) {
            links.carpet->ShowSchieberArrow(GetRelativePlayer(trumpf->schiebePlayer));
        }
        if (links.carpet) links.carpet->ShowTrumpfPlayer(GetRelativePlayer(trumpf->trumpfPlayer));
    }
    scoreBoard.ShowTrumpfColor();
    AppendLog(message);
    SendClientReceipt();
    return true;
}

bool GameController::OnClearStich(const std::string& message) {
    auto clear = ReadPayload<msg::ClearStich>(6, message);
    if (!clear) return false;
    Spiel* spiel = scoreBoard.CurrentSpiel();
    if (!spiel || spiel->stiche.empty()) {
        Debug::LogError("GameController: no trick to clear");
        return false;
    }
    SetState(State::ClearCarpet);
    scoreBoard.RemoveStichCards(GetRelativePlayer(clear->winnerPlayer));
    ShowStateLine(clear->winnerPlayer);
    const int mode = GameMode();
    if ((mode == GAME_MODE_OFFLINE || mode == GAME_MODE_HOST) && links.localAuthority) {
        if (spiel->stiche.size() > 8) {
            links.localAuthority->SetServerState(State::EndOfSpiel);
        } else {
            links.localAuthority->SetServerState(State::Running);
            links.localAuthority->InitStich();
        }
    }
    return true;
}

bool GameController::OnStichPoints(const std::string& message) {
    auto points = ReadPayload<msg::StichPoints>(8, message);
    if (!points) return false;
    const Spiel* spiel = scoreBoard.CurrentSpiel();
    if (!spiel) {
        Debug::LogError("GameController: trick points without a round");
        return false;
    }
    scoreBoard.AddStichPoints(points->winnerPlayer, points->points, 1);
    ShowStateLine(points->winnerPlayer);
    if (spiel->stiche.size() <= 8 && links.undoButton) links.undoButton->Show();
    if (links.logButton) links.logButton->Show();
    if (links.carpet) links.carpet->ShowStichPointsCounter();
    if (GameMode() == GAME_MODE_ONLINE && IsDifferenzler(scoreBoard.gameType)) SendClientReceipt();
    return true;
}

bool GameController::OnTargetPoints(const std::string& message) {
    auto target = ReadPayload<msg::TargetPoints>(10, message);
    if (!target) return false;
    scoreBoard.SetTargetPoints(target->targetPoints);
    return true;
}

bool GameController::OnColorFactors(const std::string& message) {
    auto factors = ReadPayload<msg::ColorFactors>(11, message);
    if (!factors) return false;
    if (scoreBoard.colorFactors.size() < factors->colorFactors.size())
        scoreBoard.colorFactors.resize(factors->colorFactors.size(), 0);
    for (std::size_t k = 0; k < factors->colorFactors.size(); ++k)
        scoreBoard.colorFactors[k] = factors->colorFactors[k];
    return true;
}

bool GameController::OnGameType(const std::string& message) {
    auto type = ReadPayload<msg::GameType>(12, message);
    if (!type) return false;
    const int table = scoreBoard.gameType;
    const bool mismatch = (IsCoiffeur(table) && type->gameType != GAME_TYPE_COIFFEUR) ||
                          (IsDifferenzler(table) && type->gameType != GAME_TYPE_DIFFERENZLER) ||
                          (table < GAME_TYPE_COIFFEUR && type->gameType > GAME_TYPE_COIFFEUR);
    if (mismatch) BackToMenuScene();
    return true;
}

bool GameController::OnShowWeis(const std::string& message) {
    auto show = ReadPayload<msg::ShowWeis>(13, message);
    if (!show) return false;
    const auto& weis = show->weis;
    SetState(State::ShowingWeis);
    scoreBoard.AddWeisPoints(weis.playerNo, weis.value);
    std::vector<Card*> cards = WeisCards(weis.cards);
    if (links.weisPanel)
        links.weisPanel->ShowWeisCards(cards, weis.playerNo, weis.quantity, weis.value, weis.type);
    else
        OnCardPlay(*cards.back());
    return true;
}

bool GameController::OnRemoveWeis(const std::string& message) {
    auto remove = ReadPayload<msg::RemoveWeis>(14, message);
    if (!remove) return false;
    SetState(State::RemovingWeis);
    std::vector<Card*> cards = WeisCards(remove->weis.cards);
    ShowStateLine(remove->stichWinner);
    if (links.weisPanel)
        links.weisPanel->RemoveWeisCards(cards);
    else
        OnCardPlay(*cards.back());
    return true;
}

bool GameController::OnSpielResult(const std::string& message) {
    if (IsDifferenzler(scoreBoard.gameType)) {
        auto result = ReadPayload<msg::SpielResultDifferenzler>(15, message);
        if (!result) return false;
        for (int k = 0; k < 4; ++k)
            scoreBoard.SetSpielDifferenzPoints(k, result->spielDifferenzPoints[k]);
        scoreBoard.ShowCounter();
    } else {
        auto result = ReadPayload<msg::SpielResult>(15, message);
        if (!result) return false;
        scoreBoard.SetTeamSpielStichPoints(1, result->teamStichPoints[0]);
        scoreBoard.SetTeamSpielStichPoints(2, result->teamStichPoints[1]);
        scoreBoard.SetTeamSpielWeisPoints(1, result->teamWeisPoints[0]);
        scoreBoard.SetTeamSpielWeisPoints(2, result->teamWeisPoints[1]);
        scoreBoard.SetTeamSpielStiche(1, result->teamStiche[0]);
        scoreBoard.SetTeamSpielStiche(2, result->teamStiche[1]);
        if (links.carpet) links.carpet->ShowSchieberArrow(-1);
    }
    if (links.spielDialog) links.spielDialog->Show();
    ShowStateLine(0);
    SaveRoundData();
    return true;
}

bool GameController::OnNewSpiel(const std::string& message) {
    if (!ReadPayload<msg::NewSpiel>(16, message)) return false;
    if (links.spielDialog) links.spielDialog->Hide();
    ResetTable();
    if (links.carpet) links.carpet->ShowTrumpfPlayer(-1);
    scoreBoard.ResetSpielPoints();
    SendClientReceipt();
    return true;
}

bool GameController::OnCloseEndDialog(const std::string& message) {
    if (!ReadPayload<msg::CloseEndDialog>(17, message)) return false;
    if (links.endDialog) links.endDialog->Hide();
    return true;
}

bool GameController::OnPartieResult(const std::string& message) {
    const int type = scoreBoard.gameType;
    int winner = 0;
    if (IsCoiffeur(type)) {
        auto result = ReadPayload<msg::PartieResultCoiffeur>(18, message);
        if (!result) return false;
        scoreBoard.ShowCounter();
        winner = result->winnerTeam;
    } else if (IsDifferenzler(type)) {
        if (!ReadPayload<msg::PartieResultDifferenzler>(18, message)) return false;
        scoreBoard.ShowCounter();
        winner = scoreBoard.GetWinnerTeam();
    } else {
        auto result = ReadPayload<msg::PartieResult>(18, message);
        if (!result) return false;
        scoreBoard.ShowCounter();
        for (int k = 0; k < 4; ++k) {
            scoreBoard.SetPartieStichPoints(k, result->partieStichPoints[k]);
            scoreBoard.SetPartieWeisPoints(k, result->partieWeisPoints[k]);
            scoreBoard.SetPartieStiche(k, result->partieStiche[k]);
        }
        winner = result->winnerTeam;
    }
    lastPartieWinner = winner;
    if (links.endDialog) links.endDialog->Show(winner);
    ShowStateLine(0);
    if (GameMode() == GAME_MODE_ONLINE) SendClientReceipt();
    return true;
}

bool GameController::OnAskCard(const std::string& message) {
    auto ask = ReadPayload<msg::AskCard>(19, message);
    if (!ask) return false;
    if (ask->seat != myPlayerNumber) return true;
    SetState(State::PlayingHumanCard);
    if (links.hands) links.hands->SetPlayableCards(*players[myPlayerNumber]);
    AutoPlay();
    Hint(HINT_SECONDS);
    if (isRoomPasswordProtected && links.stopButton) links.stopButton->Show();
    return true;
}

bool GameController::OnAskTrumpf(const std::string& message) {
    auto ask = ReadPayload<msg::AskTrumpf>(20, message);
    if (!ask) return false;
    Spiel* spiel = scoreBoard.CurrentSpiel();
    if (!spiel) {
        Debug::LogError("GameController: trump question before a deal");
        return false;
    }
    SetState(State::WaitingForTrumpf);
    if (ask->seat == myPlayerNumber) {
        spiel->schiebePlayer = ask->schiebePlayer;
        if (IsCoiffeur(scoreBoard.gameType)) {
            scoreBoard.ResetCoiffeurColorFactors(TeamOf(myPlayerNumber), 0);
            scoreBoard.nextPlayer = myPlayerNumber;
        }
        if (links.trumpfDialog) links.trumpfDialog->Show();
        AutoPlay();
    } else if (IsSchieber(scoreBoard.gameType) && ask->schiebePlayer >= 0 && links.carpet) {
        links.carpet->ShowSchieberArrow(GetRelativePlayer(ask->schiebePlayer));
    }
    ShowStateLine(ask->stateLinePlayer);
    return true;
}

bool GameController::OnNewStich(const std::string& message) {
    auto stich = ReadPayload<msg::NewStich>(21, message);
    if (!stich) return false;
    Spiel* spiel = scoreBoard.CurrentSpiel();
    if (!spiel) {
        Debug::LogError("GameController: new trick before a deal");
        return false;
    }
    if (spiel->stiche.full()) {
        Debug::LogError("GameController: a round holds nine tricks");
        return false;
    }
    scoreBoard.SetNextPlayer(stich->vorhandPlayer);
    spiel->InitNewStich();
    if (!IsDifferenzler(scoreBoard.gameType)) scoreBoard.ShowTrumpfColor();
    return true;
}

bool GameController::OnWaitForTouch(const std::string& message) {
    auto touch = ReadPayload<msg::WaitForTouch>(24, message);
    if (!touch) return false;
    const int mode = GameMode();
    const bool mine = mode == GAME_MODE_OFFLINE || (mode == GAME_MODE_HOST && touch->seat == 0) ||
                      (mode == GAME_MODE_CLIENT && touch->seat == myPlayerNumber);
    if (!mine) return true;
    SetState(State::WaitingForTouch);
    if (links.stateLine) links.stateLine->ShowText(texts.Get("touchScreen"));
    const bool endOfSpiel =
        links.localAuthority && links.localAuthority->GetServerState() == State::EndOfSpiel;
    AutoContinue(endOfSpiel ? AUTO_CONTINUE_AFTER_SPIEL_SECONDS : AUTO_CONTINUE_SECONDS);
    return true;
}

bool GameController::OnNewPartie(const std::string& message) {
    if (!ReadPayload<msg::NewPartie>(25, message)) return false;
    if (links.endDialog) links.endDialog->Hide();
    ResetTable();
    scoreBoard.Reset();
    SetState(State::NewPartie);
    if (links.newGameDialog) links.newGameDialog->Show();
    AutoPlay();
    return true;
}

bool GameController::OnAskAnsage(const std::string& message) {
    auto ask = ReadPayload<msg::AskAnsage>(29, message);
    if (!ask) return false;
    SetState(State::WaitingForTrumpf);
    if (ask->seat == myPlayerNumber) {
        AutoPlay();
        if (links.trumpfDialog) links.trumpfDialog->Show();
    }
    ShowStateLine(ask->seat);
    return true;
}

bool GameController::OnAnsagen(const std::string& message) {
    auto ansagen = ReadPayload<msg::Ansagen>(30, message);
    if (!ansagen) return false;
    for (int k = 0; k < 4; ++k) scoreBoard.SetSpielAnsagePoints(k, ansagen->ansagePoints[k]);
    scoreBoard.SetNextPlayer(ansagen->vorhandPlayer);
    ShowStateLine(ansagen->vorhandPlayer);
    SendClientReceipt();
    return true;
}

bool GameController::OnPlayerNames(const std::string& message) {
    auto names = ReadPayload<msg::PlayerNames>(59, message);
    if (!names) return false;
    for (int k = 0; k < 4; ++k) scoreBoard.SetPlayerName(names->names[k], k);
    scoreBoard.ShowPlayerNames();
    return true;
}

bool GameController::OnRestoreScore(const std::string& message) {
    const int type = scoreBoard.gameType;
    if (IsCoiffeur(type)) {
        auto restore = ReadPayload<msg::RestoreScoreCoiffeur>(62, message);
        if (!restore) return false;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 8; ++j)
                scoreBoard.SetCoiffeurSpielStichPoints(i, j, restore->rowPoints[i][j]);
    } else if (IsDifferenzler(type)) {
        auto restore = ReadPayload<msg::RestoreScoreDifferenzler>(62, message);
        if (!restore) return false;
        for (int j = 0; j < 4; ++j) {
            const auto& seat = restore->seats[j];
            scoreBoard.SetPartieDifferenzPoints(j, seat.partieDifferenzPoints);
            scoreBoard.SetSpielDifferenzPoints(j, seat.spielDifferenzPoints);
            scoreBoard.SetSpielAnsagePoints(j, seat.spielAnsagePoints);
            if (j == myPlayerNumber) scoreBoard.SetAnsagePoints(seat.spielAnsagePoints);
            scoreBoard.SetTotalSpielPoints(j, seat.totalSpielPoints);
        }
        if (Spiel* spiel = scoreBoard.CurrentSpiel())
            while (static_cast<int>(spiel->stiche.size()) < restore->stichCount) spiel->AddStich();
    } else {
        auto restore = ReadPayload<msg::RestoreScore>(62, message);
        if (!restore) return false;
        for (int k = 0; k < 4; ++k) {
            scoreBoard.SetPartieStichPoints(k, restore->partieStichPoints[k]);
            scoreBoard.SetPartieWeisPoints(k, restore->partieWeisPoints[k]);
            scoreBoard.SetPartieStiche(k, restore->partieStiche[k]);
            scoreBoard.spielStichPoints[k] = restore->spielStichPoints[k];
            scoreBoard.spielWeisPoints[k] = restore->spielWeisPoints[k];
        }
    }
    scoreBoard.ShowCounter();
    return true;
}

bool GameController::OnYourSeat(const std::string& message) {
    auto seat = ReadPayload<msg::YourSeat>(999, message);
    if (!seat) return false;
    myPlayerNumber = seat->seat;
    const std::string name = preferences.GetString("MyName", texts.Get("defaultPlayerName"));
    SendRequest(MessageNumber(MessageType::MyName), msg::MyName{name}.Compose());
    return true;
}

}  // namespace varnok
