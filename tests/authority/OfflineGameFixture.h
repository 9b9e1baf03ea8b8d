// A table for the authority's tests: score board, deck, four seats, and a small scripted client
// that applies each message to the shared model the way the local table client does.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "authority/MessageCheck.h"
#include "authority/MessageCodecs.h"
#include "authority/OfflineGameController.h"
#include "authority/OfflineGameTable.h"
#include "platform/Preferences.h"
#include "platform/Localisation.h"
#include "players/AI.h"
#include "players/AIDifferenzler.h"
#include "players/ScoreBoardAITable.h"
#include "rules/CardDesk.h"
#include "rules/GameContext.h"
#include "rules/PlayerController.h"
#include "scoring/CoiffeurScoreBoardModel.h"
#include "scoring/DifferenzlerScoreBoardModel.h"
#include "scoring/ScoreBoardModel.h"

namespace varnok::testing {

// Settings of one test table; stored in the preferences before the board reads them.
struct TableSettings {
    int gameType = 0;
    int targetType = 0;    // 0 points, 1 rounds
    int target = 1000;     // points, rounds, or Differenzler rounds
    bool weisen = false;   // melds played
    std::uint64_t seed = 1;
    bool realCardChoice = false;  // the computer players choose cards; else the first playable
    std::vector<int> colorFactors;  // replaces the game type's factor list when given
};

class OfflineGameHarness : public OfflineGameTable, public GameContext, public MessageSink {
public:
    explicit OfflineGameHarness(TableSettings settings = {})
        : config(settings),
          desk(0, SceneName(settings.gameType), {}, settings.seed) {
        if (IsSchieber(settings.gameType)) preferences.Set(Keys::GAME_TYPE, settings.gameType);
        preferences.Set(Keys::TARGET_TYPE, settings.targetType);
        preferences.Set(Keys::WEISEN, settings.weisen ? "0" : "1");
        // The authority keeps its game on the model alone: no scene at all.
        board = ScoreBoardModel::ForScene(SceneName(settings.gameType), preferences, Localisation::Current());
        board->gameType = settings.gameType;
        // Short games: targets below what a player may set.
        board->SetTarget(board->settings.TargetOf(settings.target));
        if (settings.gameType == 0) board->colorFactors = {1, 1, 1, 1, 0, 0, 0, 0};
        if (settings.gameType == 2) board->colorFactors = {1, 1, 1, 1, 1, 1, 0, 0};
        if (!settings.colorFactors.empty()) board->colorFactors = settings.colorFactors;
        for (int s = 0; s < 4; ++s)
            seats[s] = std::make_unique<PlayerController>(
                s, s == 0 ? PlayerController::offlineLocal : PlayerController::offlineAI, this);
        authority = std::make_unique<OfflineGameController>(*this, *this, preferences);
    }

    static const char* SceneName(int gameType) {
        return IsCoiffeur(gameType)       ? "CoiffeurScene"
               : IsDifferenzler(gameType) ? "DifferenzlerScene"
                                          : "SchieberScene";
    }

    // ---- OfflineGameTable
    ScoreBoardModel& ScoreBoard() override { return *board; }
    PlayerController& Player(int seat) override { return *seats[seat]; }
    CardDesk& Desk() override { return desk; }
    std::string ComputerTrumpf(int seat, std::span<const int> colorFactors) override {
        offeredFactors.emplace_back(colorFactors.begin(), colorFactors.end());
        boardFactorsAtChoice.push_back(board->colorFactors);
        if (computerTrumpf) {
            std::string code = computerTrumpf(seat);
            if (!code.empty()) return code;
        }
        return OfflineGameTable::ComputerTrumpf(seat, colorFactors);
    }
    int ComputerAnsage(int seat) override {
        return computerAnsage ? computerAnsage(seat) : OfflineGameTable::ComputerAnsage(seat);
    }
    void HideSpielDialog() override { ++spielDialogsHidden; }
    void ReportAnalyticsEvent(std::string_view event, std::string_view parameter, int) override {
        analytics.push_back(std::string(event) + ":" + std::string(parameter));
    }

    // ---- GameContext
    Spiel* GetCurrentSpiel() override { return board->CurrentSpiel(); }
    int GetGameType() const override { return board->gameType; }
    int ChooseCardIndex(int player) override {
        if (config.realCardChoice) {
            ScoreBoardAITable view(*board);
            return IsDifferenzler(board->gameType) ? aiDifferenzler.ChooseCardIndex(view, player)
                                                   : ai.ChooseCardIndex(view, player);
        }
        return FirstPlayableIndex(player);
    }

    int FirstPlayableIndex(int seat) {
        const CardMask playable = seats[seat]->GetPlayableMask();
        const auto& stack = seats[seat]->cardStack;
        for (std::size_t i = 0; i < stack.size(); ++i)
            if (playable & Bit(stack[i]->id)) return static_cast<int>(i);
        return -1;
    }

