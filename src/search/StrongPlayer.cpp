// Determinized search for the card to play.
#include "search/StrongPlayer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numeric>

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

// The seat's nine cards and the other 27 shuffled to the other seats, nine each.
SearchState DealTheOthers(CardMask hand, int seat, Xoshiro256& rng) {
    std::array<CardId, CARD_COUNT> rest;
    int count = 0;
    for (CardMask m = ALL_CARDS & ~hand; m; m &= m - 1) rest[count++] = static_cast<CardId>(__builtin_ctzll(m));
    for (int i = count - 1; i > 0; --i) std::swap(rest[i], rest[rng() % (i + 1)]);
    SearchState deal;
    deal.hands[seat] = hand;
    for (int i = 0, other = 0; other < 4; ++other) {
        if (other == seat) continue;
        for (int j = 0; j < 9; ++j) deal.hands[other] |= Bit(rest[i++]);
    }
    return deal;
}

// Team 0's value of a position: the tricks taken and the rest of the round solved exactly.
int SolvedValue(DoubleDummySolver& solver, const SearchState& s) {
    int v = solver.TakenValue(s);
    if (!s.Over()) v += solver.Exact(s, 0);
    return v;
}

// A mode's rules and solver, kept over all the deals of a choice: a solver's table is
// megabytes, too much to set up for every deal.
struct ModeSolver {
    ModeSolver(const PlayMode& mode, TeamObjective objective) : rules(mode), solver(rules, objective) {}
    MaskRules rules;
    DoubleDummySolver solver;
};

// "a".."d", "u", "o", "us", "os".
std::string TrumpfCodeTextOf(const PlayMode& mode) { return mode.code.Text(); }

}  // namespace

