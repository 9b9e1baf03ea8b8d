// A table whose score-board values are plain fields: for tools, tests and benchmarks.
#pragma once

#include <vector>

#include "players/AITable.h"
#include "rules/CardDesk.h"
#include "rules/Types.h"

namespace varnok {

class FixedAITable : public AITable {
public:
    // The factor list a new game of this type starts with (Coiffeur: a team's open rows).
    static std::vector<int> DefaultColorFactors(int gameType) {
        switch (gameType) {
            case 0: return {1, 1, 1, 1, 0, 0, 0, 0};
            case 1: return {2, 1, 2, 1, 0, 0, 0, 0};
            case 2: return {1, 1, 1, 1, 1, 1, 0, 0};
            case 3: return {2, 1, 2, 1, 3, 3, 0, 0};
            case 4: return {1, 1, 1, 1, 1, 1, 1, 1};
            case GAME_TYPE_COIFFEUR: return {1, 2, 3, 4, 5, 6, 7, 8, 0, 0};
            default: return {0, 0, 0, 0, 0, 0, 0, 0};
        }
    }

    FixedAITable() = default;
    FixedAITable(Spiel* round, int type)
        : spiel(round), gameType(type), colorFactors(DefaultColorFactors(type)),
          weisSetting(IsSchieber(type) ? 0 : 1) {}

    Spiel* CurrentSpiel() override { return spiel; }
    int GameType() const override { return gameType; }
    std::span<const int> ColorFactors() const override { return colorFactors; }
    const std::array<std::string, 9>& CardColors() const override {
        return IsCoiffeur(gameType) ? CardDesk::COIFFEUR_CARD_COLORS : CardDesk::CARD_COLORS;
    }
    int WeisSetting() const override { return weisSetting; }
    bool Only3Colors() const override { return only3Colors; }
    GameTarget::Kind TargetKind() const override { return targetKind; }
    int GetOpenPoints(int team) const override { return openPoints[team == 1 ? 0 : 1]; }
    int NextPlayer() const override { return nextPlayer; }
    int SpielAnsagePoints(int seat) const override { return spielAnsagePoints[seat & 3]; }
    int TotalSpielPoints(int seat) const override { return totalSpielPoints[seat & 3]; }

    Spiel* spiel = nullptr;
    int gameType = 0;
    std::vector<int> colorFactors = DefaultColorFactors(0);
    int weisSetting = 0;
    bool only3Colors = true;
    GameTarget::Kind targetKind = GameTarget::Kind::Points;
    std::array<int, 2> openPoints{1000, 1000};
    int nextPlayer = 0;
    std::array<int, 4> spielAnsagePoints{};
    std::array<int, 4> totalSpielPoints{};
};

}  // namespace varnok
