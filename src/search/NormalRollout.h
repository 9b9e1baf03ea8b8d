// Plays a sampled deal on with the rule-based computer players: the round is replayed on the
// rules core from its first card, so they decide exactly as at a real table.
#pragma once

#include <memory>
#include <optional>

#include "players/AI.h"
#include "players/AIDifferenzler.h"
#include "players/AISituation.h"
#include "search/DoubleDummySolver.h"
#include "search/SeatKnowledge.h"

namespace varnok {

class NormalRollout {
public:
    explicit NormalRollout(const SeatKnowledge& knowledge);
    // The rollout keeps a reference: a temporary view would dangle.
    explicit NormalRollout(SeatKnowledge&&) = delete;

    // From the deal's current hands: the known cards again, then `card` by the seat to move,
    // then the rule-based players until at most `tricksLeft` tricks remain. Nothing when the
    // sampled hands cannot have played the known cards.
    std::optional<SearchState> Run(const SearchState& deal, std::optional<CardId> card, int tricksLeft);
    // The same to the end of the round, except that once at most `guidedTricks` tricks remain
    // the seats of `team` play the solver's best card on the open hands while the others go on
    // as the rule-based players: the end game against the players as they are, not as perfect
    // ones.
    std::optional<SearchState> RunGuided(const SearchState& deal, std::optional<CardId> card, int guidedTricks, int team,
                                         DoubleDummySolver& solver);
    // The rule-based trump choice of `seat` on the deal's hands (after `schiebePlayer` passed).
    std::string RuleBasedTrumpf(const SearchState& deal, int seat, int schiebePlayer);

    // Schieber: the rule-based trump choice on the deal's hands names the trump that was
    // chosen (and the pass that was made). Samples that agree model the other seats better.
    // With `partnerToo` the partner's choice and pass count as well.
    bool ChoiceAgrees(const SearchState& deal, bool partnerToo = false);

    // How many of the played cards of the seats in `modelled` (a bit per seat) the rule-based
    // players would have played on the deal's hands.
    int AgreeingCards(const SearchState& deal, unsigned modelled);
    // The same per seat (`cards`), and whether the melds the table would show on the deal's
    // hands are the ones the seat saw shown. `cards` is empty when the deal cannot have been
    // played.
    struct Agreement {
        std::optional<std::array<int, 4>> cards;
        bool melds = true;
    };
    Agreement Agree(const SearchState& deal);
    // The played cards of the seats in `modelled`.
    int PlayedCards(unsigned modelled) const {
        int n = 0;
        for (int seat = 0; seat < 4; ++seat)
            if (modelled & (1u << seat)) n += __builtin_popcountll(playedBy_[seat]);
        return n;
    }

    // The rule-based players' card for the seat to move on the deal's hands.
    std::optional<CardId> RuleBasedCard(const SearchState& deal);

private:
    // The round dealt anew on the deal's hands with the played cards given back, trump set.
    AISituation& BeginRound(const SearchState& deal);
    // The round begun on the deal with the known cards and `card` played; null when the hands
    // cannot have played them.
    AISituation* Replayed(const SearchState& deal, std::optional<CardId> card);
    // Tricks of the round in `sit_` not yet complete.
    int TricksRemaining() const;
    // The round in `sit_` as card masks.
    SearchState CurrentState() const;

    const SeatKnowledge& knowledge_;
    std::array<CardMask, 4> playedBy_{};
    std::unique_ptr<AISituation> sit_;
    AI ai_;
    AIDifferenzler differenzler_;
};

}  // namespace varnok