StrongOptions OptionsForBudget(double msPerMove, StrongOptions base) {
    constexpr double CARD_DEALS_PER_MS = 2.5;
    constexpr double TRUMPF_DEALS_PER_MS = 4.0;
    constexpr int MAX_DEALS = 100000;
    const double ms = std::clamp(msPerMove, 0.0, double(MAX_DEALS));
    base.iterations = std::clamp(static_cast<int>(std::lround(ms * CARD_DEALS_PER_MS)), 1, MAX_DEALS);
    base.trumpfIterations = std::clamp(static_cast<int>(std::lround(ms * TRUMPF_DEALS_PER_MS)), 1, 200);
    base.searchTrumpf = base.searchTrumpf && base.trumpfIterations >= 50;
    return base;
}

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
    // Deals to judge the cards on. With the rule-based model, more are drawn and those on which
    // the opponents would have played (and chosen the trump) as they did are kept.
    const int iterations = std::max(1, options.iterations);
    std::vector<SearchState> deals;
    std::vector<long long> weights;  // per deal; all 1 unless agreementHalfLife is set
    if (rollout && options.modelCandidates > 1 && !k.played.empty()) {
        const unsigned opponents = TeamIndexOf(k.seat) == 0 ? 0b1010u : 0b0101u;
        const int partner = PartnerOf(k.seat);
        // How well a deal agrees with what the others did, in halves of an opponent's card, and
        // whether it can have been played at all (ranked last when not).
        auto scoreOf = [&](const SearchState& deal) {
            const NormalRollout::Agreement a = rollout->Agree(deal);
            const int choice = rollout->ChoiceAgrees(deal, options.partnerChoice) ? options.choiceWeight : 0;
            if (!a.cards) return std::pair<int, bool>(choice - 2, false);
            int score = choice;
            for (int seat = 0; seat < 4; ++seat)
                if (opponents & (1u << seat)) score += (*a.cards)[seat] * 2;
            score += (*a.cards)[partner] * options.partnerWeight;
            if (!a.melds) score = std::max(0, score - options.meldWeight);
            return std::pair<int, bool>(score, true);
        };
        std::vector<std::pair<int, int>> ranked;  // (-agreement, draw order)
        std::vector<SearchState> drawn;
        for (int i = 0; i < iterations * options.modelCandidates; ++i) {
            drawn.push_back(sampler.Sample(rng));
            ranked.emplace_back(-scoreOf(drawn.back()).first, i);
        }
        std::sort(ranked.begin(), ranked.end());
        const int full = rollout->PlayedCards(opponents) * 2 + rollout->PlayedCards(1u << partner) * options.partnerWeight +
                         options.choiceWeight;
        std::array<int, 3> others{};
        for (int s = 0, n = 0; s < 4; ++s)
            if (s != k.seat) others[n++] = s;
        auto pick = [&](CardMask m) {
            int n = static_cast<int>(rng() % __builtin_popcountll(m));
            for (; n > 0; --n) m &= m - 1;
            return static_cast<CardId>(__builtin_ctzll(m));
        };
        for (int i = 0; i < iterations; ++i) {
            SearchState deal = drawn[ranked[i].second];
            int score = -ranked[i].first;
            for (int t = 0; t < options.modelSwaps && score < full; ++t) {
                const int a = others[rng() % 3];
                int b = others[rng() % 3];
                if (a == b) b = others[(std::find(others.begin(), others.end(), a) - others.begin() + 1) % 3];
                const CardMask fromA = deal.hands[a] & round->unseen & ~round->cannotHold[b];
                const CardMask fromB = deal.hands[b] & round->unseen & ~round->cannotHold[a];
                if (!fromA || !fromB) continue;
                const CardId ca = pick(fromA), cb = pick(fromB);
                SearchState next = deal;
                next.hands[a] ^= Bit(ca) | Bit(cb);
                next.hands[b] ^= Bit(ca) | Bit(cb);
                const auto [nextScore, possible] = scoreOf(next);
                if (possible && nextScore >= score) {
                    deal = next;
                    score = nextScore;
                }
            }
            deals.push_back(deal);
            long long w = 1;
            if (options.agreementHalfLife > 0)
                w = std::llround(1024.0 * std::exp2(-std::max(0, full - score) / double(options.agreementHalfLife)));
            weights.push_back(std::max(1LL, w));
        }
    } else {
        for (int i = 0; i < iterations; ++i) {
            SearchState deal = sampler.Sample(rng);
            // Prefer deals on which the others would have chosen (and passed) as they did.
            for (int tries = 1; rollout && tries < options.modelTries && !rollout->ChoiceAgrees(deal, options.partnerChoice); ++tries)
                deal = sampler.Sample(rng);
            deals.push_back(deal);
            weights.push_back(1);
        }
    }
    if (options.trueHands)
        for (SearchState& d : deals)
            for (int s = 0; s < 4; ++s)
                if (s != k.seat) d.hands[s] = (*options.trueHands)[s];
    const bool differenzler = IsDifferenzler(k.gameType);
    // Guided: every card is played on to the end, the opponents as the rule-based players, the
    // own team by the solver once the end game is reached.
    const bool guided = !differenzler && options.modelEndgame && rollout;
    // Otherwise each card is played, the players play on, and the solver finishes the last
    // tricks. In Differenzler every seat plays for itself: a card is judged by how near the seat
    // ends to its announcement.
    const int horizon = differenzler ? 0 : options.exactTricks - 1;
    for (std::size_t d = 0; d < deals.size(); ++d) {
        const SearchState& deal = deals[d];
        const long long weight = weights[d];
        solver.NewDeal();
        if (!guided && !differenzler && tricksLeft <= options.exactTricks) {
            std::array<int, CARD_COUNT> values{};
            solver.MoveValues(deal, values);
            for (CardMask m = tried; m; m &= m - 1) total[__builtin_ctzll(m)] += weight * sign * values[__builtin_ctzll(m)];
            continue;
        }
        std::array<int, CARD_COUNT> values{};
        bool replayed = true;
        for (CardMask m = tried; m && replayed; m &= m - 1) {
            const auto card = static_cast<CardId>(__builtin_ctzll(m));
            SearchState s = deal;
            if (rollout) {
                const auto played = guided ? rollout->RunGuided(deal, card, horizon, TeamIndexOf(k.seat), solver)
                                           : rollout->Run(deal, std::optional<CardId>(card), horizon);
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
                values[card] = sign * SolvedValue(solver, s);
            }
        }
        if (!replayed) continue;
        for (CardMask m = tried; m; m &= m - 1) total[__builtin_ctzll(m)] += weight * values[__builtin_ctzll(m)];
    }
    if (rollout && options.ruleBasedBonus != 0 && !deals.empty()) {
        if (const auto own = rollout->RuleBasedCard(deals.front()); own && (tried & Bit(*own)))
            total[*own] += static_cast<long long>(options.ruleBasedBonus) *
                         std::accumulate(weights.begin(), weights.end(), 0LL);
    }
    CardId best = static_cast<CardId>(__builtin_ctzll(tried));
    for (CardMask m = tried; m; m &= m - 1) {
        const auto card = static_cast<CardId>(__builtin_ctzll(m));
        if (total[card] > total[best]) best = card;
    }
    return best;
}

