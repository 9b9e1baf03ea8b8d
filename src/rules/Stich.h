// One trick: its cards in play order, the lead, the winner and the points.
#pragma once

#include <string>
#include <string_view>

#include "rules/Card.h"

namespace varnok {

class Spiel;

class Stich {
public:
    Stich() = default;
    explicit Stich(Spiel* owner) : spiel(owner) {}

    // Defined with the round (Spiel.h): every played card passes here.
    inline void AddCard(Card* card);
    void AddPoints(int value) { points += value; }
    // Seat of the last card of that name in the trick; 0 when it is not in the trick.
    int GetPlayerFromCard(std::string_view cardName) const;
    int GetPlayerFromCard(CardId id) const;
    int GetWinnerCardIndex() const {
        if (cachedCount_ == static_cast<int>(cards.size()) && cachedCount_ > 0) return winnerIndex_;
        return DecideWinnerCardIndex();
    }
    int GetWinnerPlayer() const { return (vorhandPlayer + GetWinnerCardIndex()) % 4; }
    // The seat that would win if `seat` laid `id` now; the trick is left as it is.
    int WinnerPlayerWith(CardId id, int seat) const;
    // Records the winner; the table tints the cards from it.
    void ShowWinnerCard(int winner) { winnerPlayer = winner; }

    bool IsComplete() const { return cards.size() == 4; }
    int VorhandColorIndex() const { return vorhandColor; }
    bool HasCard(CardId id) const;

    int winnerPlayer = -1;
    int vorhandPlayer = -1;
    int points = 0;
    InlineVector<Card*, 4> cards;
    int vorhandColor = -1;  // colour 0..3 of the led card, -1 until the first card
    Card* vorhandCard = nullptr;
    bool hasTrumpferPlayed = false;
    Spiel* spiel = nullptr;

private:
    // The winner so far, kept up to date card by card under the mode the trick is played in
    // (a Slalom round flips its mode for the next trick, which must not change this one).
    int winnerIndex_ = 0;
    int cachedCount_ = 0;  // cards the cached winner has seen
    int bestForce_ = 0;
    int bestColor_ = -1;
    TrumpfCode mode_;
    inline int ForceOf(CardId id) const;
    int DecideWinnerCardIndex() const;
};

}  // namespace varnok
