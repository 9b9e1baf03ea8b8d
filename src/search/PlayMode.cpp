// Ranking and point tables of the trump modes.
#include "search/PlayMode.h"

namespace varnok {
namespace {

// Builds the point and force tables of a mode once, so the search can look cards up instead of
// working out their rank. Trump forces are indexed by rank: the jack's 100 and the nine's 99 stand
// above the ace's 95.
constexpr std::array<int, RANK_COUNT> TRUMP_FORCES = {51, 52, 53, 99, 55, 100, 75, 85, 95};

}  // namespace

PlayMode PlayMode::Of(TrumpfCode code, bool differenzler) {
    PlayMode mode;
    mode.code = code.WithoutRow();
    mode.differenzler = differenzler;
    mode.trumpColor = code.IsColor() ? code.color : -1;
    // The points follow the mode as chosen; a row digit changes nothing.
    const char letter = code.IsColor() ? 'a' : code.bottomUp ? 'u' : 'o';
    for (int id = 0; id < CARD_COUNT; ++id) {
        const auto card = static_cast<CardId>(id);
        const bool trump = ColorOf(card) == mode.trumpColor;
        int p = 0;
        // Each mode shares out 152 points: 62 in trump plus three times 30, or four times 38
        // without trump. Bottom-up, the six takes over the ace's 11.
        switch (RankIndexOf(card)) {
            case RANK_6: p = letter == 'u' ? 11 : 0; break;
            case RANK_7: p = 0; break;
            case RANK_8: p = letter != 'a' ? 8 : 0; break;
            case RANK_9: p = trump ? 14 : 0; break;
            case RANK_10: p = 10; break;
            case RANK_JACK: p = trump ? 20 : 2; break;
            case RANK_QUEEN: p = 3; break;
            case RANK_KING: p = 4; break;
            default: p = letter == 'u' ? 0 : 11; break;
        }
        mode.points[id] = static_cast<std::uint8_t>(p);
        const int v = RankValueOf(card);
        mode.force[0][id] = static_cast<std::uint8_t>(trump ? TRUMP_FORCES[RankIndexOf(card)] : v);
        // Bottom-up reverses the plain ranking: values 10 and 20 become 41 and 31. Trumps keep
        // their order.
        mode.force[1][id] = static_cast<std::uint8_t>(trump ? TRUMP_FORCES[RankIndexOf(card)] : 51 - v);
    }
    return mode;
}

// A text that yields no trump code gives no mode.
std::optional<PlayMode> PlayMode::FromCode(std::string_view roundCode, bool differenzler) {
    const TrumpfCode code = TrumpfCode::FromText(roundCode);
    if (code.IsNone()) return std::nullopt;
    return Of(code, differenzler);
}

}  // namespace varnok