std::array<double, 6> StrongPlayer::CoiffeurModePoints(CardMask hand, int seat, int weisSetting,
                                                      const StrongOptions& options) {
    static constexpr std::array<const char*, 6> MODES = {"a", "b", "c", "d", "o", "u"};
    std::array<SeatKnowledge, 6> views;
    std::array<std::unique_ptr<NormalRollout>, 6> rollouts;
    std::array<std::unique_ptr<ModeSolver>, 6> solvers;
    for (int m = 0; m < 6; ++m) {
        SeatKnowledge& k = views[m];
        k.mode = PlayMode::Of(TrumpfCode::FromText(MODES[m]), false);
        k.gameType = GAME_TYPE_COIFFEUR;
        k.seat = seat;
        k.hand = hand;
        k.trumpfPlayer = seat;
        k.firstLeader = seat;
        k.colorFactors = FixedAITable::DefaultColorFactors(GAME_TYPE_COIFFEUR);
        k.weisSetting = weisSetting;
        rollouts[m] = std::make_unique<NormalRollout>(k);
        solvers[m] = std::make_unique<ModeSolver>(k.mode, ObjectiveFor(k));
    }
    Xoshiro256 rng;
    rng.Seed(options.seed * 0x9E3779B97F4A7C15ull ^ hand ^ (std::uint64_t(seat) << 40) ^ (0xC0ull << 52));
    const int samples = std::max(1, options.trumpfIterations);
    const int horizon = std::max(0, options.trumpfExactTricks - 1);
    const int sign = TeamIndexOf(seat) == 0 ? 1 : -1;
    std::array<long long, 6> sum{};
    for (int n = 0; n < samples; ++n) {
        SearchState deal = DealTheOthers(hand, seat, rng);
        deal.leader = seat;
        for (int m = 0; m < 6; ++m) {
            const auto played = rollouts[m]->Run(deal, std::nullopt, horizon);
            if (!played) continue;
            DoubleDummySolver& solver = solvers[m]->solver;
            solver.NewDeal();
            sum[m] += sign * SolvedValue(solver, *played);
        }
    }
    std::array<double, 6> mean{};
    for (int m = 0; m < 6; ++m) mean[m] = double(sum[m]) / samples;
    return mean;
}

