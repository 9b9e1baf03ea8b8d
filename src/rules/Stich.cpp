#include "rules/Stich.h"

#include "rules/Spiel.h"

namespace varnok {

void Stich::AddCard(Card* card) {
    cards.push_back(card);
    card->points = spiel->GetCardPoint(card->id);
    card->isBock = spiel->IsHighestColorCard(card->id);
    points += card->points;
    spiel->playedMask |= Bit(card->id);
    const int color = ColorOf(card->id);
    if (cards.size() == 1) {
        vorhandColor = color;
        vorhandCard = card;
        vorhandPlayer = card->playerNumber;
        mode_ = spiel->trumpfColor;
        winnerIndex_ = 0;
        bestForce_ = ForceOf(card->id);
        bestColor_ = color;
        cachedCount_ = 1;
    } else if (cachedCount_ == static_cast<int>(cards.size()) - 1) {
        const int force = ForceOf(card->id);
        if ((color == bestColor_ && force > bestForce_) || (color == mode_.color && bestColor_ != mode_.color)) {
            winnerIndex_ = static_cast<int>(cards.size()) - 1;
            bestForce_ = force;
            bestColor_ = color;
        }
        cachedCount_ = static_cast<int>(cards.size());
    }
    // The card just added is the last of its name in the trick.
    hasTrumpferPlayed = spiel->trumpfPlayer == (vorhandPlayer + static_cast<int>(cards.size()) - 1) % 4;
}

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

int Stich::ForceOf(CardId id) const {
    const int rank = RankIndexOf(id);
    if (ColorOf(id) == mode_.color) return Spiel::TRUMPF_FORCES[rank];
    return mode_.bottomUp ? 51 - RANK_VALUES[rank] : RANK_VALUES[rank];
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
