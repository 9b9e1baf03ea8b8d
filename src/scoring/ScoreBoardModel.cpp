// The Schieber board's model: settings, rounds, counting with factors and the winner rules.
#include "scoring/ScoreBoardModel.h"

#include <algorithm>
#include <random>

#include "platform/Debug.h"
#include "platform/PlayerName.h"
#include "rules/CardDesk.h"
#include "scoring/CoiffeurScoreBoardModel.h"
#include "scoring/DifferenzlerScoreBoardModel.h"

namespace varnok {

namespace {

std::string JoinFactors(const std::vector<int>& factors, bool suitsWithoutZero) {
    std::string text;
    for (std::size_t i = 0; i < factors.size(); ++i) {
        if (i > 0) text += ',';
        const int value = suitsWithoutZero && i < 4 && factors[i] == 0 ? 1 : factors[i];
        text += std::to_string(value);
    }
    return text;
}

int DrawFirstGeber() {
    std::random_device device;
    return static_cast<int>(std::uniform_int_distribution<int>(0, 2)(device));
}

}  // namespace

ScoreBoardModel::ScoreBoardModel(const ScoreBoardSettings& startSettings) : settings(startSettings) {
    // The first round's dealer is the seat after this one: every deal advances the dealer.
    geberPlayer = settings.geber ? (*settings.geber & 3) : DrawFirstGeber();
    if (!settings.myName.empty()) playerNames[0] = settings.myName;
    target = settings.TargetOf(target.value);
    // A virtual call from a constructor reaches this class; the derived boards repeat it.
    Reset();
}

ScoreBoardModel::~ScoreBoardModel() = default;

std::unique_ptr<ScoreBoardModel> ScoreBoardModel::ForSettings(const ScoreBoardSettings& settings) {
    switch (settings.kind) {
        case ScoreBoardSettings::Kind::Coiffeur:
            return std::make_unique<CoiffeurScoreBoardModel>(settings);
        case ScoreBoardSettings::Kind::Differenzler:
            return std::make_unique<DifferenzlerScoreBoardModel>(settings);
        case ScoreBoardSettings::Kind::Schieber: break;
    }
    return std::make_unique<ScoreBoardModel>(settings);
}

std::unique_ptr<ScoreBoardModel> ScoreBoardModel::ForScene(std::string_view sceneName,
                                                           const Preferences& preferences,
                                                           const Localisation& texts) {
    return ForSettings(
        ScoreBoardSettings::Read(preferences, texts, ScoreBoardSettings::KindOfScene(sceneName)));
}

void ScoreBoardModel::AddObserver(ScoreBoardObserver* observer) {
    if (observer && std::find(observers.begin(), observers.end(), observer) == observers.end())
        observers.push_back(observer);
}

void ScoreBoardModel::RemoveObserver(ScoreBoardObserver* observer) {
    observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}

void ScoreBoardModel::Notify(ScoreBoardChange change, int seat) {
    for (ScoreBoardObserver* observer : observers) observer->OnScoreBoardChanged(change, seat);
}

int ScoreBoardModel::TeamSum(const SeatArray& values, int team) {
    return team == 1 ? values[0] + values[2] : values[1] + values[3];
}

bool ScoreBoardModel::IsSeat(int player) {
    if (player >= 0 && player < 4) return true;
    Debug::LogFormat("ScoreBoard: seat {} is not a seat; ignored", player);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Names

void ScoreBoardModel::SetPlayerName(const std::string& playerName, int playerNumber) {
    if (!IsSeat(playerNumber)) return;
    // Names come from messages too; a board shows none that could change what is shown.
    playerNames[playerNumber] = CleanName(playerName);
    Notify(ScoreBoardChange::Names, playerNumber);
}

std::string ScoreBoardModel::GetTeamName(int teamNumber) const {
    return teamNumber == 1 ? playerNames[0] + "+" + playerNames[2]
                           : playerNames[1] + "+" + playerNames[3];
}

// ---------------------------------------------------------------------------------------------
// Rounds, seats and settings

Spiel& ScoreBoardModel::AddSpiel(Spiel::Players players, CardDesk* cardDesk) {
    spiele.push_back(std::make_unique<Spiel>(players, cardDesk, four678Weis, bigWeis));
    spiele.back()->InitArrays();
    return *spiele.back();
}

void ScoreBoardModel::SetNextPlayer() { nextPlayer = NextSeat(nextPlayer); }

void ScoreBoardModel::SetNextPlayer(int playerNumber) {
    nextPlayer = playerNumber < 4 ? playerNumber : 0;
}

void ScoreBoardModel::SetGeberPlayer() { geberPlayer = NextSeat(geberPlayer); }

void ScoreBoardModel::SetGeberPlayer(int playerNumber) { geberPlayer = playerNumber; }

int ScoreBoardModel::GetCoiffeurAnsagePlayer() const { return NextSeat(geberPlayer); }

const std::array<std::string, 9>& ScoreBoardModel::GetCardColors() const {
    return CardDesk::CARD_COLORS;
}

std::string ScoreBoardModel::GetColorFActorsAsString() const {
    return JoinFactors(colorFactors, false);
}

std::string ScoreBoardModel::GetColorFActorsAsStringWithoutZero() const {
    return JoinFactors(colorFactors, true);
}

std::vector<int> ScoreBoardModel::CoiffeurColorFactors(int team, int factor) const {
    const auto& open = coiffeurTeamFactors[team == 1 ? 0 : 1];
    if (factor <= 0) return std::vector<int>(open.begin(), open.end());
    std::vector<int> factors(10, 0);
    for (int i = 0; i < 6; ++i) factors[i] = factor;
    return factors;
}

void ScoreBoardModel::ResetCoiffeurColorFactors(int team, int factor) {
    if (!IsCoiffeur(gameType)) return;
    colorFactors = CoiffeurColorFactors(team, factor);
}

void ScoreBoardModel::SetPlayedCoiffeurColor(int team, int colorPos) {
    auto& open = coiffeurTeamFactors[team == 1 ? 0 : 1];
    if (colorPos < 0 || colorPos >= static_cast<int>(open.size())) {
        Debug::LogFormat("SetPlayedCoiffeurColor: no row {}; ignored", colorPos);
        return;
    }
    open[colorPos] = 0;
}

// ---------------------------------------------------------------------------------------------
// Counting

void ScoreBoardModel::AddStichPoints(int playerNumber, int points, int /*stiche*/) {
    const Spiel* spiel = CurrentSpiel();
    if (!spiel) {
        Debug::LogError("AddStichPoints: no round has been dealt; points ignored");
        return;
    }
    if (!IsSeat(playerNumber)) return;
    const int value = points * spiel->trumpfFactor;
    stichStichPoints[playerNumber] += value;
    spielStichPoints[playerNumber] += value;
    partieStichPoints[playerNumber] += value;
    Notify(ScoreBoardChange::StichPoints, playerNumber);
}

void ScoreBoardModel::AddWeisPoints(int playerNumber, int points) {
    const Spiel* spiel = CurrentSpiel();
    if (!spiel) {
        Debug::LogError("AddWeisPoints: no round has been dealt; points ignored");
        return;
    }
    if (!IsSeat(playerNumber)) return;
    const int value = points * spiel->trumpfFactor;
    stichWeisPoints[playerNumber] += value;
    spielWeisPoints[playerNumber] += value;
    partieWeisPoints[playerNumber] += value;
    Notify(ScoreBoardChange::WeisPoints, playerNumber);
}

void ScoreBoardModel::AddStiche(int player, int stiche) {
    if (!IsSeat(player)) return;
    spielStiche[player] += stiche;
    partieStiche[player] += stiche;
}

void ScoreBoardModel::SubPartieStichPoints(int, int, int) {}
void ScoreBoardModel::SetTotalSpielPoints(int, int) {}
void ScoreBoardModel::SetSpielAnsagePoints(int, int) {}
void ScoreBoardModel::SetCoiffeurSpielStichPoints(int, int, int) {}
int ScoreBoardModel::GetRank(int) const { return 0; }
void ScoreBoardModel::SetSpielDifferenzPoints(int, int) {}
void ScoreBoardModel::SetPartieDifferenzPoints(int, int) {}
int ScoreBoardModel::GetCoiffeurWinnerTeam() { return 0; }

void ScoreBoardModel::SetTeamSpielStichPoints(int team, int points) {
    if (team != 1 && team != 2) return;
    spielStichPoints[team - 1] = points;
    spielStichPoints[team + 1] = 0;
}

void ScoreBoardModel::SetTeamSpielWeisPoints(int team, int points) {
    if (team != 1 && team != 2) return;
    spielWeisPoints[team - 1] = points;
    spielWeisPoints[team + 1] = 0;
}

void ScoreBoardModel::SetTeamSpielStiche(int team, int stiche) {
    if (team != 1 && team != 2) return;
    spielStiche[team - 1] = stiche;
    spielStiche[team + 1] = 0;
}

void ScoreBoardModel::SetPartieStichPoints(int player, int points) {
    if (IsSeat(player)) partieStichPoints[player] = points;
}

void ScoreBoardModel::SetPartieWeisPoints(int player, int points) {
    if (IsSeat(player)) partieWeisPoints[player] = points;
}

void ScoreBoardModel::SetPartieStiche(int player, int stiche) {
    if (IsSeat(player)) partieStiche[player] = stiche;
}

void ScoreBoardModel::ResetTotalSpielPoints() { totalSpielPoints = {}; }

void ScoreBoardModel::ResetSpielPoints() {
    spielStichPoints = {};
    spielWeisPoints = {};
    spielStiche = {};
}

void ScoreBoardModel::SetTarget(const GameTarget& newTarget) {
    target = newTarget;
    // The stored choice follows, so the room and the saved game pass on the game played.
    if (target.kind != GameTarget::Kind::Games) targetType = target.kind == GameTarget::Kind::Rounds ? 1 : 0;
    Notify(ScoreBoardChange::Target);
}

void ScoreBoardModel::Reset() {
    ResetOutcome();
    ResetScore();
}

void ScoreBoardModel::ResetOutcome() {
    winnerTeam = 0;
    continueGame = false;
}

void ScoreBoardModel::ResetScore() {
    spiele.clear();
    partieStichPoints = {};
    partieWeisPoints = {};
    partieStiche = {};
    spielStichPoints = {};
    spielWeisPoints = {};
    spielStiche = {};
    stichWeisPoints = {};
    stichStichPoints = {};
    Notify(ScoreBoardChange::Reset);
}

void ScoreBoardModel::ShowCounter() {
    stichWeisPoints = {};
    stichStichPoints = {};
    Notify(ScoreBoardChange::Counter);
}

// ---------------------------------------------------------------------------------------------
// Queries

int ScoreBoardModel::GetTeamPartieTotalPoints(int team) const {
    return TeamSum(partieStichPoints, team) + TeamSum(partieWeisPoints, team);
}
int ScoreBoardModel::GetTeamPartieStichPoints(int team) const {
    return TeamSum(partieStichPoints, team);
}
int ScoreBoardModel::GetTeamPartieWeisPoints(int team) const {
    return TeamSum(partieWeisPoints, team);
}
int ScoreBoardModel::GetTeamSpielStichPoints(int team) const {
    return TeamSum(spielStichPoints, team);
}
int ScoreBoardModel::GetTeamSpielWeisPoints(int team) const {
    return TeamSum(spielWeisPoints, team);
}
int ScoreBoardModel::GetTeamSpielStiche(int team) const { return TeamSum(spielStiche, team); }

int ScoreBoardModel::GetOpenPoints(int team) const {
    return target.value - TeamSum(partieStichPoints, team) - TeamSum(partieWeisPoints, team);
}

int ScoreBoardModel::GetMatchTeam() const {
    if (spielStiche[0] + spielStiche[2] == 9) return 1;
    if (spielStiche[1] + spielStiche[3] == 9) return 2;
    return 0;
}

int ScoreBoardModel::GetWinnerTeam() {
    if (winnerTeam == 1 || winnerTeam == 2 || IsCoiffeur(gameType)) return winnerTeam;
    int winner = 0;
    if (target.kind == GameTarget::Kind::Points) {
        // Team 1 is asked first, so it wins when both stand at the target.
        if (GetTeamPartieTotalPoints(1) >= target.value) winner = 1;
        else if (GetTeamPartieTotalPoints(2) >= target.value) winner = 2;
    } else {
        const Spiel* spiel = CurrentSpiel();
        if (spiel && static_cast<int>(spiele.size()) == target.value && spiel->stiche.size() == 9)
            winner = GetTeamPartieTotalPoints(2) > GetTeamPartieTotalPoints(1) ? 2 : 1;
    }
    if (winner != 0) winnerTeam = winner;
    return winner;
}

}  // namespace varnok
