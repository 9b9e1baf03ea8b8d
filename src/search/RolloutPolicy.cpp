// The quick card choice of the rollouts.
#include "search/RolloutPolicy.h"

namespace varnok {
namespace {

// No card of `others` beats `card` in its own colour.
bool IsTop(const std::array<std::uint8_t, CARD_COUNT>& force, CardMask others, CardId card) {
    // `force` must be the current trick's table, since Slalom turns the ranking. With no other
    // card of the colour the answer is true.
    for (CardMask o = others & ColorMask(ColorOf(card)); o; o &= o - 1)
        if (force[__builtin_ctzll(o)] > force[card]) return false;
    return true;
}

}  // namespace

// Scores every legal card and keeps the best; ties go to the lowest card id. At least one legal
// card is required, as the bit scan is undefined on zero.
CardId RolloutCard(const MaskRules& rules, const SearchState& s) {
    const PlayMode& mode = rules.Mode();
    const auto& force = mode.ForceIn(s.trickNo);
    const int seat = s.ToMove();
    const CardMask legal = rules.Legal(s);
    const CardMask others = s.Remaining() & ~s.hands[seat];
    const CardMask trumps = mode.TrumpMask();
    int bestScore = -1000000;
    CardId best = static_cast<CardId>(__builtin_ctzll(legal));
    auto consider = [&](CardId card, int score) {
        if (score > bestScore) {
            bestScore = score;
            best = card;
        }
    };
    if (s.trickCount == 0) {
        for (CardMask m = legal; m; m &= m - 1) {
            const auto card = static_cast<CardId>(__builtin_ctzll(m));
            const bool trump = (trumps & Bit(card)) != 0;
            // A top card of a plain colour is safe only while the others have no trumps.
            const bool safe = IsTop(force, others, card) && (trump || (others & trumps) == 0);
            // A safe plain ace scores 1046, a safe trump ace 1044, and unsafe leads at most 100.
            if (safe) consider(card, 1000 + mode.points[card] * 4 + (trump ? 0 : 2));
            else consider(card, 100 - mode.points[card] * 4 - force[card] / 4 - (trump ? 50 : 0));
        }
        return best;
    }
    const CardId winning = s.trick[s.bestIndex];
    const int winner = (s.leader + s.bestIndex) & 3;
    const bool partnerWins = TeamIndexOf(winner) == TeamIndexOf(seat);
    const bool last = s.trickCount == 3;
    // Seats still to play after this one.
    CardMask behind = 0;
    // With leader 2 and one card played, seat 3 moves and seats 0 and 1 are behind it.
    for (int k = s.trickCount + 1; k < 4; ++k) behind |= s.hands[(s.leader + k) & 3];
    const bool winnerSafe = last || IsTop(force, behind, winning);
    int trickPoints = rules.TrickPoints(s);
    for (CardMask m = legal; m; m &= m - 1) {
        const auto card = static_cast<CardId>(__builtin_ctzll(m));
        const bool trump = (trumps & Bit(card)) != 0;
        const int color = ColorOf(card), wColor = ColorOf(winning);
        const bool beats = (color == wColor && force[card] > force[winning]) ||
                           (color == mode.trumpColor && wColor != mode.trumpColor);
        if (partnerWins && winnerSafe) {
            // Gives the partner points but holds back trumps: a plain ace starts from 44, a trump
            // ten ends at -6.
            consider(card, mode.points[card] * 4 - (trump ? 40 : 0) - force[card] / 8);
        } else if (beats && (last || trickPoints + mode.points[card] >= 10 || IsTop(force, behind, card))) {
            // Takes the trick with the weakest card that will do. Force fits a byte, so this stays
            // above 244, while the discards below never exceed 0.
            consider(card, 500 - force[card] + (last ? mode.points[card] * 2 : 0));
        } else {
            consider(card, -mode.points[card] * 4 - force[card] / 4 - (trump ? 40 : 0) - (beats ? 10 : 0));
        }
    }
    return best;
}

// A started trick is always finished: `tricksLeft` 2 stops after seven complete tricks.
void RolloutUntil(const MaskRules& rules, SearchState& s, int tricksLeft) {
    while (!s.Over() && (s.trickCount != 0 || 9 - s.trickNo > tricksLeft)) rules.Play(s, RolloutCard(rules, s));
}

}  // namespace varnok
