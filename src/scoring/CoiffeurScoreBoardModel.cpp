// The Coiffeur board's model: rows with factors, the trump team's points, the row-wise winner.
#include "scoring/CoiffeurScoreBoardModel.h"

#include "platform/Debug.h"
#include "rules/CardDesk.h"

namespace varnok {

const std::array<std::string, 10> CoiffeurScoreBoardModel::CARD_COLORS_COIFFEUR = {
    "a", "b", "c", "d", "o", "u", "us", "os", "7", "8"};

ScoreBoardSettings CoiffeurScoreBoardModel::CoiffeurSettings() {
    ScoreBoardSettings settings;
    settings.kind = ScoreBoardSettings::Kind::Coiffeur;
    settings.gameType = GAME_TYPE_COIFFEUR;
    settings.weisSetting = 1;
    return settings;
}

CoiffeurScoreBoardModel::CoiffeurScoreBoardModel(const ScoreBoardSettings& start)
    : ScoreBoardModel(start) {
    gameType = GAME_TYPE_COIFFEUR;
    weisSetting = 1;
    // The base constructor ran its own reset; this is the board's.
    Reset();
}

const std::array<std::string, 9>& CoiffeurScoreBoardModel::GetCardColors() const {
    return CardDesk::COIFFEUR_CARD_COLORS;
}

void CoiffeurScoreBoardModel::CountRowPoints(int playerNumber, int points, int sign) {
    const Spiel* spiel = CurrentSpiel();
    if (!spiel) {
        Debug::LogError("Coiffeur: no round has been dealt; points ignored");
        return;
    }
    if (!IsSeat(playerNumber)) return;
    const int factor = spiel->trumpfFactor;
    if (factor < 1 || factor > ROW_COUNT) {
        Debug::LogFormat("Coiffeur: factor {} has no row; points ignored", factor);
        return;
    }
    // Only the team that chose the trump scores.
    if (TeamOf(playerNumber) != spiel->trumpfTeam) return;
    const int value = sign * points * factor;
    coiffeurSpielStichPoints[playerNumber][factor - 1] += value;
    partieStichPoints[playerNumber] += value;
    Notify(ScoreBoardChange::StichPoints, playerNumber);
}

void CoiffeurScoreBoardModel::AddStichPoints(int playerNumber, int points, int /*stiche*/) {
    CountRowPoints(playerNumber, points, 1);
}

void CoiffeurScoreBoardModel::SubPartieStichPoints(int playerNumber, int points, int /*stiche*/) {
    CountRowPoints(playerNumber, points, -1);
}

void CoiffeurScoreBoardModel::SetCoiffeurSpielStichPoints(int player, int pos, int points) {
    if (!IsSeat(player)) return;
    if (pos < 0 || pos >= ROW_COUNT) {
        Debug::LogFormat("SetCoiffeurSpielStichPoints: no row {}; ignored", pos);
        return;
    }
    // The game total follows the row, so restoring a row twice does not count it twice.
    int& row = coiffeurSpielStichPoints[player][pos];
    partieStichPoints[player] += points - row;
    row = points;
}

void CoiffeurScoreBoardModel::AddWeisPoints(int, int) {}
void CoiffeurScoreBoardModel::SetTarget(const GameTarget&) {}

int CoiffeurScoreBoardModel::GetTeamRowPoints(int team, int row) const {
    const int first = team == 1 ? 0 : 1;
    if (row < 0 || row >= ROW_COUNT) return 0;
    return coiffeurSpielStichPoints[first][row] + coiffeurSpielStichPoints[first + 2][row];
}

int CoiffeurScoreBoardModel::GetTeamRowCountedPoints(int team, int row) const {
    if (row < 0 || row >= ROW_COUNT) return 0;
    const int s = GetTeamRowPoints(team, row);
    return (row + 1) * ((s / (row + 1)) / 10);
}

bool CoiffeurScoreBoardModel::IsTeamRowPlayed(int team, int row) const {
    if (row < 0 || row >= ROW_COUNT) return false;
    // A restored table knows the rows by their points only.
    return coiffeurTeamFactors[team == 1 ? 0 : 1][row] <= 0 || GetTeamRowPoints(team, row) > 0;
}

int CoiffeurScoreBoardModel::GetCoffeurTeamPartieTotalPoints(int team) const {
    int total = 0;
    for (int i = 0; i < ROW_COUNT; ++i) total += GetTeamRowCountedPoints(team, i);
    return total;
}

int CoiffeurScoreBoardModel::GetCoiffeurWinnerTeam() {
    winnerTeam = GetCoffeurTeamPartieTotalPoints(2) < GetCoffeurTeamPartieTotalPoints(1) ? 1 : 2;
    return winnerTeam;
}

void CoiffeurScoreBoardModel::ResetOutcome() { winnerTeam = 0; }

void CoiffeurScoreBoardModel::ResetScore() {
    spiele.clear();
    colorFactors = {1, 2, 3, 4, 5, 6, 7, 8, 0, 0};
    coiffeurTeamFactors = {{{1, 2, 3, 4, 5, 6, 7, 8, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 8, 0, 0}}};
    coiffeurSpielStichPoints = {};
    partieStichPoints = {};
    ResetSpielPoints();
    Notify(ScoreBoardChange::Reset);
}

void CoiffeurScoreBoardModel::ShowCounter() { Notify(ScoreBoardChange::Counter); }

}  // namespace varnok
