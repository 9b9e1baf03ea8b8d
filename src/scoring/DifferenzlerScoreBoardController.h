// The Differenzler score board: announcements, points made, differences and the seats' ranks.
#pragma once

#include "scoring/ScoreBoardController.h"

namespace varnok {

class DifferenzlerScoreBoardController : public ScoreBoardController {
public:
    // Range of the announcement slider.
    static constexpr float SLIDER_MIN = 0.0f;
    static constexpr float SLIDER_MAX = 157.0f;

    DifferenzlerScoreBoardController(Scene& scene, Preferences& preferences);
    DifferenzlerScoreBoardController(Scene& scene, Preferences& preferences,
                                     const Localisation& texts, ScoreBoardHost* host = nullptr);

    void SetTeamNames() override;
    void ShowTrumpfColor() override;
    void HideTrumpfColor() override;
    void ShowCounter() override;
    void AddStichPoints(int playerNumber, int points, int stiche) override;
    void SetTotalSpielPoints(int player, int points) override;
    void AddWeisPoints(int playerNumber, int points) override;
    void AddStiche(int player, int stiche) override;
    void SetTargetPoints(int points) override;
    void Reset() override;
    void SetSpielAnsagePoints(int player, int points) override;
    void SetAnsagePoints(int points) override;
    int GetRank(int player) const override;
    void SetSpielDifferenzPoints(int player, int points) override;
    void SetPartieDifferenzPoints(int player, int points) override;
    // The winning seat (not a team): the lowest game difference, the lower seat on a tie.
    int GetWinnerTeam() override;

    // The announcement slider: its value, clamped to the range, shown in `sliderPoints`.
    float GetSliderValue() const { return sliderValue; }
    void SetSliderValue(float value);

    TextElement* gameCounter = nullptr;
    TextElement* ansagePointsLabel = nullptr;
    TextElement* ansagePoints = nullptr;
    TextElement* pointsLabel = nullptr;
    TextElement* points = nullptr;
    TextElement* diffPointsLabel = nullptr;
    TextElement* diffPoints = nullptr;
    TextElement* totalPointsLabel = nullptr;
    TextElement* totalPoints = nullptr;

private:
    void Start();
    int OwnSeat() const;

    float sliderValue = 0.0f;
};

}  // namespace varnok
