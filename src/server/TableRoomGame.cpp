#include "server/TableRoomGame.h"

#include "authority/MessageCodecs.h"
#include "authority/OfflineGameController.h"
#include "scene/FrameLoop.h"
#include "platform/Localisation.h"
#include "platform/PreferenceKeys.h"
#include "platform/Preferences.h"
#include "rules/PlayerController.h"
#include "rules/Spiel.h"
#include "rules/Stich.h"
#include "scoring/ScoreBoardModel.h"
#include "table/CardController.h"
#include "table/GameController.h"
#include "table/HeadlessParts.h"
#include "table/TableScene.h"
#include "table/TableSceneSimulation.h"

namespace varnok::server {

namespace {

const Localisation& Texts() {
    static const Localisation texts = [] {
        Localisation t;
        t.Load(2);
        return t;
    }();
    return texts;
}

std::string SceneOf(int gameType) {
    if (IsCoiffeur(gameType)) return "CoiffeurScene";
    if (IsDifferenzler(gameType)) return "DifferenzlerScene";
    return "SchieberScene";
}

// A computer seat decides after this long, so a table of computers is still watchable.
constexpr double COMPUTER_DELAY_SECONDS = 0.05;

}  // namespace

RoomGameFactory TableRoomGame::Factory(double stepSeconds) {
    return [stepSeconds](const RoomGameSettings& settings, RoomGameOutput& output) -> std::unique_ptr<RoomGame> {
        return std::make_unique<TableRoomGame>(settings, output, stepSeconds);
    };
}

TableRoomGame::TableRoomGame(const RoomGameSettings& s, RoomGameOutput& out, double step)
    : settings(s), output(out), stepSeconds(step), loop(std::make_unique<FrameLoop>()),
      preferences(std::make_unique<Preferences>()) {
    Preferences& p = *preferences;
    p.Set(Keys::GAME_MODE, GAME_MODE_HOST);
    const auto set = [&](const std::string& assignment) { (void)ApplyTableSetting(p, assignment); };
    if (IsSchieber(settings.gameType)) set("GameType=" + std::to_string(settings.gameType));
    set(std::string("Weisen=") + (settings.weisSetting ? "1" : "0"));
    if (IsDifferenzler(settings.gameType)) {
        set("TargetGames=" + std::to_string(settings.endPoints));
    } else if (settings.endType == 1) {
        set("Targettype=1");
        set("TargetRounds=" + std::to_string(settings.endPoints));
    } else {
        set("Targettype=0");
        set("TargetPoints=" + std::to_string(settings.endPoints));
    }
    if (settings.gameType == 4)
        for (int k = 1; k <= 7 && k <= static_cast<int>(settings.colorFactors.size()); ++k)
            set("trumpfFactor" + std::to_string(k) + "=" + std::to_string(settings.colorFactors[k - 1]));
    loop->SetFrameTime(0.05);
    loop->SetFixedStep(0.05);
    loop->GetDurations().speedFactor = 1000.0f;
    TableSceneOptions options;
    options.sceneName = SceneOf(settings.gameType);
    options.seed = settings.seed;
    table = std::make_unique<TableScene>(*loop, p, Texts(), options);
    table->Parts().record.enabled = false;
    table->SetAuthorityOutlet(this);
    table->SetClientTransport(this);
    for (int seat = 0; seat < 4; ++seat)
        table->Client().Seat(seat).playerType = seat == 0 ? PlayerController::multiHost : PlayerController::multiClient;
}

TableRoomGame::~TableRoomGame() {
    table.reset();
}

void TableRoomGame::ProcessServerRequest(int messageType, const std::string& message) {
    // The room hears a message before the table's own client applies it: the client may answer
    // at once, and the authority's next message must not overtake this one.
    Relay(messageType, message);
    table->ClientInput().ProcessServerRequest(messageType, message);
}

void TableRoomGame::Relay(int messageType, const std::string& message) {
    const auto type = static_cast<MessageType>(messageType);
    switch (type) {
        case MessageType::DealtHand: {
            auto hand = msg::DealtHand::Read(message);
            if (hand && hand->seat >= 0 && hand->seat < 4) {
                hands[hand->seat].assign(hand->cards.begin(), hand->cards.end());
                // A seat sees only its own cards.
                output.SendToSeat(hand->seat, MessageNumber(MessageType::DealtHandOnline), message);
            }
            awaited.reset();
            return;
        }
        case MessageType::CardPlayed: {
            auto played = msg::CardPlayed::Read(message);
            if (played && played->seat >= 0 && played->seat < 4) {
                auto& h = hands[played->seat];
                std::erase(h, played->card);
            }
            awaited.reset();
            output.SendToSeat(-1, MessageNumber(MessageType::CardPlayedOnline), message);
            return;
        }
        case MessageType::AskCard:
        case MessageType::AskAnsage: {
            int seat = -1;
            if (type == MessageType::AskCard) {
                if (auto a = msg::AskCard::Read(message)) seat = a->seat;
            } else if (auto a = msg::AskAnsage::Read(message)) {
                seat = a->seat;
            }
            awaited = seat >= 0 ? std::optional<int>(seat) : std::nullopt;
            awaitedKind = messageType;
            idle = 0;
            break;
        }
        case MessageType::AskTrumpf: {
            auto a = msg::AskTrumpf::Read(message);
            awaited = a ? std::optional<int>(a->seat) : std::nullopt;
            awaitedKind = messageType;
            idle = 0;
            break;
        }
        case MessageType::WaitForTouch: {
            // Nobody touches online: the server moves on once the table has been seen.
            auto w = msg::WaitForTouch::Read(message);
            touchSeat = w ? w->seat : 0;
            touchIn = stepSeconds;
            awaited.reset();
            break;
        }
        case MessageType::PartieResult:
            awaited.reset();
            if (!finished) {
                finished = true;
                nlohmann::ordered_json outcome;
                outcome["gameType"] = settings.gameType;
                outcome["rounds"] = rounds;
                outcome["result"] = message;
                const ScoreBoardModel& board = table->Board();
                nlohmann::ordered_json seats = nlohmann::ordered_json::array();
                for (int k = 0; k < 4; ++k) {
                    nlohmann::ordered_json seat;
                    seat["seat"] = k;
                    seat["name"] = board.playerNames[k];
                    seat["stichPoints"] = board.partieStichPoints[k];
                    seat["weisPoints"] = board.partieWeisPoints[k];
                    seat["difference"] = board.partieDifferenzPoints[k];
                    seats.push_back(seat);
                }
                outcome["seats"] = seats;
                output.GameFinished(outcome);
            }
            break;
        case MessageType::SpielResult: ++rounds; awaited.reset(); break;
        default: awaited.reset(); break;
    }
    output.SendToSeat(-1, messageType, message);
}

void TableRoomGame::HandleGameRequest(int messageId, const std::string& message) {
    OfflineGameController* authority = table->Authority();
    if (!authority || messageId != MessageNumber(MessageType::ClientCard)) return;
    if (auto card = msg::ClientCard::Read(message)) authority->HandleClientCard(*card);
}

std::optional<std::string> TableRoomGame::Start() {
    if (started) return "the game is running";
    GameController& client = table->Client();
    if (client.CurrentState() == State::Idle) client.currentState = State::ReadyToStart;
    started = true;
    client.ScreenTouched();
    return std::nullopt;
}

void TableRoomGame::SetPerson(int seat, bool isPerson, const std::string& name) {
    if (seat < 0 || seat >= 4) return;
    person[seat] = isPerson;
    ScoreBoardModel& board = table->Board();
    board.SetPlayerName(name, seat);
    if (!isPerson) idle = 0;
}

std::optional<int> TableRoomGame::AwaitedSeat() const {
    if (!awaited || !person[*awaited]) return std::nullopt;
    return awaited;
}

std::optional<CardId> TableRoomGame::CardAt(int seat, int position) const {
    if (position < 0 || position >= static_cast<int>(hands[seat].size())) return std::nullopt;
    return hands[seat][position];
}

std::optional<std::string> TableRoomGame::PlayCard(int seat, CardId card) {
    OfflineGameController* authority = table->Authority();
    if (!authority) return "no game";
    if (!awaited || *awaited != seat || awaitedKind != MessageNumber(MessageType::AskCard))
        return "it is not seat " + std::to_string(seat) + "'s turn";
    if (auto why = authority->CheckClientCard(card, seat)) return why;
    awaited.reset();
    if (seat == 0) {
        // Seat 0 is this table's own client: it plays the card as a person at the host would.
        if (!table->Client().PlayOwnCard(table->TableCard(card), true)) return "the card cannot be played now";
        return std::nullopt;
    }
    if (!authority->HandleClientCard(msg::ClientCard{card, seat})) return authority->LastError();
    return std::nullopt;
}

std::optional<std::string> TableRoomGame::Request(int seat, int number, const std::string& payload) {
    OfflineGameController* authority = table->Authority();
    if (!started || !authority) return "the game has not started";
    if (finished) return "the game is over";
    switch (static_cast<MessageType>(number)) {
        case MessageType::Receipt: return std::nullopt;  // the server paces itself
        case MessageType::ClientCard: {
            auto request = msg::ClientCardOnline::Read(payload);
            if (!request) return request.Error();
            if (request->seat != seat)
                return "names seat " + std::to_string(request->seat) + " from seat " + std::to_string(seat);
            auto card = CardAt(seat, request->stackPosition);
            if (!card) return "no card at position " + std::to_string(request->stackPosition);
            return PlayCard(seat, *card);
        }
        case MessageType::ClientTrumpf: {
            if (!awaited || *awaited != seat || awaitedKind != MessageNumber(MessageType::AskTrumpf))
                return "seat " + std::to_string(seat) + " was not asked for the trump";
            auto request = msg::ClientTrumpf::Read(payload);
            if (!request) return request.Error();
            awaited.reset();
            if (seat == 0) {
                table->Parts().trumpfDialog.Hide();
                table->Client().currentState = State::WaitingForServer;
            }
            if (!authority->HandleClientTrumpf(*request, seat)) {
                awaited = seat;
                return authority->LastError();
            }
            return std::nullopt;
        }
        case MessageType::ClientAnsage: {
            if (!awaited || *awaited != seat || awaitedKind != MessageNumber(MessageType::AskAnsage))
                return "seat " + std::to_string(seat) + " was not asked to announce";
            auto request = msg::ClientAnsage::Read(payload);
            if (!request) return request.Error();
            if (request->seat != seat)
                return "names seat " + std::to_string(request->seat) + " from seat " + std::to_string(seat);
            awaited.reset();
            if (seat == 0) {
                table->Parts().trumpfDialog.Hide();
                table->Client().currentState = State::WaitingForServer;
            }
            if (!authority->HandleClientAnsage(*request)) {
                awaited = seat;
                return authority->LastError();
            }
            return std::nullopt;
        }
        default: return "not a game request";
    }
}

void TableRoomGame::DecideFor(int seat) {
    if (!awaited || *awaited != seat || finished) return;
    GameController& client = table->Client();
    if (awaitedKind == MessageNumber(MessageType::AskCard)) {
        const int index = table->ComputerCardIndex(seat);
        PlayerController& player = client.Seat(seat);
        if (index < 0 || index >= static_cast<int>(player.cardStack.size())) return;
        PlayCard(seat, player.cardStack[index]->id);
        return;
    }
    if (seat == 0) {
        awaited.reset();
        table->Parts().trumpfDialog.Hide();
        if (IsDifferenzler(table->Board().gameType)) {
            client.OnAnsagePointsChoose(table->ComputerAnsage(0));
        } else {
            const std::string choice = client.ComputerTrumpfChoice();
            client.OnTrumpfChoose(choice.empty() ? "10" : choice);
        }
        return;
    }
    // The authority lets the computer decide what it waits for from a computer seat.
    awaited.reset();
    PlayerController& player = client.Seat(seat);
    player.playerType = PlayerController::offlineAI;
    table->Authority()->TakeOverSeat(seat);
    player.playerType = PlayerController::multiClient;
}

void TableRoomGame::Touch(int seat) {
    GameController& client = table->Client();
    if (seat == 0) {
        if (client.CurrentState() == State::WaitingForTouch) client.ScreenTouched();
        return;
    }
    if (OfflineGameController* authority = table->Authority()) authority->HandleClientTouch();
}

void TableRoomGame::Advance(double seconds) {
    if (!started) return;
    loop->Advance(seconds);
    // The table's own client waits for a touch of its own now and then (a meld shown): nobody
    // touches online, so the server does once the table has been seen.
    if (!touchSeat && table->Client().CurrentState() == State::WaitingForTouch) {
        touchSeat = 0;
        touchIn = stepSeconds;
    }
    if (touchSeat) {
        touchIn -= seconds;
        if (touchIn <= 0) {
            const int seat = *touchSeat;
            touchSeat.reset();
            Touch(seat);
        }
    }
    if (awaited && !person[*awaited]) {
        idle += seconds;
        if (idle >= COMPUTER_DELAY_SECONDS) DecideFor(*awaited);
    }
}

std::vector<std::pair<int, std::string>> TableRoomGame::RestoreFor(int seat) {
    std::vector<std::pair<int, std::string>> out;
    const ScoreBoardModel& board = table->Board();
    if (IsDifferenzler(board.gameType)) {
        msg::RestoreScoreDifferenzler r;
        for (int k = 0; k < 4; ++k) {
            r.seats[k].partieDifferenzPoints = board.partieDifferenzPoints[k];
            r.seats[k].spielDifferenzPoints = board.spielDifferenzPoints[k];
            r.seats[k].spielAnsagePoints = board.spielAnsagePoints[k];
            r.seats[k].totalSpielPoints = board.spielStichPoints[k];
        }
        const Spiel* spiel = board.CurrentSpiel();
        r.stichCount = spiel ? static_cast<int>(spiel->stiche.size()) : 0;
        out.emplace_back(MessageNumber(MessageType::RestoreScore), r.Compose());
    } else if (!IsCoiffeur(board.gameType)) {
        msg::RestoreScore r;
        for (int k = 0; k < 4; ++k) {
            r.partieStichPoints[k] = board.partieStichPoints[k];
            r.partieWeisPoints[k] = board.partieWeisPoints[k];
            r.partieStiche[k] = board.partieStiche[k];
            r.spielStichPoints[k] = board.spielStichPoints[k];
            r.spielWeisPoints[k] = board.spielWeisPoints[k];
        }
        out.emplace_back(MessageNumber(MessageType::RestoreScore), r.Compose());
    }
    (void)seat;
    return out;
}

}  // namespace varnok::server
