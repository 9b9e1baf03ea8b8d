// The undo button of an offline game: takes back the trick just completed and replays the round.
#include "table/HintButtonController.h"

#include <vector>

#include "platform/Debug.h"
#include "platform/Localisation.h"
#include "platform/Preferences.h"
#include "players/AI.h"
#include "rules/Spiel.h"
#include "scoring/ScoreBoardModel.h"
#include "table/CardController.h"
#include "table/ScoreBoardController.h"
#include "table/TablePlayerController.h"
#include "table/TableScene.h"

namespace varnok {

namespace {

// How often playing this card counted towards the round's Stoecke (the queen or king of trump
// in a Stoecke meld).
int StoeckeCount(const Spiel& spiel, CardId id) {
    if (!spiel.weise || !spiel.trumpfColor.IsColor()) return 0;
    const int trump = spiel.trumpfColor.color;
    if (id != MakeCard(trump, RANK_QUEEN) && id != MakeCard(trump, RANK_KING)) return 0;
    int count = 0;
    for (const Weis& weis : *spiel.weise) {
        if (weis.quantity != 2) continue;
        for (const Card* card : weis.cards) count += card->id == id;
    }
    return count;
}

}  // namespace

HintButtonController::HintButtonController(TableScene& tableScene, TableWidget* widget)
    : table(tableScene), view(widget) {}

void HintButtonController::SetView(TableWidget* newView) {
    view = newView;
    if (!view) return;
    if (shown) view->Show();
    else view->Hide();
}

void HintButtonController::Show() {
    GameController& client = table.Client();
    if (!client.GetPreferences().Get(Keys::UNDO_LAST_TICK) || table.Board().gameMode != GAME_MODE_OFFLINE) return;
    shown = true;
    refusalShown = false;
    if (view) view->Show();
    // A trick has just ended (or its melds have been shown): what the players know now is
    // what an undo of the next trick returns to.
    if (replaying) return;
    if (const Spiel* spiel = table.Board().CurrentSpiel()) Record(static_cast<int>(spiel->stiche.size()));
}

HintButtonController::PlayersMemory HintButtonController::Remember() const {
    PlayersMemory memory;
    GameController& client = table.Client();
    if (const Spiel* spiel = table.Board().CurrentSpiel()) memory.pulled = spiel->playerHasAngezogen;
    for (int seat = 0; seat < 4; ++seat) memory.lastAction[seat] = client.Seat(seat).lastAction;
    memory.trumpfCount = table.ComputerPlayers().trumpfCount;
    return memory;
}

void HintButtonController::Record(int stiche) {
    memoryAt.erase(memoryAt.lower_bound(stiche), memoryAt.end());
    memoryAt[stiche] = Remember();
}

void HintButtonController::RecordRoundStart() {
    const Spiel* spiel = table.Board().CurrentSpiel();
    if (replaying || !spiel || spiel->stiche.size() != 1 || !spiel->stiche[0].cards.empty()) return;
    if (!table.Client().GetPreferences().Get(Keys::UNDO_LAST_TICK) || table.Board().gameMode != GAME_MODE_OFFLINE) return;
    Record(0);
}

void HintButtonController::Hide() {
    shown = false;
    if (view) view->Hide();
}

bool HintButtonController::CardsAtRest() const {
    GameController& client = table.Client();
    for (Card* card : client.Desk().cardDesk) {
        const CardController* c = CardController::FromCard(card);
        if (c && (c->isMoving || c->isPlaying || c->sendOnCardPlay)) return false;
    }
    for (int seat = 0; seat < 4; ++seat)
        if (const auto* s = dynamic_cast<const TablePlayerController*>(&client.Seat(seat)); s && s->IsDealing())
            return false;
    return true;
}

std::optional<std::string> HintButtonController::WhyNot() const {
    GameController& client = table.Client();
    OfflineGameController* authority = table.Authority();
    if (replaying) return "a trick is being taken back already";
    if (!shown) return "the button is not offered";
    if (!authority || table.Board().gameMode != GAME_MODE_OFFLINE) return "only a game against the computer can be taken back";
    if (client.isDialogActive) return "a dialog is open";
    const Spiel* spiel = table.Board().CurrentSpiel();
    if (LeadAwaited()) {
        // The trick has been cleared and the own seat leads the next one: nothing is played yet.
        if (spiel->stiche.size() > 9) return "the last trick of a round is not taken back";
        if (!CardsAtRest()) return "a card is still moving";
        return std::nullopt;
    }
    if (client.CurrentState() != State::WaitingForTouch) return std::string("the table is not waiting after a trick (") + StateName(client.CurrentState()) + ")";
    const State step = authority->ServerState();
    if (step != State::EndOfStich && step != State::EndOfStichWithWeis && step != State::RemovingWeis)
        return std::string("no trick has just ended (") + StateName(step) + ")";
    if (!spiel || spiel->stiche.empty() || !spiel->stiche.back().IsComplete()) return "no trick has been completed in this round";
    if (spiel->stiche.size() > 8) return "the last trick of a round is not taken back";
    if (!CardsAtRest()) return "a card is still moving";
    return std::nullopt;
}

void HintButtonController::SubtractFromPartie(const Stich& stich) {
    ScoreBoardModel& board = table.Board();
    const int winner = stich.GetWinnerPlayer();
    if (IsDifferenzler(board.gameType)) return;  // a round counts for the game only when it ends
    board.partieStiche[winner] -= 1;
    if (IsCoiffeur(board.gameType)) {
        board.SubPartieStichPoints(winner, stich.points, 1);
        return;
    }
    const Spiel* spiel = board.CurrentSpiel();
    board.partieStichPoints[winner] -= stich.points * (spiel ? spiel->trumpfFactor : 0);
}

bool HintButtonController::LeadAwaited() const {
    GameController& client = table.Client();
    OfflineGameController* authority = table.Authority();
    const Spiel* spiel = table.Board().CurrentSpiel();
    return authority && spiel && client.CurrentState() == State::PlayingHumanCard &&
           authority->ServerState() == State::WaitingForCard && spiel->stiche.size() >= 2 &&
           spiel->stiche.back().cards.empty() && spiel->stiche[spiel->stiche.size() - 2].IsComplete();
}

bool HintButtonController::OnClick() {
    if (auto why = WhyNot()) {
        Debug::Log("HintButton: the trick is not taken back: " + *why);
        GameController& client = table.Client();
        if (shown && !refusalShown && client.GetLinks().stateLine)
            client.GetLinks().stateLine->ShowText(client.Texts().Get("undoNotPossible"));
        refusalShown = true;
        return false;
    }
    GameController& client = table.Client();
    Spiel& spiel = *table.Board().CurrentSpiel();
    replaying = true;
    // 1. Nothing may touch the table meanwhile.
    Hide();
    if (SecondsTimer* timer = client.GetLinks().autoContinueTimer) timer->Pause();
    const bool leadAwaited = LeadAwaited();
    client.currentState = State::UndoCard;
    if (leadAwaited) {
        // The own lead is no longer asked for: the trick before comes back as it lay.
        if (SecondsTimer* hint = client.GetLinks().hintTimer) hint->Pause();
        spiel.stiche.pop_back();
    }
    // 2., 3. The trick leaves the round and the game totals.
    lastStich = spiel.stiche.back();
    SubtractFromPartie(lastStich);
    spiel.stiche.pop_back();
    // 4. Its cards go back to their hands. A Stoecke card counts again when it is played again.
    for (Card* card : lastStich.cards) {
        spiel.stoeckCounter = std::max(0, spiel.stoeckCounter - StoeckeCount(spiel, card->id));
        const int seat = card->playerNumber & 3;
        if (auto* tableSeat = dynamic_cast<TablePlayerController*>(&client.Seat(seat))) {
            if (auto* tableCard = CardController::FromCard(card)) tableSeat->UndoCard(*tableCard);
        } else if (!client.Seat(seat).HasCard(card->id)) {
            client.Seat(seat).AddCardToStack(card);
        }
        card->isPlayed = false;
        card->points = 0;
        card->isBock = false;
    }
    // 5.
    ReplayGame();
    replaying = false;
    return true;
}

void HintButtonController::ReplayGame() {
    GameController& client = table.Client();
    ScoreBoardModel& board = table.Board();
    OfflineGameController& authority = *table.Authority();
    Spiel& spiel = *board.CurrentSpiel();
    const GameController::Links& links = client.GetLinks();
    // 1.
    if (links.hands)
        for (int seat = 0; seat < 4; ++seat)
            if (client.GetRelativePlayer(seat) != 0) links.hands->PlaceCardstack(client.Seat(seat), client.GetRelativePlayer(seat));
    // 2. The knowledge starts afresh. Who passed the trump choice stays; the points made, the
    // Slalom direction and which cards count as played follow the replay, and a card keeps
    // the Bock mark it had when it was first played (the hands hold more cards now).
    std::vector<Stich> copied(spiel.stiche.begin(), spiel.stiche.end());
    std::vector<bool> bock;
    for (const Stich& stich : copied)
        for (Card* card : stich.cards) {
            bock.push_back(card->isBock);
            card->isPlayed = false;
        }
    const auto geschoben = spiel.coiffeurHasGeschoben;
    spiel.ResetAIData();
    spiel.coiffeurHasGeschoben = geschoben;
    spiel.spielPoints = 0;
    spiel.trumpfColor = spiel.originalTrumpfColor.WithoutRow();
    // 3.
    board.spielStichPoints = {};
    board.spielStiche = {};
    board.stichStichPoints = {};
    board.totalSpielPoints = {};
    if (IsCoiffeur(board.gameType)) board.ResetSpielPoints();
    // 4.
    std::size_t next = 0;
    for (std::size_t i = 0; i < copied.size(); ++i) {
        const Stich& old = copied[i];
        SubtractFromPartie(old);
        spiel.InitNewStich();
        for (Card* card : old.cards) {
            if (CardController* tableCard = CardController::FromCard(card)) tableCard->Play();
            else spiel.CurrentStich()->AddCard(card);
            card->isBock = bock[next++];
            card->isPlayed = true;
        }
        Stich& replayed = *spiel.CurrentStich();
        if (i + 1 < copied.size()) {
            if (links.scoreBoardView) links.scoreBoardView->RemoveStichCards(client.GetRelativePlayer(old.GetWinnerPlayer()));
            // A cleared trick lies where it lay before; no arrival is owed for it.
            for (Card* card : replayed.cards)
                if (CardController* tableCard = CardController::FromCard(card)) tableCard->Land();
        }
        authority.EndOfStich(replayed, spiel);
    }
    // 5.
    board.ShowCounter();
    client.ShowTrumpfCounter();
    // 6.
    for (Card* card : client.Seat(0).cardStack) {
        card->points = 0;
        card->isPlayed = false;
        card->isBock = false;
    }
    // The players' own memory comes back as it was when the earlier trick ended (a player
    // crosses off his partner's pulled colour once he has answered it, which the replay of the
    // tricks cannot know).
    if (const auto at = memoryAt.find(static_cast<int>(copied.size())); at != memoryAt.end()) {
        spiel.playerHasAngezogen = at->second.pulled;
        for (int seat = 0; seat < 4; ++seat) client.Seat(seat).lastAction = at->second.lastAction[seat];
        table.ComputerPlayers().trumpfCount = at->second.trumpfCount;
    }
    // 7.
    if (links.carpet) links.carpet->HideStichPointsCounter();
    if (!copied.empty()) {
        client.currentState = State::WaitingForTouch;
        return;
    }
    // The first trick was taken back: the seat that led it leads again.
    authority.RestartStich(lastStich.vorhandPlayer);
    client.SendClientReceipt();
}

}  // namespace varnok