    // ---- The client
    void ProcessServerRequest(int messageType, const std::string& message) override {
        sent.push_back({messageType, message});
        const MessageCheck check = CheckMessage(MessageDirection::ToClients, {messageType, message});
        if (!check.IsValid())
            invalid.push_back(std::to_string(messageType) + " \"" + message + "\": " + check.error);
        Apply(messageType, message);
    }

    void Post(std::function<void()> action) { pending.push_back(std::move(action)); }
    void Request(int number, const std::string& payload = "") {
        authority->HandleGameRequest(number, payload);
    }
    void Receipt() { Request(55); }

    // The player touches the table to start.
    void StartGame() {
        clientState = State::WaitingForServer;
        Request(27);
    }

    // Runs the client's delayed actions (moves ending, touches) until nothing is left.
    int Pump(int limit = 2'000'000) {
        int steps = 0;
        while (!pending.empty() && steps < limit) {
            auto action = std::move(pending.front());
            pending.pop_front();
            action();
            ++steps;
        }
        return steps;
    }

    std::vector<int> Types(std::size_t from = 0) const {
        std::vector<int> types;
        for (std::size_t i = from; i < sent.size(); ++i) types.push_back(sent[i].messageType);
        return types;
    }
    int Count(int type) const {
        int n = 0;
        for (const auto& m : sent) n += m.messageType == type;
        return n;
    }
    std::vector<std::string> Payloads(int type) const {
        std::vector<std::string> result;
        for (const auto& m : sent)
            if (m.messageType == type) result.push_back(m.message);
        return result;
    }

    // Lays out the deck so that each seat is dealt exactly the given nine cards.
    void LayDeal(const std::array<std::vector<CardId>, 4>& hands) {
        std::vector<Card*> order(CARD_COUNT);
        for (int seat = 0; seat < 4; ++seat) {
            ASSERT_EQ(hands[seat].size(), 9u);
            for (int i = 0; i < 9; ++i)
                order[(i / 3) * 12 + seat * 3 + i % 3] = desk.GetCard(hands[seat][i]);
        }
        desk.cardDesk = order;
        desk.currentPosition = 0;
    }

    // Scripts and observations.
    TableSettings config;
    std::function<std::string(int seat)> computerTrumpf;  // "" leaves the choice to the players
    std::function<int(int seat)> computerAnsage;
    // The human's trump dialog: the sign positions it touches in turn (a row sign first).
    std::function<std::vector<int>(int seat)> humanTrumpf;
    std::function<int(int seat)> humanAnsage;
    std::function<CardId(int seat)> humanCard;
    bool playOnAfterTarget = false;
    int gamesToPlay = 1;  // new games the player starts after the end-of-game dialog

    int myPlayerNumber = 0;
    State clientState = State::ReadyToStart;
    int lastWinnerTeam = 0;
    int gamesEnded = 0;
    int spielDialogsHidden = 0;
    std::vector<GameMessage> sent;
    std::vector<std::string> invalid;
    std::vector<std::string> faults;  // broken invariants seen by the client
    std::vector<std::string> analytics;
    // At each computer trump choice: the modes offered, and the board's own list then.
    std::vector<std::vector<int>> offeredFactors;
    std::vector<std::vector<int>> boardFactorsAtChoice;
    std::deque<std::function<void()>> pending;
    const Card* ownCardSent = nullptr;  // the own card requested and not yet relayed

    Preferences preferences;
    std::unique_ptr<ScoreBoardModel> board;
    CardDesk desk;
    std::array<std::unique_ptr<PlayerController>, 4> seats;
    std::unique_ptr<OfflineGameController> authority;
    AI ai;
    AIDifferenzler aiDifferenzler;

private:
    Spiel::Players SeatList() { return Players(); }

    void Fault(std::string text) { faults.push_back(std::move(text)); }

    void WaitForTouch() {
        clientState = State::WaitingForTouch;
        Post([this] {
            if (clientState != State::WaitingForTouch) return;
            clientState = State::WaitingForServer;
            Request(54);
        });
    }

    std::vector<int> DefaultTrumpf() {
        if (IsCoiffeur(board->gameType)) {
            for (int p = 0; p < 6; ++p)
                if (board->colorFactors[p] >= 1) return {p};
            if (board->colorFactors[6] >= 1) return {6, 0};
            if (board->colorFactors[7] >= 1) return {7, 0};
            return {10};
        }
        for (int p = 0; p < 8; ++p)
            if (board->colorFactors[p] >= 1) return {p};
        return {0};
    }

