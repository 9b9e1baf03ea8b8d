// The computer players' view of a score board: the table hands one of these to `AI`.
#pragma once

#include "players/AITable.h"
#include "scoring/ScoreBoardModel.h"

namespace varnok {

class ScoreBoardAITable : public AITable {
public:
    explicit ScoreBoardAITable(ScoreBoardModel& scoreBoard) : board(scoreBoard) {}

    Spiel* CurrentSpiel() override { return board.CurrentSpiel(); }
    int GameType() const override { return board.gameType; }
    std::span<const int> ColorFactors() const override { return board.colorFactors; }
    const std::array<std::string, 9>& CardColors() const override { return board.GetCardColors(); }
    int WeisSetting() const override { return board.weisSetting; }
    bool Only3Colors() const override { return board.only3Colors; }
    int TargetType() const override { return board.targetType; }
    int GetOpenPoints(int team) const override { return board.GetOpenPoints(team); }
    int NextPlayer() const override { return board.nextPlayer; }
    int SpielAnsagePoints(int seat) const override { return board.spielAnsagePoints[seat & 3]; }
    int TotalSpielPoints(int seat) const override { return board.totalSpielPoints[seat & 3]; }

    ScoreBoardModel& board;
};

}  // namespace varnok
