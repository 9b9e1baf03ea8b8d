// The rule-based model of the other seats: on the true deal it reproduces every card and the
// trump choice that were made, and a rollout hands the solver a consistent position.
#include <gtest/gtest.h>

#include <algorithm>

#include "players/AITrumpf.h"
#include "rules/Spiel.h"
#include "search/NormalRollout.h"

namespace varnok {
namespace {

TEST(NormalRolloutTest, TheTrueDealAgreesWithEveryChoiceMade) {
    int meldsMoved = 0;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        AISituation sit(0, seed);
        sit.DealRandom(static_cast<int>(seed % 4));
        std::array<CardMask, 4> dealt;
        for (int s = 0; s < 4; ++s) dealt[s] = sit.table.seats[s]->handMask;
        const int first = sit.SeatToMove();
        std::string t = AITrumpf::SetTrumpfColor(*sit.table.seats[first], sit.board);
        int chooser = first;
        if (t == AI_PASS) {
            chooser = PartnerOf(first);
            sit.board.nextPlayer = chooser;
            t = AITrumpf::SetTrumpfColor(*sit.table.seats[chooser], sit.board);
        }
        sit.SetTrumpf(t, chooser);
        const int cards = static_cast<int>(5 + seed * 2);
        for (int i = 0; i < cards; ++i) ASSERT_FALSE(sit.Play(static_cast<CardId>(sit.ChooseCard())).has_value());
        const int seat = sit.SeatToMove();
        SeatKnowledge k = SeatKnowledge::FromSpiel(sit.spiel(), 0, seat, seat);
        k.colorFactors = sit.board.colorFactors;
        NormalRollout rollout(k);
        SearchState truth;
        for (int s = 0; s < 4; ++s) truth.hands[s] = sit.table.seats[s]->handMask;
        EXPECT_TRUE(rollout.ChoiceAgrees(truth)) << "seed " << seed;
        EXPECT_EQ(rollout.AgreeingCards(truth, 0b1111u), cards) << "seed " << seed;
        // Another deal of the same cards agrees less or equally.
        SearchState swapped = truth;
        const int a = (seat + 1) & 3, b = (seat + 2) & 3;
        std::swap(swapped.hands[a], swapped.hands[b]);
        EXPECT_LE(rollout.AgreeingCards(swapped, 0b1111u), cards);
        // The melds shown at the table are the ones the true deal shows; moving shown cards to
        // another seat shows other melds.
        EXPECT_TRUE(rollout.Agree(truth).melds) << "seed " << seed;
        if (const auto moved = rollout.Agree(swapped); moved.cards && k.shown[a] != k.shown[b]) {
            EXPECT_FALSE(moved.melds) << "seed " << seed;
            ++meldsMoved;
        }

        // Played on to three tricks left (or the end of the trick under way): the points taken
        // and the cards still held add up.
        const auto s = rollout.Run(truth, std::nullopt, 3);
        ASSERT_TRUE(s.has_value());
        const int tricks = std::max(6, (cards + 3) / 4);
        EXPECT_EQ(s->trickNo, tricks);
        EXPECT_EQ(s->trickCount, 0);
        const MaskRules rules(k.mode);
        int held = 0;
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(__builtin_popcountll(s->hands[p]), 9 - tricks);
            for (CardMask m = s->hands[p]; m; m &= m - 1) held += k.mode.points[__builtin_ctzll(m)];
        }
        EXPECT_EQ(s->seatPoints[0] + s->seatPoints[1] + s->seatPoints[2] + s->seatPoints[3] + held, 152);
        EXPECT_EQ(s->teamTricks[0] + s->teamTricks[1], tricks);
        EXPECT_NE(rules.Legal(*s), 0u);
    }
    EXPECT_GT(meldsMoved, 0) << "no seed moved a shown meld";
}

// The guided end game: the team that follows the solver takes at least what the solver promised
// against perfect opponents, and with no guided tricks the rollout is the rule-based one.
TEST(NormalRolloutTest, TheGuidedEndGameKeepsWhatTheSolverPromised) {
    int better = 0;
    for (std::uint64_t seed = 1; seed <= 30; ++seed) {
        AISituation sit(0, seed);
        sit.DealRandom(static_cast<int>(seed % 4));
        std::array<CardMask, 4> dealt;
        for (int s = 0; s < 4; ++s) dealt[s] = sit.table.seats[s]->handMask;
        const int chooser = sit.SeatToMove();
        std::string t = AITrumpf::SetTrumpfColor(*sit.table.seats[chooser], sit.board);
        if (t == AI_PASS) t = "a";
        sit.SetTrumpf(t, chooser);
        const int seat = sit.SeatToMove();
        SeatKnowledge k = SeatKnowledge::FromSpiel(sit.spiel(), 0, seat, seat);
        k.colorFactors = sit.board.colorFactors;
        NormalRollout rollout(k);
        SearchState truth;
        truth.hands = dealt;
        const MaskRules rules(k.mode);
        DoubleDummySolver solver(rules, TeamObjective{});
        const int team = static_cast<int>(seed & 1);
        const int sign = team == 0 ? 1 : -1;

        const auto plain = rollout.Run(truth, std::nullopt, 0);
        const auto unguided = rollout.RunGuided(truth, std::nullopt, 0, team, solver);
        ASSERT_TRUE(plain && unguided) << "seed " << seed;
        EXPECT_EQ(unguided->seatPoints, plain->seatPoints) << "seed " << seed;

        const auto atThree = rollout.Run(truth, std::nullopt, 3);
        ASSERT_TRUE(atThree.has_value());
        solver.NewDeal();
        const int promised = sign * (solver.TakenValue(*atThree) + solver.Exact(*atThree, 0));
        const auto guided = rollout.RunGuided(truth, std::nullopt, 3, team, solver);
        ASSERT_TRUE(guided && guided->Over()) << "seed " << seed;
        const int got = sign * solver.TakenValue(*guided);
        EXPECT_GE(got, promised) << "seed " << seed;
        if (got > promised) ++better;
    }
    // The rule-based opponents do not always find the best defence.
    EXPECT_GT(better, 0);
}

}  // namespace
}  // namespace varnok
