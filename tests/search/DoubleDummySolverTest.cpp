// The double-dummy solver against plain minimax on endgames, and its objectives.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "search/DoubleDummySolver.h"

namespace varnok {
namespace {

// Plain minimax without table or pruning: the reference value for team 0.
int Minimax(const MaskRules& rules, const SearchState& s, const TeamObjective& objective) {
    if (s.Over()) {
        int v = objective.weights[0] * (s.seatPoints[0] + s.seatPoints[2]) -
                objective.weights[1] * (s.seatPoints[1] + s.seatPoints[3]);
        if (objective.matchBonus && s.teamTricks[0] == 9) v += objective.weights[0] * 100;
        if (objective.matchBonus && s.teamTricks[1] == 9) v -= objective.weights[1] * 100;
        return v;
    }
    const bool maxNode = TeamIndexOf(s.ToMove()) == 0;
    int best = maxNode ? -100000 : 100000;
    for (CardMask m = rules.Legal(s); m; m &= m - 1) {
        SearchState child = s;
        rules.Play(child, static_cast<CardId>(__builtin_ctzll(m)));
        const int v = Minimax(rules, child, objective);
        best = maxNode ? std::max(best, v) : std::min(best, v);
    }
    return best;
}

// A random round played at random until `tricksLeft` tricks (and `inTrick` cards of the next)
// remain.
SearchState RandomEndgame(const MaskRules& rules, std::mt19937_64& rng, int tricksLeft, int inTrick) {
    SearchState s;
    std::array<int, CARD_COUNT> deck;
    for (int i = 0; i < CARD_COUNT; ++i) deck[i] = i;
    std::shuffle(deck.begin(), deck.end(), rng);
    for (int i = 0; i < CARD_COUNT; ++i) s.hands[i / 9] |= Bit(static_cast<CardId>(deck[i]));
    s.leader = static_cast<int>(rng() % 4);
    const int toPlay = (9 - tricksLeft) * 4 + inTrick;
    for (int k = 0; k < toPlay; ++k) {
        CardMask legal = rules.Legal(s);
        int pick = static_cast<int>(rng() % __builtin_popcountll(legal));
        for (; pick > 0; --pick) legal &= legal - 1;
        rules.Play(s, static_cast<CardId>(__builtin_ctzll(legal)));
    }
    return s;
}

struct EndgameCase {
    const char* code;
    bool differenzler;
    TeamObjective objective;
};

TEST(DoubleDummySolverTest, EndgamesMatchPlainMinimax) {
    const EndgameCase cases[] = {
        {"a", false, {{1, 1}, true}}, {"c", false, {{1, 0}, true}}, {"o", false, {{1, 1}, true}},
        {"u", false, {{0, 1}, true}}, {"os", false, {{1, 1}, true}}, {"us", false, {{1, 1}, false}},
        {"b", true, {{1, 1}, false}},
    };
    std::mt19937_64 rng(7);
    for (const EndgameCase& c : cases) {
        const MaskRules rules(*PlayMode::FromCode(c.code, c.differenzler));
        DoubleDummySolver solver(rules, c.objective);
        for (int k = 0; k < 60; ++k) {
            const int tricksLeft = 2 + k % 3;
            const SearchState s = RandomEndgame(rules, rng, tricksLeft, k % 4);
            solver.NewDeal();
            const int expected = Minimax(rules, s, c.objective);
            EXPECT_EQ(solver.TakenValue(s) + solver.Value(s), expected) << c.code << " case " << k;
            // Each move's value is the minimax value after it.
            std::array<int, CARD_COUNT> values{};
            values.fill(-99999);
            solver.MoveValues(s, values);
            for (CardMask m = rules.Legal(s); m; m &= m - 1) {
                const auto card = static_cast<CardId>(__builtin_ctzll(m));
                SearchState child = s;
                rules.Play(child, card);
                EXPECT_EQ(solver.TakenValue(s) + values[card], Minimax(rules, child, c.objective))
                    << c.code << " case " << k << " card " << CardName(card);
            }
        }
    }
}

TEST(DoubleDummySolverTest, AHandOfAllTopCardsTakesTheMatch) {
    // Seat 0 holds every trump: it leads them all and its team takes all nine tricks.
    const MaskRules rules(*PlayMode::FromCode("a", false));
    SearchState s;
    s.hands[0] = ColorMask(0);
    s.hands[1] = ColorMask(1);
    s.hands[2] = ColorMask(2);
    s.hands[3] = ColorMask(3);
    s.leader = 0;
    DoubleDummySolver schieber(rules, {{1, 1}, true});
    EXPECT_EQ(schieber.Value(s), 257);
    DoubleDummySolver noMatch(rules, {{1, 1}, false});
    EXPECT_EQ(noMatch.Value(s), 157);
    // Seen from the defenders in Coiffeur (only the trump team 1 scores): -257.
    s.hands[0] = ColorMask(1);
    s.hands[1] = ColorMask(0);
    DoubleDummySolver coiffeur(rules, {{0, 1}, true});
    EXPECT_EQ(coiffeur.Value(s), -257);
}

TEST(DoubleDummySolverTest, EquivalentCardsKeepOneOfEachRun) {
    const PlayMode mode = *PlayMode::FromCode("a", false);
    // Trumps 6, 7, 8 (no points, neighbours as trump) and 10; plain colour b: 6 and 8 with the 7
    // still out, and 10, jack (different points).
    const CardMask legal = Bit(MakeCard(0, RANK_6)) | Bit(MakeCard(0, RANK_7)) | Bit(MakeCard(0, RANK_8)) |
                           Bit(MakeCard(0, RANK_10)) | Bit(MakeCard(1, RANK_6)) | Bit(MakeCard(1, RANK_8)) |
                           Bit(MakeCard(1, RANK_10)) | Bit(MakeCard(1, RANK_JACK));
    CardMask inPlay = ALL_CARDS;
    const CardMask kept = DropEquivalentCards(legal, inPlay, mode);
    EXPECT_EQ(kept, Bit(MakeCard(0, RANK_6)) | Bit(MakeCard(0, RANK_10)) | Bit(MakeCard(1, RANK_6)) |
                        Bit(MakeCard(1, RANK_8)) | Bit(MakeCard(1, RANK_10)) | Bit(MakeCard(1, RANK_JACK)));
    // Once the b7 is gone, the b6 and b8 are neighbours.
    inPlay &= ~Bit(MakeCard(1, RANK_7));
    EXPECT_FALSE(DropEquivalentCards(legal, inPlay, mode) & Bit(MakeCard(1, RANK_8)));
}

}  // namespace
}  // namespace varnok
