// The Differenzler board's model: announcements, points made, differences, ranks and the winner.
#include "scoring/DifferenzlerScoreBoardModel.h"

#include <cstdlib>

#include "platform/Debug.h"

namespace varnok {

ScoreBoardSettings DifferenzlerScoreBoardModel::DifferenzlerSettings() {
    ScoreBoardSettings settings;
    settings.kind = ScoreBoardSettings::Kind::Differenzler;
    settings.gameType = GAME_TYPE_DIFFERENZLER;
    settings.weisSetting = 1;
    settings.target = {GameTarget::Kind::Games, 16};
    return settings;
}

DifferenzlerScoreBoardModel::DifferenzlerScoreBoardModel(const ScoreBoardSettings& start)
    : ScoreBoardModel(start) {
    weisSetting = 1;
    gameType = GAME_TYPE_DIFFERENZLER;
    target = settings.TargetOf(target.value);
    // The base constructor ran its own reset; this is the board's.
    Reset();
}

// Weis and trick counts play no part in this variant, so these calls change nothing and notify
// nobody.
void DifferenzlerScoreBoardModel::AddWeisPoints(int, int) {}
void DifferenzlerScoreBoardModel::AddStiche(int, int) {}

// The setters store a figure without notifying, and an invalid seat leaves everything unchanged.
void DifferenzlerScoreBoardModel::SetSpielAnsagePoints(int player, int value) {
    if (IsSeat(player)) spielAnsagePoints[player] = value;
}
void DifferenzlerScoreBoardModel::SetSpielDifferenzPoints(int player, int value) {
    if (IsSeat(player)) spielDifferenzPoints[player] = value;
}
void DifferenzlerScoreBoardModel::SetPartieDifferenzPoints(int player, int value) {
    if (IsSeat(player)) partieDifferenzPoints[player] = value;
}
void DifferenzlerScoreBoardModel::SetTotalSpielPoints(int player, int value) {
    if (IsSeat(player)) totalSpielPoints[player] = value;
}

// Points count for one seat, but the differences of all four are rebuilt from announcement and
// points made: 50 announced and 62 made gives 12.
void DifferenzlerScoreBoardModel::AddStichPoints(int playerNumber, int value, int /*stiche*/) {
    const Spiel* spiel = CurrentSpiel();
    if (!spiel) {
        Debug::LogError("AddStichPoints: no round has been dealt; points ignored");
        return;
    }
    if (!IsSeat(playerNumber)) return;
    // Card points as made: no factor in this variant.
    totalSpielPoints[playerNumber] += value;
    for (int seat = 0; seat < 4; ++seat)
        spielDifferenzPoints[seat] = std::abs(spielAnsagePoints[seat] - totalSpielPoints[seat]);
    // The display shows the round's figures now and the new game total only at the next
    // counter (the round's result).
    Notify(ScoreBoardChange::StichPoints, playerNumber);
    // The nine tricks must include the one being counted. Each call that finds nine adds the
    // differences again, so the last trick needs exactly one call.
    if (spiel->stiche.size() == 9)
        for (int seat = 0; seat < 4; ++seat) partieDifferenzPoints[seat] += spielDifferenzPoints[seat];
}

void DifferenzlerScoreBoardModel::ShowCounter() { Notify(ScoreBoardChange::Counter); }

// The game always lasts a number of rounds, so the authority ends it whoever set the number. The
// stored choice stays: it is the Schieber tables', and the saved game passes it on.
void DifferenzlerScoreBoardModel::SetTarget(const GameTarget& newTarget) {
    target = {GameTarget::Kind::Games, newTarget.value};
    Notify(ScoreBoardChange::Target);
}

// This counts the seats ahead, with ties going to the lower seat: differences 20, 5, 20, 8 give
// ranks 2, 0, 3, 1. An invalid seat returns 0, the same as the leader.
int DifferenzlerScoreBoardModel::GetRank(int player) const {
    if (!IsSeat(player)) return 0;
    int rank = 0;
    for (int other = 0; other < 4; ++other) {
        if (other == player) continue;
        const int a = partieDifferenzPoints[other], b = partieDifferenzPoints[player];
        if (a < b || (a == b && other < player)) ++rank;
    }
    return rank;
}

int DifferenzlerScoreBoardModel::GetWinnerTeam() {
    int best = 0;
    // Starting from seat 0 and replacing it only for a strictly lower difference makes the lower
    // seat win a tie.
    for (int seat = 1; seat < 4; ++seat)
        if (partieDifferenzPoints[seat] < partieDifferenzPoints[best]) best = seat;
    return best;
}

void DifferenzlerScoreBoardModel::ResetOutcome() { winnerTeam = 0; }

// The notification comes last, so listeners find the figures already at zero. The stored winner is
// left alone; ResetOutcome clears that.
void DifferenzlerScoreBoardModel::ResetScore() {
    spiele.clear();
    spielAnsagePoints = {};
    spielDifferenzPoints = {};
    partieDifferenzPoints = {};
    totalSpielPoints = {};
    Notify(ScoreBoardChange::Reset);
}

}  // namespace varnok
