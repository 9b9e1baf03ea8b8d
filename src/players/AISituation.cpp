// A described round for the computer players, replayed as the table client records it.
#include "players/AISituation.h"
#include "rules/CardMasks.h"

#include "players/AI.h"
#include "players/AIDifferenzler.h"

namespace varnok {
namespace {

const char* SceneOf(int gameType) {
    if (IsCoiffeur(gameType)) return "CoiffeurScene";
    if (IsDifferenzler(gameType)) return "DifferenzlerScene";
    return "SchieberScene";
}

}  // namespace

AISituation::AISituation(int gameType, std::optional<std::uint64_t> seed)
    : table(gameType, seed, SceneOf(gameType)), board(nullptr, gameType) {
    table.chooser = [this](int player) {
        return IsDifferenzler(table.gameType) ? aiDifferenzler.ChooseCardIndex(board, player)
                                              : ai.ChooseCardIndex(board, player);
    };
}

void AISituation::NewRound(const std::array<CardMask, 4>& hands, int dealer) {
    table.desk.Reset();
    table.NewSpiel(four678Weis, bigWeis);
    for (int s = 0; s < 4; ++s)
        for (CardMask m = hands[s]; m; m &= m - 1)
            table.GiveCard(s, mask::Lowest(m));
    board.spiel = table.spiel.get();
    geber = dealer & 3;
    board.nextPlayer = NextSeat(geber);
    seatPoints.fill(0);
    board.totalSpielPoints.fill(0);
}

void AISituation::DealRandom(int dealer) {
    table.desk.Reset();
    table.NewSpiel(four678Weis, bigWeis);
    table.GiveCards();
    board.spiel = table.spiel.get();
    geber = dealer & 3;
    board.nextPlayer = NextSeat(geber);
    seatPoints.fill(0);
    board.totalSpielPoints.fill(0);
}

void AISituation::SetTrumpf(std::string_view code, int trumpfPlayer) {
    Spiel& round = spiel();
    round.SetTrumpf(table.Players(), code, trumpfPlayer, board.weisSetting, table.gameType, board.colorFactors);
    round.InitNewStich();
    const bool slalom = round.trumpfColor.IsSlalom();
    board.nextPlayer = slalom || IsCoiffeur(table.gameType) ? trumpfPlayer : NextSeat(geber);
}

bool AISituation::RoundOver() const {
    const Spiel& round = *table.spiel;
    return round.stiche.size() == 9 && round.stiche.back().IsComplete();
}

std::optional<std::string> AISituation::Play(CardId card) {
    Spiel& round = spiel();
    if (round.stiche.empty()) return "the trump is not set yet";
    if (RoundOver()) return "the round is over: nine tricks are played";
    const int seat = board.nextPlayer;
    PlayerController& player = *table.seats[seat];
    if (!player.HasCard(card))
        return "seat " + std::to_string(seat) + " does not hold " + CardName(card);
    if (!player.IsCardPlayable(round, round.stiche.back(), card, table.gameType))
        return "seat " + std::to_string(seat) + " may not play " + CardName(card);
    table.PlayCard(seat, table.desk.GetCard(card));
    Stich& stich = round.stiche.back();
    if (!stich.IsComplete()) {
        board.nextPlayer = NextSeat(seat);
        return std::nullopt;
    }
    const int winner = stich.GetWinnerPlayer();
    const bool last = round.stiche.size() == 9;
    if (last) stich.AddPoints(5);
    seatPoints[winner] += stich.points;
    board.totalSpielPoints = seatPoints;
    const int factor = round.trumpfFactor > 0 ? round.trumpfFactor : 1;
    if (!IsDifferenzler(table.gameType) && (!IsCoiffeur(table.gameType) || TeamOf(winner) == round.trumpfTeam))
        board.openPoints[TeamOf(winner) == 1 ? 0 : 1] -= stich.points * factor;
    if (!last) round.InitNewStich();
    board.nextPlayer = last ? NextSeat(seat) : winner;
    return std::nullopt;
}

int AISituation::ChooseCard() {
    const int seat = board.nextPlayer;
    Card* card = table.seats[seat]->GetCard();
    return card ? card->id : -1;
}

}  // namespace varnok