    void ChooseTrumpf(int seat) {
        std::vector<int> signs = humanTrumpf ? humanTrumpf(seat) : DefaultTrumpf();
        Spiel* spiel = board->CurrentSpiel();
        for (int sign : signs) {
            if (IsCoiffeur(board->gameType) && (sign == 6 || sign == 7)) {
                board->ResetCoiffeurColorFactors(TeamOf(seat), sign + 1);
                spiel->coiffeurTrumpfColor = sign == 6 ? 7 : 8;
                continue;
            }
            clientState = State::WaitingForServer;
            const std::string row = spiel->coiffeurTrumpfColor ? std::to_string(spiel->coiffeurTrumpfColor) : "-";
            Request(53, std::to_string(sign) + "," + row);
            return;
        }
    }

    void PlayHumanCard(int seat) {
        PlayerController& player = *seats[seat];
        Card* card = nullptr;
        if (humanCard) card = desk.GetCard(humanCard(seat));
        else if (int i = FirstPlayableIndex(seat); i >= 0) card = player.cardStack[i];
        if (!card) {
            Fault("the human has no card to play");
            return;
        }
        // The card has flown to the table; the hand and the trick take it when it is relayed.
        clientState = State::HumanCardPlayed;
        card->isPlayed = true;
        ownCardSent = card;
        clientState = State::WaitingForServer;
        Request(52, card->name() + "," + std::to_string(seat));
    }

    void LayOnTrick(int seat, Card* card) {
        Stich& stich = board->CurrentSpiel()->stiche.back();
        card->playerNumber = seat;
        stich.AddCard(card);
        stich.ShowWinnerCard(stich.GetWinnerPlayer());
    }

