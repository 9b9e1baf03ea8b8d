// One game table without a scene, and the small client that keeps its board in step.
#include "gametable/GameTable.h"

#include "authority/MessageCodecs.h"
#include "platform/Debug.h"
#include "platform/Localisation.h"
#include "platform/PreferenceKeys.h"
#include "platform/Preferences.h"
#include "players/AITrumpf.h"
#include "rules/Spiel.h"
#include "rules/SplitMix64.h"
#include "scoring/CoiffeurScoreBoardModel.h"
#include "scoring/DifferenzlerScoreBoardModel.h"
#include "scoring/ScoreBoardModel.h"
#include "search/StrongPlayer.h"

namespace varnok {
namespace {

constexpr int CARD_REQUEST = MessageNumber(MessageType::ClientCard);
constexpr int TRUMPF_REQUEST = MessageNumber(MessageType::ClientTrumpf);
constexpr int ANSAGE_REQUEST = MessageNumber(MessageType::ClientAnsage);
constexpr int TOUCH_REQUEST = MessageNumber(MessageType::Touch);
constexpr int PLAY_ON_REQUEST = MessageNumber(MessageType::PlayOn);

// The message as the authority handed it on, or read from its text.
template <typename Codec>
std::optional<Codec> Decode(const OutgoingMessage& message) {
    if (const Codec* decoded = message.As<Codec>()) return *decoded;
    auto read = Codec::Read(message.Text());
    if (!read) return std::nullopt;
    return std::move(read).Value();
}

}  // namespace

// Authority -> the table's client and the seats.
class GameTable::Relay : public MessageSink {
public:
    explicit Relay(GameTable& table) : table(table) {}
    void ProcessServerRequest(int messageType, const std::string& message) override {
        table.Deliver(OutgoingMessage(messageType, message));
    }
    void ProcessServerMessage(const OutgoingMessage& message) override { table.Deliver(message); }

private:
    GameTable& table;
};

GameTableSettings GameTableSettings::FromPreferences(std::string_view sceneName, const Preferences& preferences,
                                                     const Localisation& texts) {
    GameTableSettings settings;
    settings.sceneName = sceneName;
    settings.board = ScoreBoardSettings::Read(preferences, texts, ScoreBoardSettings::KindOfScene(sceneName));
    for (int seat = 0; seat < 4; ++seat) settings.strong[seat] = preferences.Get(Keys::COMPUTER_LEVELS[seat]) == "strong";
    return settings;
}

namespace {

// The board's settings with the dealer before the first deal, unless it is left to the entropy.
ScoreBoardSettings BoardSettings(const GameTableSettings& settings) {
    ScoreBoardSettings board = settings.board;
    // Drawn from seats 0 to 2, as at a table in a window; the first deal moves on by one.
    if (settings.firstGeber) board.geber = (*settings.firstGeber + 3) % 4;
    else if (!settings.entropy) board.geber = static_cast<int>(SplitMix64::Spread(settings.seed) % 3);
    return board;
}

}  // namespace

GameTable::GameTable(GameTableSettings tableSettings, GameTableParts tableParts)
    : relay(std::make_unique<Relay>(*this)),
      settings(std::move(tableSettings)),
      parts(std::move(tableParts)),
      board(ScoreBoardModel::ForSettings(BoardSettings(settings))),
      aiView(*board),
      desk(board->cardType, settings.sceneName, parts.cardFactory,
           settings.entropy ? std::nullopt : std::optional<std::uint64_t>(settings.seed)) {
    for (int seat = 0; seat < 4; ++seat) {
        seats[seat] = parts.seatFactory ? parts.seatFactory(seat, PlayerController::offlineAI)
                                        : std::make_unique<PlayerController>(seat, PlayerController::offlineAI, this);
        seats[seat]->playerNumber = seat;
        seats[seat]->playerType = PlayerController::offlineAI;
        if (!parts.seatFactory) seats[seat]->gameController = this;
    }
    authority = std::make_unique<OfflineGameController>(*this, *relay);
    board->SetTarget(board->target);
}

GameTable::~GameTable() {
    // The authority goes first, while the board, the deck and the seats it plays on still exist.
    authority.reset();
}

// ---- Seats -----------------------------------------------------------------------------------

void GameTable::SetSeatSink(int seat, MessageSink* sink) {
    if (seat >= 0 && seat < 4) sinks[seat] = sink;
}

bool GameTable::IsPerson(int seat) const {
    return seat >= 0 && seat < 4 && seats[seat]->playerType != PlayerController::offlineAI;
}

void GameTable::SeatPerson(int seat, std::string holderId, std::string name) {
    if (seat < 0 || seat > 3) return;
    seats[seat]->playerType = PlayerController::multiClient;
    holders[seat] = std::move(holderId);
    if (!name.empty()) board->SetPlayerName(name, seat);
}

void GameTable::TakeOverSeat(int seat) {
    if (!IsPerson(seat)) return;
    seats[seat]->playerType = PlayerController::offlineAI;
    authority->TakeOverSeat(seat);
    authority->AnnounceAbandoned(seat);
    holders[seat].clear();
}

std::optional<SeatReturn> GameTable::ReturnSeat(int seat, std::string holderId, std::string name) {
    if (seat < 0 || seat > 3 || IsPerson(seat)) return std::nullopt;
    SeatPerson(seat, std::move(holderId), std::move(name));
    return Redraw(seat);
}

SeatReturn GameTable::Redraw(int seat) {
    SeatReturn back;
    back.state = authority->ServerState();
    back.messages.push_back(msg::MakeMessage(msg::YourSeat{seat}));
    back.messages.push_back(msg::MakeMessage(msg::PlayerNames{board->playerNames}));
    back.messages.push_back(msg::MakeMessage(msg::TargetPoints{board->target.value}));
    back.messages.push_back(msg::MakeMessage(msg::ColorFactors{board->colorFactors}));
    if (IsDifferenzler(board->gameType)) {
        msg::RestoreScoreDifferenzler restore;
        for (int k = 0; k < 4; ++k) {
            restore.seats[k].partieDifferenzPoints = board->partieDifferenzPoints[k];
            restore.seats[k].spielDifferenzPoints = board->spielDifferenzPoints[k];
            restore.seats[k].spielAnsagePoints = board->spielAnsagePoints[k];
            restore.seats[k].totalSpielPoints = board->totalSpielPoints[k];
        }
        const Spiel* spiel = board->CurrentSpiel();
        restore.stichCount = spiel ? static_cast<int>(spiel->stiche.size()) : 0;
        back.messages.push_back(msg::MakeMessage(restore));
    } else if (IsCoiffeur(board->gameType)) {
        msg::RestoreScoreCoiffeur restore;
        if (const auto* coiffeur = dynamic_cast<const CoiffeurScoreBoardModel*>(board.get()))
            for (int k = 0; k < 4; ++k)
                for (int row = 0; row < 8; ++row) restore.rowPoints[k][row] = coiffeur->coiffeurSpielStichPoints[k][row];
        back.messages.push_back(msg::MakeMessage(restore));
    } else {
        msg::RestoreScore restore;
        restore.partieStichPoints = board->partieStichPoints;
        restore.partieWeisPoints = board->partieWeisPoints;
        restore.partieStiche = board->partieStiche;
        restore.spielStichPoints = board->spielStichPoints;
        restore.spielWeisPoints = board->spielWeisPoints;
        back.messages.push_back(msg::MakeMessage(restore));
    }
    back.round = KnowledgeOf(seat);
    const Spiel* spiel = board->CurrentSpiel();
    back.yourTurn = spiel && board->nextPlayer == seat && !seats[seat]->cardStack.empty();
    return back;
}

// ---- The game --------------------------------------------------------------------------------

void GameTable::Start() {
    if (clientState != State::ReadyToStart) return;
    SendRequest(MessageNumber(MessageType::Start), "");
}

void GameTable::StartFollowingGame() {
    authority->StartFollowingGame();
    clientState = State::WaitingForServer;
    Receipt();
}

void GameTable::StartNextGame(std::uint64_t seed) {
    if (clientState != State::NewPartie) return;
    desk.SetSeed(seed);
    desk.Reset();
    clientState = State::WaitingForServer;
    Receipt();
}

bool GameTable::Refuse(std::string why) {
    lastError = std::move(why);
    return false;
}

bool GameTable::Submit(int seat, int requestId, const std::string& payload) {
    lastError.clear();
    if (!IsPerson(seat)) return Refuse("seat " + std::to_string(seat) + " is not a person's seat");
    if (onRequest) onRequest(requestId, payload);
    bool accepted = false;
    if (requestId == CARD_REQUEST) {
        const auto request = msg::ClientCard::Read(payload);
        if (!request) return Refuse(request.Error());
        if (request->seat != seat) return Refuse("seat " + std::to_string(seat) + " sent a card for seat " +
                                                 std::to_string(request->seat));
        accepted = authority->HandleClientCard(*request);
    } else if (requestId == TRUMPF_REQUEST) {
        const auto request = msg::ClientTrumpf::Read(payload);
        if (!request) return Refuse(request.Error());
        accepted = authority->HandleClientTrumpf(*request, seat);
    } else if (requestId == ANSAGE_REQUEST) {
        const auto request = msg::ClientAnsage::Read(payload);
        if (!request) return Refuse(request.Error());
        if (request->seat != seat) return Refuse("seat " + std::to_string(seat) + " announced for seat " +
                                                 std::to_string(request->seat));
        accepted = authority->HandleClientAnsage(*request);
    } else if (requestId == TOUCH_REQUEST) {
        if (clientState != State::WaitingForTouch) return Refuse("no touch is awaited");
        clientState = State::WaitingForServer;
        authority->HandleClientTouch();
        return true;
    } else if (requestId == PLAY_ON_REQUEST) {
        authority->HandleGameRequest(requestId, payload);
        accepted = authority->LastError().empty();
    } else {
        return Refuse("request " + std::to_string(requestId) + " is not taken from a seat");
    }
    if (!accepted) return Refuse(authority->LastError());
    return true;
}

void GameTable::Post(Pending kind, State expected, CardId card) {
    if (pendingHead > 0 && pendingHead == pending.size()) {
        pending.clear();
        pendingHead = 0;
    }
    pending.push_back(Action{kind, expected, card});
}

bool GameTable::Step() {
    if (pendingHead >= pending.size()) return false;
    const Action action = pending[pendingHead++];
    switch (action.kind) {
        case Pending::Receipt:
            if (clientState != action.expected) break;
            clientState = State::WaitingForServer;
            Receipt();
            break;
        case Pending::CardLanded:
            if (clientState != State::PlayingOnlineCard) break;
            clientState = State::WaitingForServer;
            desk.GetCard(action.card)->isPlayed = true;
            Receipt();
            break;
        case Pending::WeisLanded:
            // Offline the meld's arrival (or its way off the table) waits for a touch.
            if (clientState == action.expected) WaitForTouch();
            break;
        case Pending::Touch:
            if (clientState != State::WaitingForTouch) break;
            clientState = State::WaitingForServer;
            SendDecoded(msg::Touch{});
            break;
    }
    return true;
}

std::size_t GameTable::RunUntilIdle(std::size_t limit) {
    std::size_t steps = 0;
    while (steps < limit && Step()) ++steps;
    return steps;
}

void GameTable::AddOutcomeListener(GameOutcomeListener listener) {
    authority->AddOutcomeListener(std::move(listener));
}

void GameTable::SendRequest(int number, const std::string& payload) {
    if (onRequest) onRequest(number, payload);
    authority->HandleGameRequest(number, payload);
}

// Receipts and touches are most of a game's requests: they go to the authority decoded.
template <typename Request>
void GameTable::SendDecoded(const Request& request) {
    if (onRequest) {
        static const std::string empty;
        onRequest(MessageNumber(Request::TYPE), empty);
    }
    authority->HandleRequest(request);
}

void GameTable::Receipt() { SendDecoded(msg::Receipt{}); }

void GameTable::WaitForTouch() {
    clientState = State::WaitingForTouch;
    Post(Pending::Touch, State::WaitingForTouch);
}

void GameTable::ResetTable() {
    desk.Reset();
    for (auto& seat : seats) seat->ClearStack();
}

void GameTable::Deliver(const OutgoingMessage& message) {
    const int messageType = message.Type();
    if (parts.client) {
        parts.client->ProcessServerMessage(message);
        return;
    }
    if (onMessage) onMessage(messageType, message.Text());
    // The seats first: the table's client may answer at once, and what that answer makes the
    // authority send must reach them after this message.
    const bool deal = messageType == MessageNumber(MessageType::DealtHand);
    std::optional<int> dealtSeat;
    const bool anySink = sinks[0] || sinks[1] || sinks[2] || sinks[3];
    if (deal && anySink)
        if (auto hand = Decode<msg::DealtHand>(message)) dealtSeat = hand->seat;
    for (int seat = 0; anySink && seat < 4; ++seat)
        if (sinks[seat] && (!deal || dealtSeat == seat)) sinks[seat]->ProcessServerMessage(message);
    Apply(message);
    if (afterMessage) afterMessage(messageType, message.Text());
}

// The client's side of each message, as the table client in a window applies it where the
// authority shares its board: the score, the tricks and the cards; what the window animates
// comes back as a pending step.
void GameTable::Apply(const OutgoingMessage& message) {
    Spiel* spiel = board->CurrentSpiel();
    switch (static_cast<MessageType>(message.Type())) {
        case MessageType::DealtHand: {
            const auto hand = Decode<msg::DealtHand>(message);
            if (!hand) return;
            clientState = State::ShufflingCards;
            if (hand->seat == MyPlayerNumber()) {
                board->AddSpiel(Players(), &desk);
                Post(Pending::Receipt, State::ShufflingCards);
            }
            return;
        }
        case MessageType::CardPlayed: {
            const auto played = Decode<msg::CardPlayed>(message);
            Stich* stich = spiel ? spiel->CurrentStich() : nullptr;
            if (!played) return;
            Card* card = desk.GetCard(played->card);
            PlayerController& seat = *seats[played->seat & 3];
            if (!stich || stich->IsComplete() || stich->HasCard(played->card) || !seat.HasCard(played->card)) {
                Debug::LogError("GameTable: card " + card->name() + " of seat " + std::to_string(played->seat) +
                                " has no trick to go to");
                return;
            }
            clientState = State::PlayingOnlineCard;
            seat.RemoveCardfromStack(card);
            // The card enters the trick as the authority relays it.
            card->playerNumber = played->seat;
            stich->AddCard(card);
            stich->ShowWinnerCard(stich->GetWinnerPlayer());
            Post(Pending::CardLanded, State::PlayingOnlineCard, played->card);
            spiel->RemoveWeisCard(played->card);
            return;
        }
        case MessageType::TrumpfSet: {
            if (!spiel) return;
            if (IsDifferenzler(board->gameType)) {
                const auto trumpf = Decode<msg::TrumpfSetDifferenzler>(message);
                if (!trumpf) return;
                spiel->SetTrumpf(Players(), trumpf->trumpfColor, trumpf->trumpfPlayer, board->weisSetting,
                                 board->gameType, board->colorFactors);
                spiel->trumpfPlayer = trumpf->trumpfPlayer;
                // A Differenzler round's points made start afresh with its trump.
                board->ResetTotalSpielPoints();
            } else {
                const auto trumpf = Decode<msg::TrumpfSet>(message);
                if (!trumpf) return;
                if (IsCoiffeur(board->gameType)) {
                    board->ResetCoiffeurColorFactors(TeamOf(MyPlayerNumber()), trumpf->trumpfFactor);
                    board->SetPlayedCoiffeurColor(TeamOf(trumpf->trumpfPlayer), trumpf->trumpfFactor - 1);
                }
            }
            Receipt();
            return;
        }
        case MessageType::PartieStichPoints: board->ShowCounter(); return;
        case MessageType::ClearStich:
            if (!spiel || spiel->stiche.empty()) return;
            clientState = State::ClearCarpet;
            Post(Pending::Receipt, State::ClearCarpet);
            return;
        case MessageType::StichPoints: {
            const auto points = Decode<msg::StichPoints>(message);
            if (!points || !spiel) return;
            board->AddStiche(points->winnerPlayer, 1);
            board->AddStichPoints(points->winnerPlayer, points->points, 1);
            return;
        }
        case MessageType::TargetPoints:
            if (const auto target = Decode<msg::TargetPoints>(message)) board->SetTarget(board->settings.TargetOf(target->number));
            return;
        case MessageType::ColorFactors:
            if (const auto factors = Decode<msg::ColorFactors>(message)) {
                if (board->colorFactors.size() < factors->colorFactors.size())
                    board->colorFactors.resize(factors->colorFactors.size(), 0);
                for (std::size_t k = 0; k < factors->colorFactors.size(); ++k)
                    board->colorFactors[k] = factors->colorFactors[k];
            }
            return;
        case MessageType::ShowWeis: {
            const auto shown = Decode<msg::ShowWeis>(message);
            if (!shown) return;
            clientState = State::ShowingWeis;
            board->AddWeisPoints(shown->weis.playerNo, shown->weis.value);
            Post(Pending::WeisLanded, State::ShowingWeis);
            return;
        }
        case MessageType::RemoveWeis:
            clientState = State::RemovingWeis;
            Post(Pending::WeisLanded, State::RemovingWeis);
            return;
        case MessageType::SpielResult:
            if (IsDifferenzler(board->gameType)) {
                const auto result = Decode<msg::SpielResultDifferenzler>(message);
                if (!result) return;
                for (int k = 0; k < 4; ++k) board->SetSpielDifferenzPoints(k, result->spielDifferenzPoints[k]);
                board->ShowCounter();
            } else {
                const auto result = Decode<msg::SpielResult>(message);
                if (!result) return;
                for (int team = 1; team <= 2; ++team) {
                    board->SetTeamSpielStichPoints(team, result->teamStichPoints[team - 1]);
                    board->SetTeamSpielWeisPoints(team, result->teamWeisPoints[team - 1]);
                    board->SetTeamSpielStiche(team, result->teamStiche[team - 1]);
                }
            }
            return;
        case MessageType::NewSpiel:
            ResetTable();
            board->ResetSpielPoints();
            Receipt();
            return;
        case MessageType::PartieResult:
            board->ShowCounter();
            if (IsCoiffeur(board->gameType)) {
                if (const auto result = Decode<msg::PartieResultCoiffeur>(message)) lastWinner = result->winnerTeam;
            } else if (IsDifferenzler(board->gameType)) {
                lastWinner = board->GetWinnerTeam();
            } else if (const auto result = Decode<msg::PartieResult>(message)) {
                for (int k = 0; k < 4; ++k) {
                    board->SetPartieStichPoints(k, result->partieStichPoints[k]);
                    board->SetPartieWeisPoints(k, result->partieWeisPoints[k]);
                    board->SetPartieStiche(k, result->partieStiche[k]);
                }
                lastWinner = result->winnerTeam;
            }
            return;
        case MessageType::AskTrumpf: {
            const auto ask = Decode<msg::AskTrumpf>(message);
            if (!ask || !spiel) return;
            clientState = State::WaitingForTrumpf;
            if (ask->seat == MyPlayerNumber() && IsCoiffeur(board->gameType))
                board->ResetCoiffeurColorFactors(TeamOf(MyPlayerNumber()), 0);
            return;
        }
        case MessageType::NewStich:
            if (!spiel || spiel->stiche.full()) return;
            spiel->InitNewStich();
            return;
        case MessageType::WaitForTouch:
            // The table's client answers every touch; a person's seat may touch first.
            WaitForTouch();
            return;
        case MessageType::NewPartie:
            ResetTable();
            board->ResetScore();
            clientState = State::NewPartie;
            return;
        case MessageType::AskAnsage: clientState = State::WaitingForTrumpf; return;
        case MessageType::Ansagen: Receipt(); return;
        case MessageType::PlayerNames:
            if (const auto names = Decode<msg::PlayerNames>(message))
                for (int k = 0; k < 4; ++k) board->SetPlayerName(names->names[k], k);
            return;
        default: return;
    }
}

// ---- Computer decisions ----------------------------------------------------------------------

Spiel* GameTable::GetCurrentSpiel() { return board->CurrentSpiel(); }
int GameTable::GetGameType() const { return board->gameType; }
int GameTable::ChooseCardIndex(int playerNumber) { return ComputerCardIndex(playerNumber); }

int GameTable::ComputerCardIndex(int seat) {
    DecisionTimer timer(decisionTimes);
    PlayerController& player = *seats[seat & 3];
    if (player.cardStack.empty() || !board->CurrentSpiel() || !board->CurrentSpiel()->CurrentStich()) return -1;
    if (parts.cardIndex) return parts.cardIndex(seat);
    const int index = settings.strong[seat & 3]            ? StrongCardIndex(seat)
                      : IsDifferenzler(board->gameType) ? aiDifferenzler.ChooseCardIndex(aiView, seat)
                                                        : ai.ChooseCardIndex(aiView, seat);
    // The hand's mask names the card at a position without reading its card object.
    if (index >= 0 && index < static_cast<int>(player.cardStack.size()) &&
        player.IsCardPlayable(static_cast<CardId>(mask::Nth(player.handMask, index))))
        return index;
    Debug::LogError("GameTable: no usable computer card for seat " + std::to_string(seat));
    for (int k = 0; k < static_cast<int>(player.cardStack.size()); ++k)
        if (player.IsCardPlayable(player.cardStack[k]->id)) return k;
    return 0;
}

std::optional<SeatKnowledge> GameTable::KnowledgeOf(int seat) {
    const Spiel* spiel = board->CurrentSpiel();
    if (!spiel || !spiel->CurrentStich() || seats[seat & 3]->cardStack.empty()) return std::nullopt;
    SeatKnowledge k = SeatKnowledge::FromSpiel(*spiel, board->gameType, seat, seat);
    for (int s = 0; s < 4; ++s) k.ansage[s] = aiView.SpielAnsagePoints(s);
    k.colorFactors.assign(aiView.ColorFactors().begin(), aiView.ColorFactors().end());
    k.weisSetting = aiView.WeisSetting();
    return k;
}

int GameTable::StrongCardIndex(int seat) {
    const auto k = KnowledgeOf(seat);
    if (!k) return -1;
    std::string error;
    const auto card = StrongPlayer::ChooseCard(*k, StrongOptions{}, &error);
    if (!card) Debug::LogError("GameTable: the strong level found no card: " + error);
    return card ? seats[seat & 3]->IndexOf(*card) : -1;
}

std::string GameTable::ComputerTrumpf(int seat, std::span<const int> colorFactors) {
    if (parts.decisions) return parts.decisions->ComputerTrumpf(seat, colorFactors);
    DecisionTimer timer(decisionTimes);
    ScoreBoardAITable view(*board, colorFactors);
    const bool strong = settings.strong[seat & 3];
    const Spiel* spiel = board->CurrentSpiel();
    if (strong && IsCoiffeur(board->gameType) && StrongOptions{}.searchCoiffeurTrumpf) {
        const bool passedBefore = spiel && spiel->coiffeurHasGeschoben[seat & 3];
        return StrongPlayer::ChooseCoiffeurTrumpf(seats[seat & 3]->handMask, seat,
                                                  std::vector<int>(colorFactors.begin(), colorFactors.end()),
                                                  view.WeisSetting(), !passedBefore, StrongOptions{});
    }
    if (strong && IsSchieber(board->gameType) && StrongOptions{}.searchTrumpf)
        return StrongPlayer::ChooseTrumpf(seats[seat & 3]->handMask, seat, NextSeat(board->geberPlayer),
                                          std::vector<int>(colorFactors.begin(), colorFactors.end()),
                                          view.WeisSetting(), spiel && spiel->schiebePlayer < 0, StrongOptions{});
    return AITrumpf::SetTrumpfColor(*seats[seat & 3], view);
}

int GameTable::ComputerAnsage(int seat) {
    if (parts.decisions) return parts.decisions->ComputerAnsage(seat);
    DecisionTimer timer(decisionTimes);
    const Spiel* spiel = board->CurrentSpiel();
    if (!spiel) return OfflineGameTable::ComputerAnsage(seat);
    if (settings.strong[seat & 3] && StrongOptions{}.ansageIterations > 0)
        return StrongPlayer::ChooseAnsage(seats[seat & 3]->handMask, seat, NextSeat(board->geberPlayer),
                                          spiel->originalTrumpfColor.Text(), StrongOptions{});
    return AIDifferenzler::GetAnsagePoints(seats[seat & 3]->handMask, seat, *spiel, "-");
}

}  // namespace varnok
