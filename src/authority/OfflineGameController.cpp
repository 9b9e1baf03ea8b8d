// The game authority's state machine, dealing, trump choice, announcements and statistics.
#include "authority/OfflineGameController.h"

#include <algorithm>

#include "authority/MessageCodecs.h"
#include "authority/OfflineGameTable.h"
#include "platform/DataDir.h"
#include "platform/Debug.h"
#include "platform/Preferences.h"
#include "rules/CardDesk.h"
#include "rules/PlayerController.h"
#include "rules/Spiel.h"
#include "scoring/CoiffeurScoreBoardModel.h"
#include "scoring/ScoreBoardModel.h"

namespace varnok {
namespace {

constexpr int SPIEL_POINTS = 157;  // every card point of a round, the last trick included
constexpr int COIFFEUR_ROUNDS = 16;
constexpr int COIFFEUR_PASS = 10;
constexpr int FIRST_PASS_POSITION = 8;

int FloorDiv(int value, int divisor) {
    const int quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

bool IsRowDigit(char c) { return c == '7' || c == '8'; }

// The meld waiting to be shown or taken away next, if any.
const Weis* PendingWeis(const Spiel& spiel) {
    if (!spiel.weise || spiel.weisCounter < 1 ||
        spiel.weisCounter > static_cast<int>(spiel.weise->size()))
        return nullptr;
    return &(*spiel.weise)[spiel.weisCounter - 1];
}

msg::WeisText WeisTextOf(const Weis& weis) {
    msg::WeisText text;
    text.playerNo = weis.playerNo;
    text.value = weis.value;
    text.quantity = weis.quantity;
    text.type = weis.type;
    for (const Card* card : weis.cards) text.cards.push_back(card->id);
    if (auto best = ParseCardName(weis.bestCard)) text.bestCard = *best;
    else if (!text.cards.empty()) text.bestCard = text.cards.front();
    return text;
}

}  // namespace

OfflineGameController::OfflineGameController(OfflineGameTable& gameTable, MessageSink& messageSink)
    : table(gameTable), sink(messageSink), requests(MessageDirection::ToAuthority, CLASS_NAME) {
    RegisterRequests();
    Start();
}

OfflineGameController::OfflineGameController(OfflineGameTable& gameTable, MessageSink& messageSink,
                                             Preferences& preferences)
    : OfflineGameController(gameTable, messageSink) {
    AddOutcomeListener([&preferences](const GameOutcome& outcome) { WriteOfflineStatistics(outcome, preferences); });
}

void OfflineGameController::Start() { serverState = State::ReadyToStart; }
void OfflineGameController::StartFollowingGame() { serverState = State::NewPartie; }

bool OfflineGameController::ResumeAfterSpiel() {
    if (!CanScore()) return false;
    serverState = State::EndOfSpiel;
    Send(msg::WaitForTouch{0});
    return true;
}

ScoreBoardModel& OfflineGameController::Board() const { return table.ScoreBoard(); }
PlayerController& OfflineGameController::Seat(int seat) const { return table.Player(seat); }
Spiel* OfflineGameController::CurrentSpiel() const { return Board().CurrentSpiel(); }

bool OfflineGameController::IsComputer(int seat) const {
    return Seat(seat).playerType == PlayerController::offlineAI;
}

bool OfflineGameController::IsNetworkHuman(int seat) const {
    const int type = Seat(seat).playerType;
    return type == PlayerController::multiClient || type == PlayerController::multiHost;
}

std::span<const int> OfflineGameController::ChoiceFactors() const {
    if (IsCoiffeur(Board().gameType)) return coiffeurChoiceFactors;
    return Board().colorFactors;
}

void OfflineGameController::OfferCoiffeurRows(int team, int factor) {
    coiffeurChoiceFactors = Board().CoiffeurColorFactors(team, factor);
}

int OfflineGameController::MatchTeam(const Spiel& spiel) {
    int team1 = 0;
    int team2 = 0;
    for (const Stich& stich : spiel.stiche) (TeamOf(stich.GetWinnerPlayer()) == 1 ? team1 : team2) += 1;
    if (team1 == 9) return 1;
    if (team2 == 9) return 2;
    return 0;
}

int OfflineGameController::FactorAt(int position) const {
    const std::span<const int> factors = ChoiceFactors();
    return position >= 0 && position < static_cast<int>(factors.size()) ? factors[position] : 0;
}

void OfflineGameController::Send(const GameMessage& message) {
    sink.ProcessServerRequest(message.messageType, message.message);
}

void OfflineGameController::ProcessServerRequest(int messageType, const std::string& message) {
    sink.ProcessServerRequest(messageType, message);
}

bool OfflineGameController::Refuse(std::string reason) {
    lastError = std::move(reason);
    Debug::LogError(lastError);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Requests

void OfflineGameController::HandleGameRequest(int messageId, const std::string& message) {
    Debug::LogFormat("HandleGameRequest, Message: {},{}", messageId, message);
    lastError.clear();
    const MessageDispatcher::Result result = requests.Dispatch(messageId, message);
    if (result.outcome == MessageDispatcher::Outcome::Refused) lastError = result.error;
}

void OfflineGameController::HandleRequest(const msg::Receipt&) {
    Debug::LogFormat("HandleGameRequest, Message: {},", MessageNumber(MessageType::Receipt));
    lastError.clear();
    HandleClientReceipt();
}

void OfflineGameController::HandleRequest(const msg::Touch&) {
    Debug::LogFormat("HandleGameRequest, Message: {},", MessageNumber(MessageType::Touch));
    lastError.clear();
    HandleClientTouch();
}

void OfflineGameController::RegisterRequests() {
    requests.On<msg::PlayOn>([this](const msg::PlayOn&) { HandlePlayOn(); });
    requests.On<msg::Chat>([](const msg::Chat& chat) {
        Debug::LogFormat("HandleChatMessage, Message: {}", chat.text);
    });
    requests.On<msg::Start>([this](const msg::Start&) { HandleGameStart(); });
    requests.On<msg::ClientCard>([this](const msg::ClientCard& card) { HandleClientCard(card); });
    requests.On<msg::ClientTrumpf>(
        [this](const msg::ClientTrumpf& trumpf) { HandleClientTrumpf(trumpf, table.MyPlayerNumber()); });
    requests.On<msg::Touch>([this](const msg::Touch&) { HandleClientTouch(); });
    requests.On<msg::Receipt>([this](const msg::Receipt&) { HandleClientReceipt(); });
    requests.On<msg::Heartbeat>([](const msg::Heartbeat& heartbeat) {
        Debug::LogFormat("HandleClientHB, Message: {}", heartbeat.text);
    });
    requests.On<msg::ClientAnsage>(
        [this](const msg::ClientAnsage& ansage) { HandleClientAnsage(ansage); });
}

void OfflineGameController::HandlePlayOn() {
    // Only a game that has just been won can be played on; the round then ends as usual.
    if (serverState != State::EndOfPartie) {
        Refuse(std::string("HandlePlayOn: no game has ended in state ") + StateName(serverState));
        return;
    }
    Board().continueGame = true;
    serverState = State::EndOfStich;
    Send(msg::CloseEndDialog{});
}

void OfflineGameController::HandleGameStart() {
    if (serverState != State::ReadyToStart) {
        Debug::LogFormat("HandleGameStart: ignored in state {}", StateName(serverState));
        return;
    }
    if (!CanScore()) return;
    InitSpiel();
}

bool OfflineGameController::CanScore() {
    // Coiffeur rows and Differenzler rounds always count; a Schieber game needs one trump mode
    // with a factor, or no round would ever score and the game would never end.
    const ScoreBoardModel& board = Board();
    if (!IsSchieber(board.gameType)) return true;
    for (int factor : board.colorFactors)
        if (factor >= 1) return true;
    return Refuse("no trump mode can score: every factor of game type " + std::to_string(board.gameType) +
                  " is 0 (\"trumpfFactor1\" to \"trumpfFactor7\"); the game does not start");
}

std::optional<std::string> OfflineGameController::CheckClientCard(CardId card, int seat) {
    const ScoreBoardModel& board = Board();
    if (serverState != State::WaitingForCard)
        return std::string("no card is awaited in state ") + StateName(serverState);
    if (seat != board.nextPlayer)
        return "seat " + std::to_string(seat) + " is not to play; seat " +
               std::to_string(board.nextPlayer) + " is";
    if (IsComputer(seat)) return "seat " + std::to_string(seat) + " is a computer seat";
    Spiel* spiel = CurrentSpiel();
    Stich* stich = spiel ? spiel->CurrentStich() : nullptr;
    if (!stich) return std::string("no trick is open");

    PlayerController& player = Seat(seat);
    if (!player.HasCard(card)) return "seat " + std::to_string(seat) + " does not hold " + CardName(card);
    if (stich->IsComplete()) return std::string("the trick is full");
    if (!player.IsCardPlayable(*spiel, *stich, card, board.gameType))
        return CardName(card) + " may not be played by seat " + std::to_string(seat) + " now";
    return std::nullopt;
}

bool OfflineGameController::HandleClientCard(const msg::ClientCard& request, const std::function<void()>& accepted) {
    Debug::LogFormat("HandleClientCard, Message: {}", request.Compose());
    lastError.clear();
    if (auto why = CheckClientCard(request.card, request.seat))
        return Refuse("HandleClientCard: " + *why);
    if (accepted) accepted();
    serverState = State::Running;
    ScoreBoardModel& board = Board();
    board.nextPlayer = NextSeat(board.nextPlayer);
    Send(msg::CardPlayed{request.card, request.seat});
    return true;
}

bool OfflineGameController::HandleClientTrumpf(const msg::ClientTrumpf& request, int player) {
    Debug::LogFormat("HandleClientTrumpf, Message: {}", request.Compose());
    lastError.clear();
    if (serverState != State::WaitingForTrumpf)
        return Refuse(std::string("HandleClientTrumpf: no trump choice is awaited in state ") +
                      StateName(serverState));
    if (player != trumpfAskedPlayer)
        return Refuse("HandleClientTrumpf: seat " + std::to_string(player) +
                      " was not asked to choose");
    Spiel* spiel = CurrentSpiel();
    if (!spiel) return Refuse("HandleClientTrumpf: no round is being played");

    ScoreBoardModel& board = Board();
    const bool coiffeur = IsCoiffeur(board.gameType);
    const int position = request.position;
    const int row = request.coiffeurRow;
    enum class Choice { CoiffeurPass, Mode, SchieberPass } choice;
    if (coiffeur) {
        if (position == COIFFEUR_PASS) {
            // Asked again after its pass, a seat must choose while its team has a row open; a
            // second pass would send the question round a table of people for ever.
            const auto& open = board.coiffeurTeamFactors[TeamOf(player) == 1 ? 0 : 1];
            const bool anyOpen = std::any_of(open.begin(), open.begin() + 8, [](int f) { return f >= 1; });
            if (spiel->coiffeurHasGeschoben[player] && anyOpen)
                return Refuse("HandleClientTrumpf: seat " + std::to_string(player) +
                              " has passed already and must choose");
            choice = Choice::CoiffeurPass;
        }
        else if (position <= 5) choice = Choice::Mode;
        else return Refuse("HandleClientTrumpf: position " + std::to_string(position) +
                           " names no Coiffeur mode");
        if (choice == Choice::Mode) {
            // The team's open rows; the client may have filled the factor list for a row.
            const auto& open = board.coiffeurTeamFactors[TeamOf(player) == 1 ? 0 : 1];
            if (row != msg::ClientTrumpf::NO_ROW && open[row - 1] < 1)
                return Refuse("HandleClientTrumpf: row " + std::to_string(row) +
                              " has been played already");
            if (row == msg::ClientTrumpf::NO_ROW && open[position] < 1)
                return Refuse("HandleClientTrumpf: the row of " +
                              board.GetCardColors()[position] + " has been played already");
        }
    } else {
        if (row != msg::ClientTrumpf::NO_ROW)
            return Refuse("HandleClientTrumpf: a row digit outside Coiffeur");
        if (position >= FIRST_PASS_POSITION) {
            if (spiel->schiebePlayer != -1)
                return Refuse("HandleClientTrumpf: the choice has been passed already");
            choice = Choice::SchieberPass;
        } else {
            if (FactorAt(position) < 1)
                return Refuse("HandleClientTrumpf: " + board.GetCardColors()[position] +
                              " may not be chosen in this game");
            choice = Choice::Mode;
        }
    }

    serverState = State::Running;
    trumpfAskedPlayer = -1;
    switch (choice) {
        case Choice::CoiffeurPass:
            spiel->coiffeurHasGeschoben[player] = true;
            board.nextPlayer = NextSeat(player);
            InitTrumpf(board.nextPlayer);
            break;
        case Choice::Mode:
            if (row != msg::ClientTrumpf::NO_ROW) {
                spiel->coiffeurTrumpfColor = row;
                OfferCoiffeurRows(TeamOf(player), row);
            }
            SetTrumpf(board.GetCardColors()[position], player);
            SetTrumpfData();
            break;
        case Choice::SchieberPass: {
            spiel->schiebePlayer = player;
            const int partner = PartnerOf(player);
            if (IsComputer(partner)) InitTrumpf(partner);
            else AskHumanTrumpf(partner);
            break;
        }
    }
    return true;
}

bool OfflineGameController::HandleClientAnsage(const msg::ClientAnsage& request) {
    Debug::LogFormat("HandleClientAnsage, Message: {}", request.Compose());
    lastError.clear();
    if (serverState != State::WaitingForAnsage)
        return Refuse(std::string("HandleClientAnsage: no announcement is awaited in state ") +
                      StateName(serverState));
    if (request.seat != ansageAskedPlayer)
        return Refuse("HandleClientAnsage: seat " + std::to_string(request.seat) +
                      " was not asked to announce");
    if (request.ansagePoints < 0 || request.ansagePoints > SPIEL_POINTS)
        return Refuse("HandleClientAnsage: " + std::to_string(request.ansagePoints) +
                      " points cannot be made in a round");
    Board().SetSpielAnsagePoints(request.seat, request.ansagePoints);
    ansageAskedPlayer = -1;
    CheckNextStep();
    return true;
}

void OfflineGameController::HandleClientReceipt() {
    Debug::Log("HandleClientReceipt");
    if (Board().gameMode == GAME_MODE_CLIENT) return;
    CheckNextStep();
}

void OfflineGameController::HandleClientTouch() {
    Debug::Log("HandleClientTouch");
    if (serverState != State::EndOfSpiel) {
        CheckNextStep();
        return;
    }
    if (Board().continueGame) {
        table.HideSpielDialog();
        serverState = State::NewPartie;
        Board().ResetOutcome();
        Send(msg::NewPartie{});
    } else {
        serverState = State::NewSpiel;
        Send(msg::NewSpiel{});
    }
}

void OfflineGameController::TakeOverSeat(int seat) {
    Spiel* spiel = CurrentSpiel();
    switch (serverState) {
        case State::WaitingForCard:
            if (seat != Board().nextPlayer) return;
            // The computer's card, then on as after any card.
            serverState = State::Running;
            CheckNextStep();
            return;
        case State::WaitingForTrumpf:
            if (seat != trumpfAskedPlayer || !spiel) return;
            serverState = State::Running;
            if (!IsCoiffeur(Board().gameType) && spiel->schiebePlayer >= 0) {
                // The partner of a seat that passed: it must choose, and now the computer does.
                SetTrumpf(ComputerTrumpf(seat, false), seat);
                SetTrumpfData();
                return;
            }
            // The first chooser (or, in Coiffeur, the seat asked now) is asked again.
            trumpfAskedPlayer = -1;
            InitTrumpf(seat);
            return;
        case State::EndOfStich: CheckNextStep(); return;
        case State::WaitingForAnsage:
            if (seat != ansageAskedPlayer) return;
            // The seat was passed over when it was asked; its announcement is the computer's.
            Board().spielAnsagePoints[seat] = table.ComputerAnsage(seat);
            SetAnsagePoints();
            return;
        default: return;
    }
}

// ---------------------------------------------------------------------------------------------
// The step

void OfflineGameController::CheckNextStep() {
    Debug::LogFormat("CheckNextStep, State: {}", StateName(serverState));
    // A human's decision is pending: only its request moves the game on, unless the seat has
    // been handed to the computer meanwhile.
    const int awaited = serverState == State::WaitingForCard     ? Board().nextPlayer
                        : serverState == State::WaitingForTrumpf ? trumpfAskedPlayer
                        : serverState == State::WaitingForAnsage ? ansageAskedPlayer
                                                                 : -1;
    if (awaited >= 0 && awaited <= 3 && !IsComputer(awaited)) {
        Debug::Log("CheckNextStep: waiting for the player's choice");
        return;
    }
    if (serverState == State::NewPartie) {
        // The player has started the next game: its first dealer follows from the last winner
        // (a game begun without one keeps the board's dealer).
        serverState = State::ReadyToStart;
        if (partieWinner) Board().SetGeberPlayer(*partieWinner == 1 ? 1 : 0);
        partieWinner.reset();
        if (CanScore()) InitSpiel();
        return;
    }
    if (serverState == State::WaitingForAnsage) {
        SetAnsagePoints();
        return;
    }
    ScoreBoardModel& board = Board();
    Spiel* spiel = CurrentSpiel();
    if (!spiel) {
        Debug::Log("CheckNextStep: no round yet");
        return;
    }
    if (spiel->trumpfPlayer < 0) {
        if (!table.ComputerTrumpfReady(board.nextPlayer)) return;
        InitTrumpf(board.nextPlayer);
        return;
    }
    if (serverState == State::NewSpiel) {
        const int rounds = static_cast<int>(board.spiele.size());
        if (IsCoiffeur(board.gameType) && rounds >= COIFFEUR_ROUNDS)
            SetEndOfGame(board.GetCoiffeurWinnerTeam());
        else if (board.target.kind == GameTarget::Kind::Games && rounds >= board.target.value)
            SetEndOfGame(0);
        else
            InitSpiel();
        return;
    }
    Stich* stich = spiel->CurrentStich();
    if (!stich) {
        Debug::LogError("CheckNextStep: no trick is open");
        return;
    }
    if (stich->IsComplete()) {
        switch (serverState) {
            case State::Running: EndOfStich(*stich, *spiel); break;
            case State::ShowingWeis: {
                const Weis* weis = PendingWeis(*spiel);
                if (!weis) {
                    Debug::LogError("CheckNextStep: no meld is being shown");
                    break;
                }
                const GameMessage remove =
                    msg::MakeMessage(msg::RemoveWeis{WeisTextOf(*weis), stich->GetWinnerPlayer()});
                // The meld leaves the table: the one before it is the next to show.
                spiel->weisCounter -= 1;
                serverState = State::RemovingWeis;
                Send(remove);
                break;
            }
            case State::RemovingWeis:
            case State::EndOfStichWithWeis: ShowOrEndWithWeis(*stich, *spiel); break;
            case State::EndOfStich: ClearStich(*stich); break;
            case State::EndOfSpiel: EndOfSpiel(); break;
            case State::EndOfPartie:
                serverState = State::NewPartie;
                board.ResetOutcome();
                Send(msg::CloseEndDialog{});
                Send(msg::NewPartie{});
                break;
            default: break;
        }
        return;
    }
    const int seat = board.nextPlayer;
    if (IsComputer(seat)) {
        if (!table.ComputerCardReady(seat)) return;
        PlayComputerCard(seat);
    } else {
        serverState = State::WaitingForCard;
        Send(msg::AskCard{seat});
    }
}

void OfflineGameController::PlayComputerCard(int seat) {
    PlayerController& player = Seat(seat);
    // By id: the decision needs none of the card objects.
    std::optional<CardId> card = player.ChooseCard();
    if (!card || !player.HasCard(*card)) {
        // Keep the game going with the first card the rules allow.
        Debug::LogError("PlayComputerCard: no card chosen for seat " + std::to_string(seat));
        card.reset();
        Spiel* spiel = CurrentSpiel();
        const CardMask playable =
            player.GetPlayableMask(*spiel, *spiel->CurrentStich(), Board().gameType) & player.handMask;
        if (playable) card = mask::Lowest(playable);
    }
    if (!card) {
        Debug::LogError("PlayComputerCard: seat " + std::to_string(seat) + " has no card");
        return;
    }
    ScoreBoardModel& board = Board();
    board.nextPlayer = NextSeat(seat);
    Send(msg::CardPlayed{*card, seat});
}

// ---------------------------------------------------------------------------------------------
// Tricks, melds, round and game end

void OfflineGameController::InitStich() {
    Debug::LogFormat("{}, InitStich", OfflineGameController::CLASS_NAME);
    Send(msg::NewStich{Board().nextPlayer});
}

void OfflineGameController::RestartStich(int vorhandPlayer) {
    serverState = State::Running;
    Board().nextPlayer = vorhandPlayer & 3;
    InitStich();
}

void OfflineGameController::EndOfStich(Stich& currentStich, Spiel& currentSpiel) {
    ScoreBoardModel& board = Board();
    const int points = currentStich.points;
    const int winner = currentStich.GetWinnerPlayer();
    int reported = points;
    if (currentSpiel.stiche.size() > 8) {
        currentStich.AddPoints(5);
        reported = points + 5;
        // The round record tells the match; the client counts the tricks on the board.
        if (!IsDifferenzler(board.gameType) && MatchTeam(currentSpiel) > 0) reported += 100;
    }
    board.nextPlayer = winner;
    currentSpiel.AssertRecord();

    const bool weisPlayed = board.weisSetting == 0;
    const Weis* weis = PendingWeis(currentSpiel);
    int touchSeat = 0;
    if (weisPlayed && ((weis && weis->cards.size() > 2) || currentSpiel.stoeckCounter == 2)) {
        serverState = State::EndOfStichWithWeis;
    } else {
        serverState = State::EndOfStich;
        if (IsNetworkHuman(winner)) touchSeat = winner;
        else if (IsNetworkHuman(PartnerOf(winner))) touchSeat = PartnerOf(winner);
    }
    Send(msg::StichPoints{winner, reported});
    Send(msg::WaitForTouch{touchSeat});
}

bool OfflineGameController::GameIsWon(int& winnerTeam) {
    ScoreBoardModel& board = Board();
    if (board.continueGame) return false;
    winnerTeam = board.GetWinnerTeam();
    return winnerTeam > 0;
}

void OfflineGameController::ShowOrEndWithWeis(Stich& /*stich*/, Spiel& spiel) {
    int winnerTeam = 0;
    const Weis* weis = PendingWeis(spiel);
    if (weis && weis->cards.size() > 2) {
        if (GameIsWon(winnerTeam)) {
            SetEndOfGame(winnerTeam);
            return;
        }
        serverState = State::ShowingWeis;
        Send(msg::ShowWeis{WeisTextOf(*weis)});
        return;
    }
    if (spiel.stoeckCounter != 2 || spiel.weisCounter < 1 || !spiel.weise || spiel.weise->empty()) {
        serverState = State::EndOfStich;
        CheckNextStep();
        return;
    }
    if (GameIsWon(winnerTeam)) {
        SetEndOfGame(winnerTeam);
        return;
    }
    spiel.stoeckCounter = 0;
    serverState = State::ShowingWeis;
    Send(msg::ShowWeis{WeisTextOf(spiel.weise->front())});
}

void OfflineGameController::ClearStich(Stich& stich) {
    ScoreBoardModel& board = Board();
    if (!IsDifferenzler(board.gameType)) {
        int winnerTeam = 0;
        if (GameIsWon(winnerTeam)) {
            SetEndOfGame(winnerTeam);
            return;
        }
        Send(msg::PartieStichPoints{
            {board.GetTeamPartieStichPoints(1), board.GetTeamPartieStichPoints(2)}});
    }
    // The clients clear the trick; the next step is the next trick, or the round's end once the
    // cleared trick is the ninth.
    const Spiel* spiel = CurrentSpiel();
    const bool lastStich = spiel && spiel->stiche.size() > 8;
    serverState = lastStich ? State::EndOfSpiel : State::Running;
    Send(msg::ClearStich{stich.GetWinnerPlayer()});
    if (!lastStich) InitStich();
}

void OfflineGameController::EndOfSpiel() {
    ScoreBoardModel& board = Board();
    const int vorhand = (board.geberPlayer + 2) % 4;
    if (IsDifferenzler(board.gameType)) {
        Send(msg::SpielResultDifferenzler{board.spielDifferenzPoints, vorhand});
    } else {
        msg::SpielResult result;
        for (int team = 1; team <= 2; ++team) {
            result.teamStichPoints[team - 1] = board.GetTeamSpielStichPoints(team);
            result.teamWeisPoints[team - 1] = board.GetTeamSpielWeisPoints(team);
            result.teamStiche[team - 1] = board.GetTeamSpielStiche(team);
        }
        result.nextVorhandPlayer = vorhand;
        Send(result);
    }
    Send(msg::WaitForTouch{0});
}

void OfflineGameController::SetEndOfGame(int winnerTeam) {
    Debug::LogFormat("{}, SetEndOfGame", OfflineGameController::CLASS_NAME);
    ScoreBoardModel& board = Board();
    endWinnerTeam = winnerTeam;
    // The next game's dealer follows from this game's winner (a seat in Differenzler).
    partieWinner = IsDifferenzler(board.gameType) ? board.GetWinnerTeam() : winnerTeam;
    GameMessage result;
    if (IsDifferenzler(board.gameType)) {
        result = msg::MakeMessage(msg::PartieResultDifferenzler{board.partieDifferenzPoints});
    } else if (IsCoiffeur(board.gameType)) {
        result = msg::MakeMessage(msg::PartieResultCoiffeur{winnerTeam});
    } else {
        result = msg::MakeMessage(msg::PartieResult{board.partieStichPoints, board.partieWeisPoints,
                                                    board.partieStiche, winnerTeam});
        ++(winnerTeam == 1 ? winsTeam0 : winsTeam1);
    }
    const GameOutcome outcome = Outcome(GameOutcome::End::Finished);
    for (const auto& listener : outcomeListeners) listener(outcome);
    serverState = State::EndOfPartie;
    Debug::Log("SetEndOfGame: report the analytics event complete_game");
    table.ReportAnalyticsEvent("complete_game", "game_mode", board.gameMode);
    table.ReportAnalyticsEvent("complete_game", "game_type", board.gameType);
    Send(result);
    Send(msg::WaitForTouch{0});
}

void OfflineGameController::AnnounceAbandoned(int seat) {
    GameOutcome outcome = Outcome(GameOutcome::End::Abandoned);
    outcome.leftSeat = seat;
    for (const auto& listener : outcomeListeners) listener(outcome);
}

GameOutcome OfflineGameController::Outcome(GameOutcome::End end) const {
    ScoreBoardModel& board = Board();
    GameOutcome outcome;
    outcome.end = end;
    outcome.gameType = board.gameType;
    outcome.gameMode = board.gameMode;
    outcome.rounds = static_cast<int>(board.spiele.size());
    for (int seat = 0; seat < 4; ++seat) {
        GameOutcome::Seat& s = outcome.seats[seat];
        s.name = board.playerNames[seat];
        s.id = table.SeatHolderId(seat);
        s.computer = IsComputer(seat);
    }
    if (IsDifferenzler(board.gameType)) {
        outcome.variant = "Differenzler";
        outcome.bySeat = true;
        outcome.winner = board.GetWinnerTeam();
        outcome.points.assign(board.partieDifferenzPoints.begin(), board.partieDifferenzPoints.end());
        outcome.targetRounds = board.target.value;
        outcome.bestScore = board.partieDifferenzPoints[0];
    } else if (IsCoiffeur(board.gameType)) {
        outcome.variant = "Coiffeur";
        outcome.winner = end == GameOutcome::End::Finished ? endWinnerTeam : 0;
        if (const auto* coiffeur = dynamic_cast<const CoiffeurScoreBoardModel*>(&board))
            outcome.points = {coiffeur->GetCoffeurTeamPartieTotalPoints(1),
                              coiffeur->GetCoffeurTeamPartieTotalPoints(2)};
        outcome.bestScore = FloorDiv(board.partieStichPoints[0] + board.partieStichPoints[2], 10);
    } else {
        outcome.variant = "Schieber";
        outcome.winner = end == GameOutcome::End::Finished ? endWinnerTeam : 0;
        outcome.points = {board.GetTeamPartieTotalPoints(1), board.GetTeamPartieTotalPoints(2)};
    }
    return outcome;
}

// ---------------------------------------------------------------------------------------------
// Round start: deal, trump, announcements

void OfflineGameController::InitSpiel() {
    Debug::LogFormat("{}, InitSpiel", OfflineGameController::CLASS_NAME);
    ScoreBoardModel& board = Board();
    board.geberPlayer = NextSeat(((board.geberPlayer % 4) + 4) % 4);
    board.nextPlayer = NextSeat(board.geberPlayer);
    serverState = State::Running;
    ansageCounter = 0;
    ansageAskedPlayer = -1;
    trumpfAskedPlayer = -1;
    GiveCards();
    for (int seat = 0; seat < 4; ++seat) {
        msg::DealtHand hand;
        const auto& stack = Seat(seat).cardStack;
        for (std::size_t i = 0; i < hand.cards.size() && i < stack.size(); ++i)
            hand.cards[i] = stack[i]->id;
        hand.seat = seat;
        hand.firstPlayer = board.nextPlayer;
        Send(hand);
    }
    if (IsDifferenzler(board.gameType)) {
        InitStich();
        serverState = State::WaitingForAnsage;
        // The trump is the colour of the deck's last card. The clients set it on the round they
        // create from the deal, which may reach them after this call returns.
        const Card* last = table.Desk().cardDesk.back();
        Send(msg::TrumpfSetDifferenzler{std::string(1, last->Color()), 0});
    }
}

void OfflineGameController::GiveCards() {
    Debug::Log("GiveCards");
    CardDesk& desk = table.Desk();
    if (desk.currentPosition != 0) {
        // A deal needs all 36 cards; never deal past the end of the deck.
        Debug::LogError("GiveCards: the deck was not reset before the deal");
        desk.Reset();
    }
    for (int seat = 0; seat < 4; ++seat) Seat(seat).ClearStack();
    for (int pass = 0; pass < 3; ++pass)
        for (int seat = 0; seat < 4; ++seat)
            for (int k = 0; k < 3; ++k) Seat(seat).AddCardToStack(desk.GetNextCard());
}

void OfflineGameController::SetTrumpf(std::string_view code, int player) {
    ScoreBoardModel& board = Board();
    CurrentSpiel()->SetTrumpf(table.Players(), code, player, board.weisSetting, board.gameType,
                              ChoiceFactors());
    trumpfAskedPlayer = -1;
}

void OfflineGameController::AskHumanTrumpf(int seat) {
    ScoreBoardModel& board = Board();
    serverState = State::WaitingForTrumpf;
    trumpfAskedPlayer = seat;
    Send(
        msg::AskTrumpf{CurrentSpiel()->schiebePlayer, seat, NextSeat(board.geberPlayer)});
}

std::string OfflineGameController::ComputerTrumpf(int seat, bool mayPass) {
    ScoreBoardModel& board = Board();
    const std::string code = table.ComputerTrumpf(seat, ChoiceFactors());
    const bool coiffeur = IsCoiffeur(board.gameType);
    const auto& modes = board.GetCardColors();
    const auto isOpen = [&](std::string_view mode) {
        if (!IsTrumpfCode(mode)) return false;
        if (mode.size() == 2 && IsRowDigit(mode[0]))
            return coiffeur && FactorAt(mode[0] - '0' - 1) >= 1;
        const int last = coiffeur ? 5 : 7;  // Coiffeur rows 7 and 8 take positions 6 and 7
        for (int position = 0; position <= last; ++position)
            if (modes[position] == mode) return FactorAt(position) >= 1;
        return false;
    };
    if (code == AI_PASS ? mayPass : isOpen(code)) return code;
    Debug::LogError("ComputerTrumpf: seat " + std::to_string(seat) + " answered \"" + code + "\"");
    std::string simple = SimpleComputerTrumpf(board, ChoiceFactors(), Seat(seat));
    return simple == AI_PASS ? modes[0] : simple;
}

void OfflineGameController::InitTrumpf(int player) {
    Debug::LogFormat("{}, InitTrumpf", OfflineGameController::CLASS_NAME);
    ScoreBoardModel& board = Board();
    Spiel* spiel = CurrentSpiel();
    if (!spiel) {
        Debug::LogError("InitTrumpf: no round is being played");
        return;
    }
    const bool coiffeur = IsCoiffeur(board.gameType);
    if (!IsComputer(player)) {
        if (coiffeur) {
            OfferCoiffeurRows(TeamOf(player), 0);
            board.nextPlayer = player;
        }
        AskHumanTrumpf(player);
        return;
    }
    if (!coiffeur) {
        const std::string code = ComputerTrumpf(player, spiel->schiebePlayer == -1);
        if (code != AI_PASS) {
            SetTrumpf(code, player);
            SetTrumpfData();
            return;
        }
        spiel->schiebePlayer = player;
        const int partner = PartnerOf(player);
        if (!IsComputer(partner)) {
            AskHumanTrumpf(partner);
            return;
        }
        SetTrumpf(ComputerTrumpf(partner, false), partner);
        SetTrumpfData();
        return;
    }
    // Coiffeur: the choice goes round the table until a seat chooses or a person's seat is
    // reached, which is asked itself (its answer goes on round the table). Every seat may pass
    // once; at a table of computers only, the second time round must choose.
    int seat = player;
    for (int asked = 0;; ++asked) {
        OfferCoiffeurRows(TeamOf(seat), 0);
        board.nextPlayer = seat;
        const std::string code = ComputerTrumpf(seat, asked < 8);
        if (code != AI_PASS) {
            SetTrumpf(code, seat);
            SetTrumpfData();
            return;
        }
        seat = NextSeat(seat);
        if (!IsComputer(seat)) break;
    }
    OfferCoiffeurRows(TeamOf(seat), 0);
    board.nextPlayer = seat;
    AskHumanTrumpf(seat);
}

void OfflineGameController::SetTrumpfData() {
    Debug::LogFormat("{}, SetTrumpfData", OfflineGameController::CLASS_NAME);
    ScoreBoardModel& board = Board();
    Spiel& spiel = *CurrentSpiel();
    if (spiel.trumpfColor.IsSlalom()) board.nextPlayer = spiel.trumpfPlayer;
    if (IsCoiffeur(board.gameType))
        spiel.schiebePlayer =
            spiel.coiffeurHasGeschoben[spiel.trumpfPlayer] ? spiel.trumpfPlayer : -1;
    InitStich();
    msg::TrumpfSet trumpf;
    trumpf.trumpfColor = spiel.trumpfColor.Text();
    trumpf.trumpfPlayer = spiel.trumpfPlayer;
    trumpf.trumpfFactor = spiel.trumpfFactor;
    trumpf.schiebePlayer = spiel.schiebePlayer;
    trumpf.vorhandPlayer = board.nextPlayer;
    trumpf.announcingPlayer = NextSeat(board.geberPlayer);
    Send(trumpf);
}

void OfflineGameController::SetAnsagePoints() {
    ScoreBoardModel& board = Board();
    ansageAskedPlayer = -1;
    while (true) {
        if (ansageCounter >= 4) {
            serverState = State::Running;
            ansageCounter = 0;
            ansageAskedPlayer = -1;
            Send(msg::Ansagen{board.spielAnsagePoints, board.nextPlayer});
            return;
        }
        const int seat = (board.nextPlayer + ansageCounter) % 4;
        ++ansageCounter;
        if (!IsComputer(seat)) {
            ansageAskedPlayer = seat;
            Send(msg::AskAnsage{seat});
            return;
        }
        int points = table.ComputerAnsage(seat);
        if (points < 0 || points > SPIEL_POINTS) {
            Debug::LogError("SetAnsagePoints: seat " + std::to_string(seat) + " announced " +
                            std::to_string(points));
            points = points < 0 ? 0 : SPIEL_POINTS;
        }
        board.spielAnsagePoints[seat] = points;
    }
}

}  // namespace varnok