std::string StrongPlayer::ChooseCoiffeurTrumpf(CardMask hand, int seat, const std::vector<int>& colorFactors,
                                               int weisSetting, bool mayPass, const StrongOptions& options) {
    static constexpr std::array<const char*, 6> MODES = {"a", "b", "c", "d", "o", "u"};
    auto factor = [&](int row) { return row < static_cast<int>(colorFactors.size()) ? colorFactors[row] : 0; };
    const std::array<double, 6> points = CoiffeurModePoints(hand, seat, weisSetting, options);
    std::array<double, 6> better{};
    int bestMode = 0;
    for (int m = 0; m < 6; ++m) {
        better[m] = points[m] - COIFFEUR_AVERAGE_POINTS[m];
        if (better[m] > better[bestMode]) bestMode = m;
    }
    bool otherRows = false;
    for (int row = 0; row < 6; ++row) otherRows = otherRows || factor(row) > 0;
    const bool wildRows = !otherRows || better[bestMode] >= options.coiffeurWildRowAbove;
    std::string choice;
    double top = 0;
    for (int row = 0; row < 8; ++row) {
        const int f = factor(row);
        if (f <= 0 || (row >= 6 && !wildRows)) continue;
        const int mode = row < 6 ? row : bestMode;
        const double value = f * better[mode];
        if (choice.empty() || value > top) {
            top = value;
            choice = row < 6 ? std::string(MODES[row]) : std::to_string(row + 1) + MODES[mode];
        }
    }
    if (choice.empty()) return mayPass ? std::string(AI_PASS) : std::string("a");
    if (mayPass && top <= options.coiffeurPassBelow) return std::string(AI_PASS);
    return choice;
}

int StrongPlayer::ChooseAnsage(CardMask hand, int seat, int leader, std::string_view trumpf,
                               const StrongOptions& options) {
    AISituation sit(GAME_TYPE_DIFFERENZLER, 0);
    sit.NewRound({}, 0);
    sit.spiel().SetTrumpf(sit.table.Players(), std::string(trumpf), 0, 1, GAME_TYPE_DIFFERENZLER, sit.board.colorFactors);
    const int ruleBased = AIDifferenzler::GetAnsagePoints(hand, seat, sit.spiel(), "-");
    if (options.ansageIterations <= 0) return ruleBased;
    SeatKnowledge k;
    k.mode = PlayMode::Of(TrumpfCode::FromText(std::string(trumpf)), true);
    k.gameType = GAME_TYPE_DIFFERENZLER;
    k.seat = seat;
    k.hand = hand;
    k.trumpfPlayer = 0;
    k.firstLeader = leader & 3;
    NormalRollout rollout(k);
    Xoshiro256 rng;
    rng.Seed(options.seed * 0x9E3779B97F4A7C15ull ^ hand ^ (std::uint64_t(seat) << 40) ^ (std::uint64_t(leader & 3) << 44) ^
             (0xA5ull << 52));
    std::vector<int> taken;
    for (int n = 0; n < options.ansageIterations; ++n) {
        SearchState deal = DealTheOthers(hand, seat, rng);
        deal.leader = k.firstLeader;
        // Every seat aims at what the rule-based players would announce on its cards.
        for (int s = 0; s < 4; ++s)
            k.ansage[s] = s == seat ? ruleBased : AIDifferenzler::GetAnsagePoints(deal.hands[s], s, sit.spiel(), "-");
        if (const auto played = rollout.Run(deal, std::nullopt, 0)) taken.push_back(played->seatPoints[seat]);
    }
    if (taken.empty()) return ruleBased;
    const auto median = taken.begin() + static_cast<std::ptrdiff_t>((taken.size() - 1) / 2);
    std::nth_element(taken.begin(), median, taken.end());
    return *median;
}

