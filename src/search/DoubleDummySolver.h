// An exact solver of a round whose four hands are all known (double dummy): alpha-beta over the
// card masks with a transposition table at trick starts and equivalent cards played once.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "search/SearchState.h"

namespace varnok {

// What the two teams play for: team 0 (seats 0, 2) maximises weight0 * its points minus
// weight1 * the other team's points. Schieber weighs both teams' points, Coiffeur only the
// trump team's.
struct TeamObjective {
    std::array<int, 2> weights{1, 1};
    bool matchBonus = true;
};

class DoubleDummySolver {
public:
    static constexpr int INF = 10000;

    DoubleDummySolver(const MaskRules& rules, TeamObjective objective);

    // Forgets the stored positions; call before solving another deal (the table assumes that
    // every card keeps its owner).
    void NewDeal();
    // The value of the rest of the round from team 0's view, exact when it lies inside
    // (alpha, beta), otherwise a bound on the side it left.
    int Value(const SearchState& s, int alpha = -INF, int beta = INF);
    // The exact value, found by null-window probes from a guess.
    int Exact(const SearchState& s, int guess = 0);
    // Exact value (team 0's view) of each card the seat to move may play; cards not allowed
    // are left untouched.
    void MoveValues(const SearchState& s, std::array<int, CARD_COUNT>& values);
    // The weighted points of the completed tricks from team 0's view, bonuses included.
    int TakenValue(const SearchState& s) const;

    std::uint64_t nodes = 0;

private:
    struct Entry {
        std::uint64_t key = 0;
        std::uint32_t generation = 0;
        std::int16_t lower = 0, upper = 0;
        std::uint8_t best = 0xFF;
    };
    static constexpr int TABLE_BITS = 17;

    int Search(const SearchState& s, int alpha, int beta);
    // Value for team 0 of the trick just completed (from `before` to `after`).
    int TrickDelta(const SearchState& after, int winner, int points) const;
    // The moves worth trying, best guess first; returns their number.
    int OrderMoves(const SearchState& s, CardMask legal, std::uint8_t hint, CardId* out) const;
    static CardMask DropEquivalent(const SearchState& s, CardMask legal, CardMask gone, const PlayMode& mode);

    const MaskRules& rules_;
    TeamObjective objective_;
    std::vector<Entry> table_;
    std::uint32_t generation_ = 1;
};

// Cards of one seat that are interchangeable for the rest of the round: no card still in play
// lies between them in the ranking and they are worth the same. Keeps one of each group.
CardMask DropEquivalentCards(CardMask legal, CardMask stillInPlay, const PlayMode& mode);

}  // namespace varnok
