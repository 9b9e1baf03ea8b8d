/*
 * Runs one room's card game on a GameTable and translates between the table and the room. Messages
 * from the table pass through a per-seat outlet into OnSeatMessage, which mirrors the hands and
 * the open question before handing them to the room's output. Requests come back through Request,
 * which checks them against that mirrored state before submitting them. After an accepted change
 * Run steps the table until it is idle or waits for a touch, and Advance, called repeatedly with
 * elapsed time, gets it past the touch. Start has to come before Request or Advance has any
 * effect.
 */
#include "server/GameTableRoomGame.h"

#include "authority/GameOutcome.h"
#include "authority/MessageCodecs.h"
#include "gametable/GameTable.h"
#include "rules/Spiel.h"
#include "scoring/CoiffeurScoreBoardModel.h"
#include "scoring/ScoreBoardModel.h"

namespace varnok::server {

namespace {
// A game type that is neither Coiffeur nor Differenzler falls through to the Schieber scene,
// unknown values included. The constructor derives the score board's kind from this name too.
std::string SceneOf(int gameType) {
    if (IsCoiffeur(gameType)) return "CoiffeurScene";
    if (IsDifferenzler(gameType)) return "DifferenzlerScene";
    return "SchieberScene";
}
}  // namespace

// What the table sends one seat, as the room passes it on.
class GameTableRoomGame::SeatOutlet : public MessageSink {
public:
    // Keeps a plain reference to the game, so an outlet must not be used once its game is gone.
    SeatOutlet(GameTableRoomGame& game, int seat) : game(game), seat(seat) {}
    void ProcessServerRequest(int messageType, const std::string& message) override {
        game.OnSeatMessage(seat, messageType, message);
    }

private:
    GameTableRoomGame& game;
    int seat;
};

// The step time is captured by value, so the factory depends on no configuration object. The
// output is held by reference and must outlive the game made here.
RoomGameFactory GameTableRoomGame::Factory(double stepSeconds) {
    return [stepSeconds](const RoomGameSettings& settings, RoomGameOutput& output) -> std::unique_ptr<RoomGame> {
        return std::make_unique<GameTableRoomGame>(settings, output, stepSeconds);
    };
}

GameTableRoomGame::GameTableRoomGame(const RoomGameSettings& s, RoomGameOutput& out, double step)
    : settings(s), output(out), stepSeconds(step) {
    GameTableSettings tableSettings;
    tableSettings.sceneName = SceneOf(settings.gameType);
    ScoreBoardSettings& board = tableSettings.board;
    board.kind = ScoreBoardSettings::KindOfScene(tableSettings.sceneName);
    board.gameType = settings.gameType;
    board.gameMode = GAME_MODE_ONLINE;
    board.weisSetting = settings.weisSetting;
    // Differenzler gets target type 0 whatever end type the room asked for.
    board.targetType = IsDifferenzler(settings.gameType) ? 0 : settings.endType;
    board.target = board.TargetOf(settings.endPoints);
    // Factors are taken over only as a complete set of eight; with any other count the board keeps
    // its own.
    if (!IsDifferenzler(settings.gameType) && settings.colorFactors.size() == 8) board.colorFactors = settings.colorFactors;
    tableSettings.seed = settings.seed;
    table = std::make_unique<GameTable>(tableSettings);
    for (int seat = 0; seat < 4; ++seat) {
        outlets[seat] = std::make_unique<SeatOutlet>(*this, seat);
        table->SetSeatSink(seat, outlets[seat].get());
    }
    table->AddOutcomeListener([this](const GameOutcome& outcome) { OnOutcome(outcome); });
}

// Members are destroyed in reverse order, so the outlets go before the table. Clearing the sinks
// first keeps the table from holding pointers to destroyed outlets.
GameTableRoomGame::~GameTableRoomGame() {
    for (int seat = 0; seat < 4; ++seat) table->SetSeatSink(seat, nullptr);
}

// Updates the mirrored state before forwarding, so a room that reacts to the message already finds
// the new hand and question. Only the number may change on the way; the message text is passed on
// untouched.
void GameTableRoomGame::OnSeatMessage(int seat, int messageType, const std::string& message) {
    const auto type = static_cast<MessageType>(messageType);
    int number = messageType;
    switch (type) {
        // The order of the cards is kept as dealt, because a client later names its card by
        // position in this list.
        case MessageType::DealtHand:
            // The table gives each seat only its own deal.
            if (auto hand = msg::DealtHand::Read(message)) hands[seat].assign(hand->cards.begin(), hand->cards.end());
            number = MessageNumber(MessageType::DealtHandOnline);
            break;
        case MessageType::CardPlayed:
            // Only the player's own outlet removes the card: a card from seat 2 changes hands[2]
            // when seat 2 is told of it. Erasing closes the gap, so after position 3 is played the
            // card from position 4 is at 3.
            if (auto played = msg::CardPlayed::Read(message); played && played->seat >= 0 && played->seat < 4 &&
                                                                 seat == played->seat)
                std::erase(hands[seat], played->card);
            number = MessageNumber(MessageType::CardPlayedOnline);
            break;
        default: break;
    }
    // The questions are the same at every seat; seat 0's copy keeps the books.
    if (seat == 0) {
        switch (type) {
            case MessageType::AskCard:
                if (auto a = msg::AskCard::Read(message)) awaited = a->seat;
                awaitedKind = messageType;
                break;
            case MessageType::AskAnsage:
                if (auto a = msg::AskAnsage::Read(message)) awaited = a->seat;
                awaitedKind = messageType;
                break;
            case MessageType::AskTrumpf:
                if (auto a = msg::AskTrumpf::Read(message)) awaited = a->seat;
                awaitedKind = messageType;
                break;
            // Any other message to seat 0 closes the open question, so an answer counts only until
            // the table moves on.
            default: awaited.reset(); break;
        }
    }
    output.SendToSeat(seat, number, message);
}

// An outcome with another end is ignored: finished stays false and the room gets no result line.
void GameTableRoomGame::OnOutcome(const GameOutcome& outcome) {
    if (outcome.end != GameOutcome::End::Finished) return;
    finished = true;
    nlohmann::ordered_json line;
    line["variant"] = outcome.variant;
    line["gameType"] = outcome.gameType;
    line["rounds"] = outcome.rounds;
    line[outcome.bySeat ? "winnerSeat" : "winnerTeam"] = outcome.winner;
    line[outcome.bySeat ? "seatDifferences" : "teamPoints"] = outcome.points;
    nlohmann::ordered_json seats = nlohmann::ordered_json::array();
    for (int k = 0; k < 4; ++k) {
        nlohmann::ordered_json s;
        s["seat"] = k;
        s["name"] = outcome.seats[k].name;
        s["computer"] = outcome.seats[k].computer;
        seats.push_back(s);
    }
    line["seats"] = seats;
    output.GameFinished(line);
}

std::optional<std::string> GameTableRoomGame::Start() {
    if (started) return "the game is running";
    started = true;
    table->Start();
    Run();
    return std::nullopt;
}

// Also serves a running game: a person can leave a seat to the computer, be renamed in it, or take
// it back.
void GameTableRoomGame::SetPerson(int seat, bool person, const std::string& name) {
    if (seat < 0 || seat > 3) return;
    names[seat] = name;
    if (!person) {
        if (table->IsPerson(seat)) table->TakeOverSeat(seat);
        // The computer may now owe the answer the table was waiting for, so the table has to be
        // stepped again.
        Run();
        return;
    }
    if (table->IsPerson(seat)) {
        table->Board().SetPlayerName(name, seat);
        return;
    }
    if (!started) {
        table->SeatPerson(seat, "seat" + std::to_string(seat), name);
        return;
    }
    // These messages go straight to the output, bypassing OnSeatMessage, so the mirrored hand and
    // the open question stay as they are.
    if (auto back = table->ReturnSeat(seat, "seat" + std::to_string(seat), name)) {
        // The redraw of a seat taken back goes to the person who takes it.
        for (const GameMessage& m : back->messages)
            if (m.messageType != MessageNumber(MessageType::YourSeat)) output.SendToSeat(seat, m.messageType, m.message);
    }
}

std::optional<int> GameTableRoomGame::AwaitedSeat() const {
    if (!awaited || !table->IsPerson(*awaited)) return std::nullopt;
    return awaited;
}

// Returns nothing when the request is accepted and the reason as text when it is refused.
std::optional<std::string> GameTableRoomGame::Request(int seat, int number, const std::string& payload) {
    if (!started) return "the game has not started";
    if (finished) return "the game is over";
    if (!table->IsPerson(seat)) return "seat " + std::to_string(seat) + " is the computer's";
    // Seat and kind must both match: a trump choice is refused while the same seat is being asked
    // for a card.
    const auto asked = [&](MessageType kind) {
        return awaited && *awaited == seat && awaitedKind == MessageNumber(kind);
    };
    std::optional<std::string> refusal;
    switch (static_cast<MessageType>(number)) {
        case MessageType::Receipt: return std::nullopt;  // the room keeps its own pace
        case MessageType::ClientCard: {
            auto request = msg::ClientCardOnline::Read(payload);
            if (!request) return request.Error();
            if (request->seat != seat)
                return "names seat " + std::to_string(request->seat) + " from seat " + std::to_string(seat);
            if (!asked(MessageType::AskCard)) return "it is not seat " + std::to_string(seat) + "'s turn";
            // With nine cards left, positions 0 to 8 are valid and 9 is refused.
            if (request->stackPosition < 0 || request->stackPosition >= static_cast<int>(hands[seat].size()))
                return "no card at position " + std::to_string(request->stackPosition);
            // The card stays in the mirrored hand here and leaves it when the table reports it
            // played, so a refused card does not shift the positions.
            const CardId card = hands[seat][request->stackPosition];
            if (!table->Submit(seat, number, msg::ClientCard{card, seat}.Compose())) refusal = table->LastError();
            break;
        }
        case MessageType::ClientTrumpf:
            if (!asked(MessageType::AskTrumpf)) return "seat " + std::to_string(seat) + " was not asked for the trump";
            if (!table->Submit(seat, number, payload)) refusal = table->LastError();
            break;
        case MessageType::ClientAnsage:
            if (!asked(MessageType::AskAnsage)) return "seat " + std::to_string(seat) + " was not asked to announce";
            if (!table->Submit(seat, number, payload)) refusal = table->LastError();
            break;
        default: return "not a game request";
    }
    // A refused request does not step the table.
    if (!refusal) Run();
    return refusal;
}

// Does nothing unless this seat, held by a person, is the one being asked, so a late call is
// harmless to the game's course.
void GameTableRoomGame::DecideFor(int seat) {
    if (!awaited || *awaited != seat || !table->IsPerson(seat)) return;
    // The computer decides this once; the seat stays the person's.
    table->TakeOverSeat(seat);
    table->RunUntilIdle(1);
    // The seat goes back before the next Run, so later questions find a person there. The returned
    // redraw is not sent, unlike in SetPerson.
    table->ReturnSeat(seat, "seat" + std::to_string(seat), names[seat]);
    Run();
}

void GameTableRoomGame::Run() {
    // Everything up to a touch at once; a touch (after a full trick, a meld, a round's end)
    // waits for Advance, so the table can be seen.
    while (table->ClientState() != State::WaitingForTouch && table->Step()) {
    }
    // The pause before the next touch starts from zero again; leftover time would cut it short.
    touchWait = 0;
}

// With a step of 0.8 seconds and calls of 0.25, the sum reaches 0.75 on the third call and 1.0 on
// the fourth, which performs the touch.
void GameTableRoomGame::Advance(double seconds) {
    if (!started || finished) return;
    if (table->ClientState() == State::WaitingForTouch) {
        touchWait += seconds;
        if (touchWait < stepSeconds) return;
        table->Step();
    }
    Run();
}

std::vector<std::pair<int, std::string>> GameTableRoomGame::RedrawFor(int seat) {
    std::vector<std::pair<int, std::string>> out;
    if (seat < 0 || seat > 3) return out;
    for (const GameMessage& m : table->Redraw(seat).messages) out.emplace_back(m.messageType, m.message);
    return out;
}

// Builds a single RestoreScore message whose layout depends on the game type. The totals cover the
// whole table, so every seat gets the same one.
std::vector<std::pair<int, std::string>> GameTableRoomGame::RestoreFor(int seat) {
    std::vector<std::pair<int, std::string>> out;
    const ScoreBoardModel& board = table->Board();
    if (IsDifferenzler(board.gameType)) {
        msg::RestoreScoreDifferenzler r;
        for (int k = 0; k < 4; ++k) {
            r.seats[k].partieDifferenzPoints = board.partieDifferenzPoints[k];
            r.seats[k].spielDifferenzPoints = board.spielDifferenzPoints[k];
            r.seats[k].spielAnsagePoints = board.spielAnsagePoints[k];
            r.seats[k].totalSpielPoints = board.totalSpielPoints[k];
        }
        const Spiel* spiel = board.CurrentSpiel();
        // Without a current Spiel the count of tricks is 0.
        r.stichCount = spiel ? static_cast<int>(spiel->stiche.size()) : 0;
        out.emplace_back(MessageNumber(MessageType::RestoreScore), r.Compose());
    } else if (IsCoiffeur(board.gameType)) {
        msg::RestoreScoreCoiffeur r;
        if (const auto* coiffeur = dynamic_cast<const CoiffeurScoreBoardModel*>(&board))
            for (int k = 0; k < 4; ++k)
                for (int row = 0; row < 8; ++row) r.rowPoints[k][row] = coiffeur->coiffeurSpielStichPoints[k][row];
        out.emplace_back(MessageNumber(MessageType::RestoreScore), r.Compose());
    } else {
        msg::RestoreScore r;
        r.partieStichPoints = board.partieStichPoints;
        r.partieWeisPoints = board.partieWeisPoints;
        r.partieStiche = board.partieStiche;
        r.spielStichPoints = board.spielStichPoints;
        r.spielWeisPoints = board.spielWeisPoints;
        out.emplace_back(MessageNumber(MessageType::RestoreScore), r.Compose());
    }
    (void)seat;
    return out;
}

}  // namespace varnok::server