    void Apply(int type, const std::string& payload) {
        Spiel* spiel = board->CurrentSpiel();
        switch (type) {
            case 0: {
                auto hand = msg::DealtHand::Read(payload);
                if (!hand) return;
                clientState = State::ShufflingCards;
                if (hand->seat == myPlayerNumber) {
                    board->AddSpiel(SeatList(), &desk);
                    Post([this] {
                        if (clientState != State::ShufflingCards) return;
                        clientState = State::WaitingForServer;
                        Receipt();
                    });
                }
                return;
            }
            case 1: {
                auto played = msg::CardPlayed::Read(payload);
                if (!played || !spiel) return;
                Card* card = desk.GetCard(played->card);
                // The own card sent has landed already, unless the computer plays for the own seat.
                const bool landed = played->seat == myPlayerNumber && card == ownCardSent;
                ownCardSent = nullptr;
                if (!seats[played->seat]->HasCard(played->card))
                    Fault("seat " + std::to_string(played->seat) + " plays " + card->name() +
                          " it does not hold");
                else if (!seats[played->seat]->IsCardPlayable(played->card))
                    Fault(card->name() + " is not playable for seat " + std::to_string(played->seat));
                seats[played->seat]->RemoveCardfromStack(card);
                LayOnTrick(played->seat, card);
                spiel->RemoveWeisCard(played->card);
                if (landed) {
                    Receipt();
                    return;
                }
                clientState = State::PlayingOnlineCard;
                Post([this, card] {
                    card->isPlayed = true;
                    if (clientState != State::PlayingOnlineCard) return;
                    clientState = State::WaitingForServer;
                    Receipt();
                });
                return;
            }
            case 4: {
                // Outside Differenzler the authority has set the trump on the shared round; the
                // client keeps the board's factor list and rows.
                if (IsDifferenzler(board->gameType)) {
                    auto trumpf = msg::TrumpfSetDifferenzler::Read(payload);
                    if (trumpf && spiel)
                        spiel->SetTrumpf(SeatList(), trumpf->trumpfColor, 0, board->weisSetting,
                                         board->gameType, board->colorFactors);
                } else if (IsCoiffeur(board->gameType)) {
                    auto trumpf = msg::TrumpfSet::Read(payload);
                    if (trumpf && spiel) {
                        board->ResetCoiffeurColorFactors(TeamOf(myPlayerNumber), trumpf->trumpfFactor);
                        board->SetPlayedCoiffeurColor(TeamOf(trumpf->trumpfPlayer),
                                                      trumpf->trumpfFactor - 1);
                    }
                }
                Receipt();
                return;
            }
            case 6: {
                clientState = State::ClearCarpet;
                Post([this] {
                    if (clientState != State::ClearCarpet) return;
                    clientState = State::WaitingForServer;
                    Receipt();
                });
                return;
            }
            case 5:
                if (!IsDifferenzler(board->gameType) && board->GetWinnerTeam() > 0 &&
                    !board->continueGame)
                    Fault("a trick is cleared although a team has won");
                return;
            case 8: {
                auto points = msg::StichPoints::Read(payload);
                if (!points) return;
                board->AddStiche(points->winnerPlayer, 1);
                board->AddStichPoints(points->winnerPlayer, points->points, 1);
                return;
            }
            case 13: {
                auto shown = msg::ShowWeis::Read(payload);
                if (!shown) return;
                if (board->GetWinnerTeam() > 0 && !board->continueGame)
                    Fault("a meld is shown although a team has won");
                if (shown->weis.type == Weis::TYPE_STOECKE)
                    for (CardId id : shown->weis.cards)
                        if (!desk.GetCard(id)->isPlayed) Fault("Stoecke shown too early");
                clientState = State::ShowingWeis;
                board->AddWeisPoints(shown->weis.playerNo, shown->weis.value);
                Post([this] {
                    if (clientState == State::ShowingWeis) WaitForTouch();
                });
                return;
            }
            case 14:
                clientState = State::RemovingWeis;
                Post([this] {
                    if (clientState != State::RemovingWeis) return;
                    WaitForTouch();
                });
                return;
            case 15: {
                if (IsDifferenzler(board->gameType)) {
                    auto result = msg::SpielResultDifferenzler::Read(payload);
                    if (result)
                        for (int k = 0; k < 4; ++k)
                            board->SetSpielDifferenzPoints(k, result->spielDifferenzPoints[k]);
                } else {
                    auto result = msg::SpielResult::Read(payload);
                    if (result)
                        for (int team = 1; team <= 2; ++team) {
                            board->SetTeamSpielStichPoints(team, result->teamStichPoints[team - 1]);
                            board->SetTeamSpielWeisPoints(team, result->teamWeisPoints[team - 1]);
                            board->SetTeamSpielStiche(team, result->teamStiche[team - 1]);
                        }
                }
                return;
            }
            case 16:
                desk.Reset();
                for (auto& seat : seats) seat->ClearStack();
                board->ResetSpielPoints();
                Receipt();
                return;
            case 18:
                ++gamesEnded;
                if (IsCoiffeur(board->gameType)) {
                    if (auto r = msg::PartieResultCoiffeur::Read(payload)) lastWinnerTeam = r->winnerTeam;
                } else if (IsDifferenzler(board->gameType)) {
                    lastWinnerTeam = board->GetWinnerTeam();
                } else if (auto r = msg::PartieResult::Read(payload)) {
                    for (int k = 0; k < 4; ++k) {
                        board->SetPartieStichPoints(k, r->partieStichPoints[k]);
                        board->SetPartieWeisPoints(k, r->partieWeisPoints[k]);
                        board->SetPartieStiche(k, r->partieStiche[k]);
                    }
                    lastWinnerTeam = r->winnerTeam;
                    if (playOnAfterTarget)
                        Post([this] { Request(17); });
                }
                return;
            case 19: {
                auto ask = msg::AskCard::Read(payload);
                if (!ask || ask->seat != myPlayerNumber) return;
                clientState = State::PlayingHumanCard;
                const int seat = ask->seat;
                Post([this, seat] {
                    if (clientState == State::PlayingHumanCard) PlayHumanCard(seat);
                });
                return;
            }
            case 20: {
                auto ask = msg::AskTrumpf::Read(payload);
                clientState = State::WaitingForTrumpf;
                if (!ask || ask->seat != myPlayerNumber || !spiel) return;
                if (IsCoiffeur(board->gameType))
                    board->ResetCoiffeurColorFactors(TeamOf(myPlayerNumber), 0);
                const int seat = ask->seat;
                Post([this, seat] {
                    if (clientState == State::WaitingForTrumpf) ChooseTrumpf(seat);
                });
                return;
            }
            case 21: {
                auto stich = msg::NewStich::Read(payload);
                if (!stich || !spiel) return;
                spiel->InitNewStich();
                return;
            }
            case 24: {
                auto touch = msg::WaitForTouch::Read(payload);
                if (touch && (board->gameMode == 0 || touch->seat == 0)) WaitForTouch();
                return;
            }
            case 25:
                desk.Reset();
                for (auto& seat : seats) seat->ClearStack();
                board->ResetScore();
                clientState = State::NewPartie;
                if (gamesToPlay > 1) {
                    --gamesToPlay;
                    Post([this] {
                        // The new-game dialog's confirm button.
                        clientState = State::WaitingForServer;
                        Receipt();
                    });
                }
                return;
            case 29: {
                auto ask = msg::AskAnsage::Read(payload);
                clientState = State::WaitingForTrumpf;
                if (!ask || ask->seat != myPlayerNumber) return;
                const int seat = ask->seat;
                Post([this, seat] {
                    if (clientState != State::WaitingForTrumpf) return;
                    const int points = humanAnsage ? humanAnsage(seat) : 40;
                    clientState = State::WaitingForServer;
                    Request(57, std::to_string(seat) + "," + std::to_string(points));
                });
                return;
            }
            case 30: {
                auto ansagen = msg::Ansagen::Read(payload);
                if (!ansagen) return;
                Receipt();
                return;
            }
            default: return;
        }
    }
};

}  // namespace varnok::testing
