// Determinized search for the card to play.
#include "search/StrongPlayer.h"

#include <array>
#include <cstdlib>
#include <memory>

#include "rules/CardDesk.h"
#include "search/DealSampler.h"
#include "search/NormalRollout.h"
#include "search/RolloutPolicy.h"

namespace varnok {
namespace {

// A seed from what the seat knows, so the same situation asks the same questions.
std::uint64_t SituationSeed(const SeatKnowledge& k, std::uint64_t seed) {
    std::uint64_t h = seed * 0x9E3779B97F4A7C15ull ^ k.hand;
    for (CardId c : k.played) h = (h ^ c) * 0x100000001B3ull;
    return h ^ (std::uint64_t(k.seat) << 56) ^ (std::uint64_t(k.firstLeader) << 60);
}

}  // namespace

TeamObjective StrongPlayer::ObjectiveFor(const SeatKnowledge& k) {
    TeamObjective objective;
    objective.matchBonus = !IsDifferenzler(k.gameType);
    if (IsCoiffeur(k.gameType) && k.trumpfPlayer >= 0)
        objective.weights = TeamIndexOf(k.trumpfPlayer) == 0 ? std::array<int, 2>{1, 0} : std::array<int, 2>{0, 1};
    return objective;
}

std::optional<CardId> StrongPlayer::ChooseCard(const SeatKnowledge& k, const StrongOptions& options,
                                               std::string* error) {
    const auto round = PublicRound::Replay(k, error);
    if (!round) return std::nullopt;
    if (round->state.ToMove() != k.seat) {
        if (error) *error = "seat " + std::to_string(k.seat) + " is not to play";
        return std::nullopt;
    }
    const MaskRules rules(k.mode);
    const CardMask legal = rules.Legal(round->state, k.hand);
    if (legal == 0) {
        if (error) *error = "the seat holds no card";
        return std::nullopt;
    }
    if (__builtin_popcountll(legal) == 1) return static_cast<CardId>(__builtin_ctzll(legal));
    // Cards that are the same for the rest of the round whatever the others hold.
    const CardMask stillInPlay = ALL_CARDS & ~round->state.gone;
    const CardMask tried = DropEquivalentCards(legal, stillInPlay, k.mode);
    if (__builtin_popcountll(tried) == 1) return static_cast<CardId>(__builtin_ctzll(tried));

    DoubleDummySolver solver(rules, ObjectiveFor(k));
    const DealSampler sampler(*round);
    Xoshiro256 rng;
    rng.Seed(SituationSeed(k, options.seed));
    const int sign = TeamIndexOf(k.seat) == 0 ? 1 : -1;
    std::array<long long, CARD_COUNT> total{};
    const int tricksLeft = 9 - round->state.trickNo;
    std::unique_ptr<NormalRollout> rollout;
    if (options.ruleBasedRollouts) rollout = std::make_unique<NormalRollout>(k);
    for (int i = 0; i < std::max(1, options.iterations); ++i) {
        SearchState deal = sampler.Sample(rng);
        // Prefer deals on which the others would have chosen (and passed) as they did.
        for (int tries = 1; rollout && tries < options.modelTries && !rollout->ChoiceAgrees(deal); ++tries)
            deal = sampler.Sample(rng);
        solver.NewDeal();
        const bool differenzler = IsDifferenzler(k.gameType);
        if (!differenzler && tricksLeft <= options.exactTricks) {
            std::array<int, CARD_COUNT> values{};
            solver.MoveValues(deal, values);
            for (CardMask m = tried; m; m &= m - 1) total[__builtin_ctzll(m)] += sign * values[__builtin_ctzll(m)];
            continue;
        }
        // Play each card, let the players play on, and solve the last tricks exactly. In
        // Differenzler every seat plays for itself: a card is judged by how near the seat ends
        // to its announcement.
        const int horizon = differenzler ? 0 : options.exactTricks - 1;
        std::array<int, CARD_COUNT> values{};
        bool replayed = true;
        for (CardMask m = tried; m && replayed; m &= m - 1) {
            const auto card = static_cast<CardId>(__builtin_ctzll(m));
            SearchState s = deal;
            if (rollout) {
                const auto played = rollout->Run(deal, card, horizon);
                if (!played) {
                    replayed = false;
                    break;
                }
                s = *played;
            } else {
                rules.Play(s, card);
                RolloutUntil(rules, s, horizon);
            }
            if (differenzler) {
                values[card] = -std::abs(k.ansage[k.seat] - s.seatPoints[k.seat]);
            } else {
                int v = solver.TakenValue(s);
                if (!s.Over()) v += solver.Exact(s, 0);
                values[card] = sign * v;
            }
        }
        if (!replayed) continue;
        for (CardMask m = tried; m; m &= m - 1) total[__builtin_ctzll(m)] += values[__builtin_ctzll(m)];
    }
    CardId best = static_cast<CardId>(__builtin_ctzll(tried));
    for (CardMask m = tried; m; m &= m - 1) {
        const auto card = static_cast<CardId>(__builtin_ctzll(m));
        if (total[card] > total[best]) best = card;
    }
    return best;
}

}  // namespace varnok
