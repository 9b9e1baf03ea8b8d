// The computer players' view of a score board: the table hands one of these to `AI`.
#pragma once

#include "players/AITable.h"
#include "scoring/ScoreBoardModel.h"

namespace varnok {

class ScoreBoardAITable : public AITable {
public:
    explicit ScoreBoardAITable(ScoreBoardModel& scoreBoard) : board(scoreBoard) {}
    // The board with another factor list: the one the authority offers while a seat chooses.
    ScoreBoardAITable(ScoreBoardModel& scoreBoard, std::span<const int> colorFactors)
        : board(scoreBoard), factors(colorFactors), ownFactors(true) {}

    Spiel* CurrentSpiel() override { return board.CurrentSpiel(); }
    int GameType() const override { return board.gameType; }
    std::span<const int> ColorFactors() const override {
        return ownFactors ? factors : std::span<const int>(board.colorFactors);
    }
    const std::array<std::string, 9>& CardColors() const override { return board.GetCardColors(); }
    int WeisSetting() const override { return board.weisSetting; }
    bool Only3Colors() const override { return board.only3Colors; }
    GameTarget::Kind TargetKind() const override { return board.target.kind; }
    int GetOpenPoints(int team) const override { return board.GetOpenPoints(team); }
    int NextPlayer() const override { return board.nextPlayer; }
    int SpielAnsagePoints(int seat) const override { return board.spielAnsagePoints[seat & 3]; }
    int TotalSpielPoints(int seat) const override { return board.totalSpielPoints[seat & 3]; }

    ScoreBoardModel& board;

private:
    std::span<const int> factors;
    bool ownFactors = false;
};

}  // namespace varnok
