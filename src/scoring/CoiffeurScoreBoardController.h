// The Coiffeur score board: eight rows per team with their factors; only the trump team scores.
#pragma once

#include <array>
#include <string>

#include "scoring/ScoreBoardController.h"

namespace varnok {

class CoiffeurScoreBoardController : public ScoreBoardController {
public:
    // Row names by index (row i has factor i + 1); "us"/"os" stand for the two free rows.
    static const std::array<std::string, 10> CARD_COLORS_COIFFEUR;  // a b c d o u us os 7 8
    static constexpr int ROW_COUNT = 8;

    CoiffeurScoreBoardController(Scene& scene, Preferences& preferences);
    CoiffeurScoreBoardController(Scene& scene, Preferences& preferences, const Localisation& texts,
                                 ScoreBoardHost* host = nullptr);

    void SetTeamNames() override;
    void ShowTrumpfColor() override;
    void ShowTrumpfCounter() override;
    void HideTrumpfColor() override;
    void ShowCounter() override;
    void AddStichPoints(int playerNumber, int points, int stiche) override;
    void SubPartieStichPoints(int playerNumber, int points, int stiche) override;
    void AddWeisPoints(int playerNumber, int points) override;
    void SetTargetPoints(int points) override;
    void Reset() override;
    void SetCoiffeurSpielStichPoints(int player, int pos, int points) override;
    const std::array<std::string, 9>& GetCardColors() const override;
    int GetCoiffeurWinnerTeam() override;

    // The team's total for the winner: each row cut to whole tens before its factor.
    int GetCoffeurTeamPartieTotalPoints(int team) const;
    void RemoveFassIcon();

    std::array<TextElement*, ROW_COUNT> pointsTeam1Label{};
    std::array<TextElement*, ROW_COUNT> pointsTeam2Label{};
    SceneObject* currentTrumpfSign = nullptr;
    SceneObject* fassIcon = nullptr;
    std::string sprites;  // picture set of the trump signs
    std::array<int, 11> color{};
    std::array<std::array<int, ROW_COUNT>, 4> coiffeurSpielStichPoints{};

private:
    void Start();
    // Adds points x factor to the trump team's row; a negative sign takes them back.
    void CountRowPoints(int playerNumber, int points, int sign);
};

}  // namespace varnok
