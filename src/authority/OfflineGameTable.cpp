// The table's default computer decisions for the authority.
#include "authority/OfflineGameTable.h"

#include <array>

#include "platform/Debug.h"
#include "players/AIDifferenzler.h"
#include "players/AITrumpf.h"
#include "players/ScoreBoardAITable.h"
#include "rules/PlayerController.h"
#include "scoring/ScoreBoardModel.h"

namespace varnok {

Spiel::Players OfflineGameTable::Players() {
    return {&Player(0), &Player(1), &Player(2), &Player(3)};
}

std::string OfflineGameTable::ComputerTrumpf(int seat, std::span<const int> colorFactors) {
    ScoreBoardAITable view(ScoreBoard(), colorFactors);
    return AITrumpf::SetTrumpfColor(Player(seat), view);
}

std::string SimpleComputerTrumpf(const ScoreBoardModel& board, std::span<const int> colorFactors,
                                 const PlayerController& player) {
    const auto& modes = board.GetCardColors();
    const auto factor = [&](int position) {
        return position < static_cast<int>(colorFactors.size()) ? colorFactors[position] : 0;
    };
    int best = -1;
    int bestCount = -1;
    for (int color = 0; color < 4; ++color) {
        if (factor(color) < 1) continue;
        int count = 0;
        for (const Card* card : player.cardStack)
            if (ColorOf(card->id) == color) ++count;
        if (count > bestCount) {
            best = color;
            bestCount = count;
        }
    }
    if (best >= 0) return modes[best];
    if (IsCoiffeur(board.gameType)) {
        // Positions 6 and 7 of a Coiffeur factor list are the rows 7 and 8, not Slalom.
        for (int position = 4; position < 6; ++position)
            if (factor(position) >= 1) return modes[position];
        if (factor(6) >= 1) return "7" + modes[0];
        if (factor(7) >= 1) return "8" + modes[0];
    } else {
        for (int position = 4; position < 8; ++position)
            if (factor(position) >= 1) return modes[position];
    }
    Debug::LogError("SimpleComputerTrumpf: no mode is open for seat " +
                    std::to_string(player.playerNumber));
    return std::string(AI_PASS);
}

int OfflineGameTable::ComputerAnsage(int seat) {
    const Spiel* spiel = ScoreBoard().CurrentSpiel();
    if (!spiel) return 0;
    return AIDifferenzler::GetAnsagePoints(Player(seat).handMask, seat, *spiel, "-");
}

}  // namespace varnok
