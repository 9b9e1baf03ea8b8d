// Seeded random rounds played out by the computer players: every decision is a playable card.
#include <gtest/gtest.h>

#include <random>

#include "players/AI.h"
#include "players/AIDifferenzler.h"
#include "players/AISituation.h"
#include "players/AITrumpf.h"
#include "rules/Spiel.h"

namespace varnok {
namespace {

// Chooses the trump as the authority asks for it and opens the first trick.
void ChooseTrumpf(AISituation& sit, std::mt19937& rng) {
    const int gameType = sit.table.gameType;
    const int first = NextSeat(sit.geber);
    if (IsDifferenzler(gameType)) {
        // No seat chooses in Differenzler: the trump is the colour letter of the card at desk
        // index 35, and seat 0 is passed as the trump player. The announcements follow SetTrumpf
        // because GetAnsagePoints is handed the round.
        const std::string trump(1, sit.table.desk.cardDesk[35]->Color());
        sit.SetTrumpf(trump, 0);
        for (int s = 0; s < 4; ++s)
            sit.board.spielAnsagePoints[s] =
                AIDifferenzler::GetAnsagePoints(sit.table.seats[s]->handMask, s, sit.spiel(), "-");
        return;
    }
    if (IsCoiffeur(gameType)) {
        // Some rows already played by each team.
        std::array<std::vector<int>, 2> rows;
        // About one in three of the first eight rows gets factor 0, which marks it as played. A
        // team can lose all eight this way; the fallback after the loop covers that.
        for (auto& r : rows) {
            r = FixedAITable::DefaultColorFactors(GAME_TYPE_COIFFEUR);
            for (int i = 0; i < 8; ++i)
                if (rng() % 3 == 0) r[i] = 0;
        }
        int k = first;
        // Twelve asks go three times round the table. A seat with open rows may pass on its first
        // ask, and a team with none passes again and again, so the loop needs a bound.
        for (int asked = 0; asked < 12; ++asked) {
            // The board holds the factors of one team at a time, so they are swapped in before the
            // seat is asked. TeamOf counts from 1.
            sit.board.colorFactors = rows[TeamOf(k) - 1];
            sit.board.nextPlayer = k;
            const std::string t = AITrumpf::SetTrumpfColor(*sit.table.seats[k], sit.board);
            if (t != "X") {
                EXPECT_TRUE(IsTrumpfCode(t)) << t;
                sit.SetTrumpf(t, k);
                sit.spiel().schiebePlayer = sit.spiel().coiffeurHasGeschoben[k] ? k : -1;
                return;
            }
            k = NextSeat(k);
        }
        // Both teams without open rows: play any mode.
        sit.board.colorFactors = FixedAITable::DefaultColorFactors(GAME_TYPE_COIFFEUR);
        sit.SetTrumpf("a", first);
        return;
    }
    std::string t = AITrumpf::SetTrumpfColor(*sit.table.seats[first], sit.board);
    int chooser = first;
    // The pass leaves its mark in schiebePlayer, and that mark obliges the partner to choose.
    // Clearing it between the two calls could give a second "X".
    if (t == "X") {
        EXPECT_EQ(sit.spiel().schiebePlayer, first);
        chooser = PartnerOf(first);
        t = AITrumpf::SetTrumpfColor(*sit.table.seats[chooser], sit.board);
        EXPECT_NE(t, "X") << "a seat asked after its partner passed must choose";
    }
    EXPECT_TRUE(IsTrumpfCode(t)) << t;
    sit.SetTrumpf(t, chooser);
}

// The one seed drives both the deals and the closed Coiffeur rows, so the seed and round in a
// failure message are enough to replay it. A failed ASSERT leaves just this call, and the caller
// goes on with the next seed.
void PlayRounds(int gameType, std::uint64_t seed, int rounds) {
    AISituation sit(gameType, seed);
    if (gameType == 4) sit.board.colorFactors = {1, 2, 3, 4, 2, 3, 4, 4};
    std::mt19937 rng(static_cast<std::uint32_t>(seed));
    for (int r = 0; r < rounds; ++r) {
        sit.DealRandom(r % 4);
        ChooseTrumpf(sit, rng);
        for (int n = 0; n < 36; ++n) {
            const int seat = sit.SeatToMove();
            // Taken before Play changes the trick, so the mask belongs to the position in which
            // the card is chosen.
            const CardMask playable = sit.table.seats[seat]->GetPlayableMask(
                sit.spiel(), sit.spiel().stiche.back(), gameType);
            const int card = sit.ChooseCard();
            // The sign is checked first because Bit below cannot take a negative number.
            ASSERT_GE(card, 0) << "seed " << seed << " round " << r << " card " << n;
            ASSERT_TRUE(playable & Bit(static_cast<CardId>(card)))
                << "seed " << seed << " round " << r << " seat " << seat << " chose " << CardName(card)
                << " trump " << sit.spiel().originalTrumpfColor.Text();
            ASSERT_FALSE(sit.Play(static_cast<CardId>(card)).has_value());
        }
        ASSERT_TRUE(sit.RoundOver());
    }
}

class RandomRounds : public ::testing::TestWithParam<int> {};

TEST_P(RandomRounds, EveryDecisionIsAPlayableCard) {
    for (std::uint64_t seed = 1; seed <= 25; ++seed) PlayRounds(GetParam(), seed * 7919 + GetParam(), 8);
}

INSTANTIATE_TEST_SUITE_P(GameTypes, RandomRounds, ::testing::Values(0, 1, 2, 3, 4, GAME_TYPE_COIFFEUR,
                                                                   GAME_TYPE_DIFFERENZLER));

// Every trump mode, including the direction modes and Slalom, chosen by force.
TEST(RandomRoundsForced, EveryModeIsPlayedWithPlayableCards) {
    const char* modes[] = {"a", "b", "c", "d", "u", "o", "us", "os"};
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        AISituation sit(3, seed);
        sit.board.colorFactors = {1, 1, 1, 1, 1, 1, 1, 1};
        for (const char* mode : modes) {
            // Dealer and chooser depend on the seed alone, so the eight modes of a seed share
            // them: seed 5 gives dealer 1 and chooser 2. Odd seeds also play the case where the
            // chooser's partner has passed.
            sit.DealRandom(static_cast<int>(seed % 4));
            const int chooser = static_cast<int>((seed + 1) % 4);
            if (seed % 2) sit.spiel().schiebePlayer = PartnerOf(chooser);
            sit.SetTrumpf(mode, chooser);
            for (int n = 0; n < 36; ++n) {
                const int seat = sit.SeatToMove();
                const CardMask playable =
                    sit.table.seats[seat]->GetPlayableMask(sit.spiel(), sit.spiel().stiche.back(), 3);
                const int card = sit.ChooseCard();
                ASSERT_TRUE(card >= 0 && (playable & Bit(static_cast<CardId>(card))))
                    << "mode " << mode << " seed " << seed << " card " << n;
                ASSERT_FALSE(sit.Play(static_cast<CardId>(card)).has_value());
            }
        }
    }
}

}  // namespace
}  // namespace varnok
