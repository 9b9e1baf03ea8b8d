#include "rules/Stich.h"

#include "rules/Spiel.h"

namespace varnok {

bool Stich::HasCard(CardId id) const {
    for (const Card* c : cards)
        if (c->id == id) return true;
    return false;
}

int Stich::GetPlayerFromCard(CardId id) const {
    for (int i = static_cast<int>(cards.size()) - 1; i >= 0; --i)
        if (cards[i]->id == id) return (vorhandPlayer + i) % 4;
    return 0;
}

int Stich::GetPlayerFromCard(std::string_view cardName) const {
    auto id = ParseCardName(cardName);
    return id ? GetPlayerFromCard(*id) : 0;
}

int Stich::WinnerPlayerWith(CardId id, int seat) const {
    if (cards.empty()) return seat;
    // The trick's own mode once it has one (Slalom turns the round's mode for the next trick).
    const TrumpfCode& mode = cachedCount_ == static_cast<int>(cards.size()) ? mode_ : spiel->trumpfColor;
    auto force = [&](CardId c) {
        const int rank = RankIndexOf(c);
        if (ColorOf(c) == mode.color) return Spiel::TRUMPF_FORCES[rank];
        return mode.bottomUp ? 51 - RANK_VALUES[rank] : RANK_VALUES[rank];
    };
    const CardId best = cards[GetWinnerCardIndex()]->id;
    const int bestColor = ColorOf(best), color = ColorOf(id);
    const bool wins = (color == bestColor && force(id) > force(best)) || (color == mode.color && bestColor != mode.color);
    return wins ? seat : GetWinnerPlayer();
}

int Stich::DecideWinnerCardIndex() const {
    if (cards.empty()) return 0;
    // The cards were changed without AddCard: decide again under the round's mode.
    const TrumpfCode& mode = spiel->trumpfColor;
    auto force = [&](CardId id) {
        const int rank = RankIndexOf(id);
        if (ColorOf(id) == mode.color) return Spiel::TRUMPF_FORCES[rank];
        return mode.bottomUp ? 51 - RANK_VALUES[rank] : RANK_VALUES[rank];
    };
    int bestForce = force(cards[0]->id), bestColor = ColorOf(cards[0]->id), winner = 0;
    for (int i = 1; i < static_cast<int>(cards.size()); ++i) {
        const CardId id = cards[i]->id;
        const int color = ColorOf(id), f = force(id);
        // A stronger card of the best colour wins, and the first trump beats any other colour.
        if ((color == bestColor && f > bestForce) || (color == mode.color && bestColor != mode.color)) {
            winner = i;
            bestForce = f;
            bestColor = color;
        }
    }
    return winner;
}

}  // namespace varnok
