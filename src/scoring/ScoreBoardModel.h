// The game's data model without a scene: settings, the list of rounds and the score counters.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rules/Spiel.h"
#include "scoring/ScoreBoardSettings.h"

namespace varnok {

class CardDesk;
class Localisation;
class Preferences;

// What changed on a board; `seat` names the seat for points, else -1.
enum class ScoreBoardChange {
    Reset,        // a new game
    StichPoints,  // trick points added (or taken back) for `seat`
    WeisPoints,   // meld points added for `seat`
    Counter,      // the added points were folded into the totals
    Target,       // the target changed
    Names,        // a player name changed
};

// A display of the board (the table's score board) refreshes itself from these.
class ScoreBoardObserver {
public:
    virtual ~ScoreBoardObserver() = default;
    virtual void OnScoreBoardChanged(ScoreBoardChange change, int seat) = 0;
};

// Seats 0 and 2 are team 1, seats 1 and 3 team 2. A team argument of 1 means team 1 and every
// other value team 2, unless an operation says otherwise. All point arrays hold points already
// multiplied by the round's factor. The Coiffeur and Differenzler boards replace the virtual
// operations.
class ScoreBoardModel {
public:
    using SeatArray = std::array<int, 4>;

    // The first dealer is drawn from seats 0 to 2 (every deal advances the dealer first).
    explicit ScoreBoardModel(const ScoreBoardSettings& settings = {});
    virtual ~ScoreBoardModel();
    ScoreBoardModel(const ScoreBoardModel&) = delete;
    ScoreBoardModel& operator=(const ScoreBoardModel&) = delete;

    // The board of a table scene's variant, with its settings read from the preferences.
    static std::unique_ptr<ScoreBoardModel> ForScene(std::string_view sceneName,
                                                     const Preferences& preferences,
                                                     const Localisation& texts);
    static std::unique_ptr<ScoreBoardModel> ForSettings(const ScoreBoardSettings& settings);

    // Observers are told of every change after it is made; they must outlive the board or
    // remove themselves.
    void AddObserver(ScoreBoardObserver* observer);
    void RemoveObserver(ScoreBoardObserver* observer);

    // ---- Virtual operations (replaced by the Coiffeur and Differenzler boards)
    // Folds the points added since the last call into the totals and tells the displays.
    virtual void ShowCounter();
    virtual void AddStichPoints(int playerNumber, int points, int stiche);
    virtual void SubPartieStichPoints(int playerNumber, int points, int stiche);
    virtual void SetTotalSpielPoints(int player, int points);
    virtual void AddWeisPoints(int playerNumber, int points);
    virtual void AddStiche(int player, int stiche);
    // Sets and shows the target; a points or rounds target takes the stored choice along.
    virtual void SetTarget(const GameTarget& target);
    // A new game: the score (ResetScore) and the outcome (ResetOutcome). Where an authority
    // shares the board, each resets its own part.
    virtual void Reset();
    // The rounds and every counter of the score; tells the displays.
    virtual void ResetScore();
    // The decided winner and the choice to play on.
    virtual void ResetOutcome();
    virtual void SetSpielAnsagePoints(int player, int points);
    virtual void SetCoiffeurSpielStichPoints(int player, int pos, int points);
    virtual int GetRank(int player) const;
    virtual void SetSpielDifferenzPoints(int player, int points);
    virtual void SetPartieDifferenzPoints(int player, int points);
    virtual const std::array<std::string, 9>& GetCardColors() const;
    virtual int GetWinnerTeam();
    virtual int GetCoiffeurWinnerTeam();
    virtual void ResetSpielPoints();

    // ---- Names
    void SetPlayerName(const std::string& playerName, int playerNumber);
    std::string GetTeamName(int teamNumber) const;

    // ---- Rounds, seats and settings
    // Appends the new current round, built with this game's meld rules.
    Spiel& AddSpiel(Spiel::Players players, CardDesk* cardDesk);
    // The current round (the last one), or nullptr before the first deal.
    Spiel* CurrentSpiel() { return spiele.empty() ? nullptr : spiele.back().get(); }
    const Spiel* CurrentSpiel() const { return spiele.empty() ? nullptr : spiele.back().get(); }
    void SetNextPlayer();
    void SetNextPlayer(int playerNumber);
    void SetGeberPlayer();
    void SetGeberPlayer(int playerNumber);
    int GetCoiffeurAnsagePlayer() const;
    std::string GetColorFActorsAsString() const;
    std::string GetColorFActorsAsStringWithoutZero() const;
    void ResetCoiffeurColorFactors(int team, int factor);
    // The factor list ResetCoiffeurColorFactors would set, without setting it.
    std::vector<int> CoiffeurColorFactors(int team, int factor) const;
    void SetPlayedCoiffeurColor(int team, int colorPos);

    // ---- Counting
    void SetTeamSpielStichPoints(int team, int points);
    void SetTeamSpielWeisPoints(int team, int points);
    void SetTeamSpielStiche(int team, int stiche);
    void SetPartieStichPoints(int player, int points);
    void SetPartieWeisPoints(int player, int points);
    void SetPartieStiche(int player, int stiche);
    // A new Differenzler round: the points made start from zero.
    void ResetTotalSpielPoints();

    // ---- Queries
    int GetTeamPartieTotalPoints(int team) const;
    int GetTeamPartieStichPoints(int team) const;
    int GetTeamPartieWeisPoints(int team) const;
    int GetTeamSpielStichPoints(int team) const;
    int GetTeamSpielWeisPoints(int team) const;
    int GetTeamSpielStiche(int team) const;
    // The points the team still needs to reach a points target (negative once passed). Only
    // a points target gives it a meaning; callers look at the target's kind first.
    int GetOpenPoints(int team) const;
    int GetMatchTeam() const;

    // ---- Fields (declaration order of the data model; the scene parts live in the display)
    // The board's settings are kept here once; the names after it are that struct's fields
    // under the names the rules and the displays use (reading or writing either is the same).
    ScoreBoardSettings settings;
    std::vector<std::unique_ptr<Spiel>> spiele;
    int& gameType = settings.gameType;
    int& gameMode = settings.gameMode;
    int& weisSetting = settings.weisSetting;
    GameTarget& target = settings.target;
    int& targetType = settings.targetType;
    int& cardType = settings.cardType;
    bool& bigWeis = settings.bigWeis;
    bool& four678Weis = settings.four678Weis;
    bool& only3Colors = settings.only3Colors;
    bool continueGame = false;
    bool& showTrustSmiley = settings.showTrustSmiley;
    std::vector<int>& colorFactors = settings.colorFactors;
    int nextPlayer = 0;
    int geberPlayer = 0;
    int winnerTeam = 0;
    std::array<std::string, 4> playerNames{"Comp1", "Comp2", "Comp3", "Comp4"};
    std::array<std::array<int, 10>, 2> coiffeurTeamFactors{};
    SeatArray partieStichPoints{};
    SeatArray partieWeisPoints{};
    SeatArray partieStiche{};
    SeatArray spielStichPoints{};
    SeatArray spielWeisPoints{};
    SeatArray spielStiche{};
    SeatArray stichStichPoints{};
    SeatArray stichWeisPoints{};
    SeatArray spielAnsagePoints{};
    SeatArray spielDifferenzPoints{};
    SeatArray partieDifferenzPoints{};
    SeatArray totalSpielPoints{};

protected:
    static int TeamSum(const SeatArray& values, int team);
    static bool IsSeat(int player);
    void Notify(ScoreBoardChange change, int seat = -1);

private:
    std::vector<ScoreBoardObserver*> observers;
};

}  // namespace varnok
