// The Differenzler score board on the table: the own announcement, points, difference and total,
// the round counter and the announcement slider.
#pragma once

#include "scoring/DifferenzlerScoreBoardModel.h"
#include "table/ScoreBoardController.h"

namespace varnok {

class DifferenzlerScoreBoardController : public ScoreBoardController {
public:
    // Range of the announcement slider.
    static constexpr float SLIDER_MIN = 0.0f;
    static constexpr float SLIDER_MAX = 157.0f;

    DifferenzlerScoreBoardController(Scene& scene, DifferenzlerScoreBoardModel& model,
                                     const Preferences& preferences, const Localisation& texts,
                                     ScoreBoardHost* host = nullptr);

    void SetTeamNames() override;
    void ShowTrumpfColor() override;
    void HideTrumpfColor() override;
    void ShowCounter() override;
    void ShowTargetPoints() override;
    void SetAnsagePoints(int points) override;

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
    SceneObject* ansageSlider = nullptr;
    TextElement* sliderPoints = nullptr;

protected:
    void ShowReset() override;
    // After every trick: the own round figures.
    void ShowStichPoints(int seat) override;
    void ShowWeisPoints(int seat) override;

private:
    float sliderValue = 0.0f;
};

}  // namespace varnok
