// The search's card-mask rules agree with the rules core: over random rounds in every mode the
// same playable cards, trick winners and points.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "players/AISituation.h"
#include "rules/Spiel.h"
#include "search/SearchState.h"

namespace varnok {
namespace {

// Runs two engines in lockstep: AISituation with its Spiel, and a SearchState advanced by
// MaskRules. Before each card both must name the same seat to move and the same legal mask; one
// random legal card then goes to both, and after every fourth card winner and points are compared.
// The search state is copied from the situation only once per round, so an early divergence would
// carry into later tricks. A separate test checks how PlayMode reads its codes.
struct ModeCase {
    int gameType;
    const char* code;
};

// Every mode, Coiffeur's row codes and Differenzler's relaxed under-trumping.
constexpr ModeCase MODES[] = {{0, "a"},  {0, "d"},  {4, "o"},  {4, "u"},  {4, "os"}, {4, "us"},
                              {5, "7b"}, {5, "8u"}, {5, "7o"}, {5, "c"},  {6, "a"},  {6, "c"}};

// Clears the lowest set bit k times, then returns the index of the lowest one left: for mask
// 0b10110 and k = 1, bit 1 goes and the result is 2. The mask must not be empty, since n would be
// 0 and the modulo undefined.
std::uint64_t Pick(std::mt19937_64& rng, CardMask mask) {
    const int n = __builtin_popcountll(mask);
    int k = static_cast<int>(rng() % n);
    for (; k > 0; --k) mask &= mask - 1;
    return __builtin_ctzll(mask);
}

class MaskRulesAgreement : public ::testing::TestWithParam<ModeCase> {};

TEST_P(MaskRulesAgreement, RandomRoundsMatchTheRulesCore) {
    const ModeCase mc = GetParam();
    const auto mode = PlayMode::FromCode(mc.code, IsDifferenzler(mc.gameType));
    ASSERT_TRUE(mode.has_value());
    const MaskRules rules(*mode);
    // Adding the game type gives "a" in types 0 and 6 different rounds. std::hash differs between
    // standard libraries, so a failing round number need not carry over to another platform.
    std::mt19937_64 rng(std::hash<std::string>{}(mc.code) + mc.gameType);
    int underTrumpRefusals = 0;
    for (int round = 0; round < 300; ++round) {
        AISituation sit(mc.gameType, rng());
        sit.DealRandom(static_cast<int>(rng() % 4));
        const int trumpfPlayer = static_cast<int>(rng() % 4);
        sit.SetTrumpf(mc.code, IsDifferenzler(mc.gameType) ? 0 : trumpfPlayer);
        SearchState s;
        for (int seat = 0; seat < 4; ++seat) s.hands[seat] = sit.table.seats[seat]->handMask;
        s.leader = sit.SeatToMove();
        for (int card = 0; card < CARD_COUNT; ++card) {
            const int seat = sit.SeatToMove();
            // Legal answers for the seat to move, so the masks are comparable only once both sides
            // agree on that seat.
            ASSERT_EQ(s.ToMove(), seat);
            PlayerController& player = *sit.table.seats[seat];
            Spiel& spiel = sit.spiel();
            const CardMask core = player.GetPlayableMask(spiel, spiel.stiche.back(), mc.gameType);
            ASSERT_EQ(rules.Legal(s), core) << mc.code << " round " << round << " card " << card;
            // Trumping in is always allowed, so a refused trump is a refused under-trump.
            if ((player.handMask & rules.Mode().TrumpMask() & ~core) != 0) ++underTrumpRefusals;
            const auto chosen = static_cast<CardId>(Pick(rng, core));
            const int before = sit.seatPoints[0] + sit.seatPoints[1] + sit.seatPoints[2] + sit.seatPoints[3];
            // Counted before the play, because the fourth card may open a new trick; index stiche
            // - 1 still finds the one just completed.
            const int stiche = static_cast<int>(spiel.stiche.size());
            ASSERT_FALSE(sit.Play(chosen).has_value());
            const bool completed = rules.Play(s, chosen);
            ASSERT_EQ(completed, (card % 4) == 3);
            if (completed) {
                const Stich& done = spiel.stiche[stiche - 1];
                EXPECT_EQ(s.leader, done.GetWinnerPlayer()) << mc.code << " trick " << stiche;
                const int after = sit.seatPoints[0] + sit.seatPoints[1] + sit.seatPoints[2] + sit.seatPoints[3];
                EXPECT_EQ(s.seatPoints[s.leader], sit.seatPoints[s.leader]);
                // The sum over all four seats must rise by exactly this trick's points, while the
                // line above compares only the winner's running total.
                EXPECT_EQ(after - before, done.points);
            }
        }
        EXPECT_TRUE(s.Over());
        // The cards are worth 152 and the last trick adds 5.
        EXPECT_EQ(s.seatPoints[0] + s.seatPoints[1] + s.seatPoints[2] + s.seatPoints[3], 157);
    }
    // Without at least one refusal the mask comparisons would pass with the under-trump rule never
    // exercised. Trumpless modes and Differenzler are left out.
    if (rules.Mode().trumpColor >= 0 && !rules.Mode().differenzler) {
        EXPECT_GT(underTrumpRefusals, 0) << "the rounds never met the under-trump rule";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryMode, MaskRulesAgreement, ::testing::ValuesIn(MODES),
                         [](const auto& info) {
                             // Test names must be unique within the suite: "a" appears under two
                             // game types and becomes type0_a and type6_a.
                             std::string name = std::string("type") + std::to_string(info.param.gameType) + "_" +
                                                info.param.code;
                             return name;
                         });

TEST(PlayModeTest, CodesAndPointsOfARound) {
    struct Case {
        const char* code;
        bool valid;
        int trumpColor;
        bool bottomUpFirst, bottomUpSecond;
    };
    const Case cases[] = {
        {"a", true, 0, false, false},   {"d", true, 3, false, false},  {"o", true, -1, false, false},
        {"u", true, -1, true, true},    {"os", true, -1, false, true}, {"us", true, -1, true, false},
        {"7u", true, -1, true, true},   {"8c", true, 2, false, false}, {"s", false, 0, false, false},
        {"X", false, 0, false, false},  {"9a", false, 0, false, false}, {"", false, 0, false, false},
    };
    for (const Case& c : cases) {
        const auto mode = PlayMode::FromCode(c.code, false);
        ASSERT_EQ(mode.has_value(), c.valid) << c.code;
        // Only codes expected to be invalid get here without a mode, so the other fields of their
        // rows are never read.
        if (!mode) continue;
        EXPECT_EQ(mode->trumpColor, c.trumpColor) << c.code;
        EXPECT_EQ(mode->BottomUp(0), c.bottomUpFirst) << c.code;
        EXPECT_EQ(mode->BottomUp(1), c.bottomUpSecond) << c.code;
        int total = 0;
        for (auto p : mode->points) total += p;
        // Card values alone, without the last trick's 5, and the same total in every valid mode.
        EXPECT_EQ(total, 152) << c.code;
    }
}

}  // namespace
}  // namespace varnok
