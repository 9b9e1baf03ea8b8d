// The Coiffeur score board on the table: a line per row and team, the totals, the current trump
// with its factor and the mark of a passed choice.
#pragma once

#include <array>
#include <string>

#include "scoring/CoiffeurScoreBoardModel.h"
#include "table/ScoreBoardController.h"

namespace varnok {

class CoiffeurScoreBoardController : public ScoreBoardController {
public:
    static constexpr int ROW_COUNT = CoiffeurScoreBoardModel::ROW_COUNT;

    CoiffeurScoreBoardController(Scene& scene, CoiffeurScoreBoardModel& model,
                                 const Preferences& preferences, const Localisation& texts,
                                 ScoreBoardHost* host = nullptr);

    void SetTeamNames() override;
    void ShowTrumpfColor() override;
    using ScoreBoardController::ShowTrumpfCounter;
    void ShowTrumpfCounter(CardMask onItsWay) override;
    void HideTrumpfColor() override;
    void ShowCounter() override;
    void ShowTargetPoints() override;

    void RemoveFassIcon();

    // A team column's short form of a seat's name: its first `length` characters and the
    // number it ends in (at most MAX_NAME_DIGITS of it).
    static std::string ShortName(const std::string& name, std::size_t length);
    static constexpr std::size_t MAX_NAME_BEGINNING = 4;
    static constexpr std::size_t MAX_NAME_DIGITS = 3;

    std::array<TextElement*, ROW_COUNT> pointsTeam1Label{};
    std::array<TextElement*, ROW_COUNT> pointsTeam2Label{};
    SceneObject* currentTrumpfSign = nullptr;
    SceneObject* fassIcon = nullptr;
    std::string sprites;  // picture set of the trump signs
    std::array<int, 11> color{};

protected:
    void ShowReset() override;
    void ShowStichPoints(int seat) override;
    void ShowWeisPoints(int seat) override;

private:
    CoiffeurScoreBoardModel& coiffeur;
};

}  // namespace varnok