std::string StrongPlayer::ChooseTrumpf(CardMask hand, int seat, int leader, const std::vector<int>& colorFactors,
                                      int weisSetting, bool mayPass, const StrongOptions& options) {
    static constexpr std::array<const char*, 8> MODES = {"a", "b", "c", "d", "u", "o", "us", "os"};
    std::vector<int> open;
    for (int i = 0; i < 8 && i < static_cast<int>(colorFactors.size()); ++i)
        if (colorFactors[i] > 0) open.push_back(i);
    if (open.empty()) return MODES[0];
    auto modeIndex = [&](std::string_view code) {
        for (int i = 0; i < 8; ++i)
            if (code == MODES[i]) return i;
        return -1;
    };
    // One view per chooser and mode; the rollouts replay from the first card.
    auto knowledge = [&](int mode, int chooser) {
        SeatKnowledge k;
        k.mode = PlayMode::Of(TrumpfCode::FromText(MODES[mode]), false);
        k.gameType = 0;
        k.seat = seat;
        k.hand = hand;
        k.trumpfPlayer = chooser;
        k.schiebePlayer = chooser == seat ? -1 : seat;
        k.firstLeader = k.mode.code.IsSlalom() ? chooser : leader;
        k.colorFactors = colorFactors;
        k.weisSetting = weisSetting;
        return k;
    };
    Xoshiro256 rng;
    rng.Seed(options.seed * 0x9E3779B97F4A7C15ull ^ hand ^ (std::uint64_t(seat) << 40) ^ (mayPass ? 1ull << 50 : 0));
    const int samples = std::max(1, options.trumpfIterations > 0 ? options.trumpfIterations : options.iterations / 2);
    const int horizon = std::max(0, options.trumpfExactTricks - 1);
    const int partner = PartnerOf(seat);
    const int sign = TeamIndexOf(seat) == 0 ? 1 : -1;
    std::array<long long, 8> own{};
    long long passed = 0;
    std::array<std::unique_ptr<ModeSolver>, 8> solvers;
    // The value of a deal played out in a mode, for the seat's team, with the Stoecke.
    auto playOut = [&](const SeatKnowledge& k, const SearchState& deal) {
        NormalRollout rollout(k);
        SearchState s = deal;
        s.leader = k.firstLeader;
        const int m = std::max(0, modeIndex(TrumpfCodeTextOf(k.mode)));
        if (!solvers[m]) solvers[m] = std::make_unique<ModeSolver>(k.mode, TeamObjective{});
        DoubleDummySolver& solver = solvers[m]->solver;
        solver.NewDeal();
        const auto played = options.modelEndgameTrumpf
                                ? rollout.RunGuided(s, std::nullopt, horizon, TeamIndexOf(seat), solver)
                                : rollout.Run(s, std::nullopt, horizon);
        if (!played) return 0;
        int v = sign * SolvedValue(solver, *played);
        if (k.mode.trumpColor >= 0) {
            const CardMask stoecke = Bit(MakeCard(k.mode.trumpColor, RANK_QUEEN)) | Bit(MakeCard(k.mode.trumpColor, RANK_KING));
            for (int holder = 0; holder < 4; ++holder)
                if ((deal.hands[holder] & stoecke) == stoecke) v += TeamIndexOf(holder) == TeamIndexOf(seat) ? 20 : -20;
        }
        const int mode = modeIndex(TrumpfCodeTextOf(k.mode));
        return v * (mode >= 0 ? colorFactors[mode] : 1);
    };
    for (int n = 0; n < samples; ++n) {
        SearchState deal = DealTheOthers(hand, seat, rng);
        for (int mode : open) own[mode] += playOut(knowledge(mode, seat), deal);
        if (mayPass) {
            // The partner names a mode as the rule-based players would.
            const SeatKnowledge partnerView = knowledge(open.front(), partner);
            NormalRollout asker(partnerView);
            const int chosen = modeIndex(asker.RuleBasedTrumpf(deal, partner, seat));
            passed += playOut(knowledge(chosen >= 0 && colorFactors[chosen] > 0 ? chosen : open.front(), partner), deal);
        }
    }
    if (options.trumpfBonus != 0) {
        SearchState deal;
        deal.hands[seat] = hand;
        const SeatKnowledge ownView = knowledge(open.front(), seat);
        NormalRollout asker(ownView);
        const std::string rule = asker.RuleBasedTrumpf(deal, seat, mayPass ? -1 : partner);
        const long long bonus = static_cast<long long>(options.trumpfBonus) * samples;
        if (rule == AI_PASS && mayPass) passed += bonus;
        else if (const int mode = modeIndex(rule); mode >= 0 && colorFactors[mode] > 0) own[mode] += bonus * colorFactors[mode];
    }
    int best = open.front();
    for (int mode : open)
        if (own[mode] > own[best]) best = mode;
    if (mayPass && passed > own[best]) return std::string(AI_PASS);
    return MODES[best];
}

}  // namespace varnok
