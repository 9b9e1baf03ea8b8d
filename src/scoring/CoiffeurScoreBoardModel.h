// The Coiffeur board's model: eight rows per team with their factors; only the trump team scores.
#pragma once

#include <array>
#include <string>

#include "scoring/ScoreBoardModel.h"

namespace varnok {

class CoiffeurScoreBoardModel : public ScoreBoardModel {
public:
    // Row names by index (row i has factor i + 1); "us"/"os" stand for the two free rows.
    static const std::array<std::string, 10> CARD_COLORS_COIFFEUR;  // a b c d o u us os 7 8
    static constexpr int ROW_COUNT = 8;

    explicit CoiffeurScoreBoardModel(const ScoreBoardSettings& settings = CoiffeurSettings());

    // The settings of an empty preference store for this variant.
    static ScoreBoardSettings CoiffeurSettings();

    void AddStichPoints(int playerNumber, int points, int stiche) override;
    void SubPartieStichPoints(int playerNumber, int points, int stiche) override;
    void AddWeisPoints(int playerNumber, int points) override;
    void SetTarget(const GameTarget& target) override;
    void ResetScore() override;
    // Only the winner: a Coiffeur game is never played on.
    void ResetOutcome() override;
    void ShowCounter() override;
    void SetCoiffeurSpielStichPoints(int player, int pos, int points) override;
    const std::array<std::string, 9>& GetCardColors() const override;
    int GetCoiffeurWinnerTeam() override;

    // The team's total for the winner: each row cut to whole tens before its factor.
    int GetCoffeurTeamPartieTotalPoints(int team) const;
    // The team's sum in a row (factored), before the cut to tens.
    int GetTeamRowPoints(int team, int row) const;
    // What the row adds to the team's total for the winner: its unfactored points in whole
    // tens, times its factor. The rows of a team add up to its total.
    int GetTeamRowCountedPoints(int team, int row) const;
    // The team has played the row (it is closed, or holds points).
    bool IsTeamRowPlayed(int team, int row) const;

    std::array<std::array<int, ROW_COUNT>, 4> coiffeurSpielStichPoints{};

private:
    // Adds points x factor to the trump team's row; a negative sign takes them back.
    void CountRowPoints(int playerNumber, int points, int sign);
};

}  // namespace varnok
