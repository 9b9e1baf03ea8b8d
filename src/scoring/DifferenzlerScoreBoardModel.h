// The Differenzler board's model: announcements, points made, differences and the seats' ranks.
#pragma once

#include "scoring/ScoreBoardModel.h"

namespace varnok {

class DifferenzlerScoreBoardModel : public ScoreBoardModel {
public:
    explicit DifferenzlerScoreBoardModel(const ScoreBoardSettings& settings = DifferenzlerSettings());

    // The settings of an empty preference store for this variant.
    static ScoreBoardSettings DifferenzlerSettings();

    void ShowCounter() override;
    void AddStichPoints(int playerNumber, int points, int stiche) override;
    void SetTotalSpielPoints(int player, int points) override;
    void AddWeisPoints(int playerNumber, int points) override;
    void AddStiche(int player, int stiche) override;
    void SetTarget(const GameTarget& target) override;
    void ResetScore() override;
    // Only the winner: the winning seat is not stored, and nobody plays on.
    void ResetOutcome() override;
    void SetSpielAnsagePoints(int player, int points) override;
    int GetRank(int player) const override;
    void SetSpielDifferenzPoints(int player, int points) override;
    void SetPartieDifferenzPoints(int player, int points) override;
    // The winning seat (not a team): the lowest game difference, the lower seat on a tie.
    int GetWinnerTeam() override;
};

}  // namespace varnok
