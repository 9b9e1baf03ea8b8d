// varnok-bench: the rules core playing random rounds, and the computer players' decisions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "players/AI.h"
#include "players/AIDifferenzler.h"
#include "players/AISituation.h"
#include "rules/CardMasks.h"
#include "rules/RoundTable.h"
#include "rules/SplitMix64.h"
#include "search/StrongPlayer.h"

namespace varnok {
namespace {

CardId RandomCard(CardMask playable, SplitMix64& rng) {
    return static_cast<CardId>(mask::Nth(playable, static_cast<int>(rng.Below(static_cast<std::uint32_t>(mask::Count(playable))))));
}

constexpr const char* MODES[] = {"a", "b", "c", "d", "u", "o", "us", "os"};

// One iteration: shuffle, deal, a random mode, nine tricks of random playable cards, points.
void BM_RandomRound(benchmark::State& state) {
    RoundTable table(0, 42);
    const std::vector<int> factors = {1, 1, 1, 1, 1, 1, 1, 1};
    SplitMix64 rng(7);
    int totalPoints = 0;
    for (auto _ : state) {
        table.desk.Reset();
        Spiel& spiel = table.NewSpiel();
        table.GiveCards();
        const int leader = static_cast<int>(rng.Next() % 4);
        spiel.SetTrumpf(table.Players(), MODES[rng.Next() % 8], leader, 1, 0, factors);
        spiel.InitNewStich();
        int seat = leader, points = 0;
        for (int trick = 0; trick < 9; ++trick) {
            for (int k = 0; k < 4; ++k) {
                PlayerController& player = *table.seats[seat];
                const CardMask playable = player.GetPlayableMask(spiel, spiel.stiche.back(), 0);
                table.PlayCard(seat, table.desk.GetCard(RandomCard(playable, rng)));
                seat = NextSeat(seat);
            }
            Stich& stich = spiel.stiche.back();
            seat = stich.GetWinnerPlayer();
            if (trick == 8) stich.AddPoints(5);
            points += stich.points;
            if (trick < 8) spiel.InitNewStich();
        }
        totalPoints += points;
        benchmark::DoNotOptimize(totalPoints);
    }
    if (totalPoints != 157 * static_cast<int>(state.iterations())) state.SkipWithError("a round did not count 157 points");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandomRound);

// Every card of seeded rounds chosen by the computer players; one item is one decision. The
// slowest single decision is reported as max_us.
void AIDecisions(benchmark::State& state, int gameType) {
    AISituation sit(gameType, 11);
    sit.board.colorFactors = IsCoiffeur(gameType) ? FixedAITable::DefaultColorFactors(gameType)
                                                  : std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1};
    SplitMix64 rng(3);
    std::int64_t decisions = 0;
    double slowest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sit.DealRandom(static_cast<int>(rng.Next() % 4));
        const char* mode = IsDifferenzler(gameType) ? MODES[rng.Next() % 4] : MODES[rng.Next() % 8];
        sit.SetTrumpf(mode, IsDifferenzler(gameType) ? 0 : static_cast<int>(rng.Next() % 4));
        if (IsDifferenzler(gameType))
            for (int s = 0; s < 4; ++s)
                sit.board.spielAnsagePoints[s] =
                    AIDifferenzler::GetAnsagePoints(sit.table.seats[s]->handMask, s, sit.spiel(), "-");
        state.ResumeTiming();
        for (int n = 0; n < 36; ++n) {
            const int seat = sit.SeatToMove();
            const auto start = std::chrono::steady_clock::now();
            const int index = IsDifferenzler(gameType) ? sit.aiDifferenzler.ChooseCardIndex(sit.board, seat)
                                                       : sit.ai.ChooseCardIndex(sit.board, seat);
            const double us =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
            slowest = std::max(slowest, us);
            sit.Play(sit.table.seats[seat]->cardStack[index]->id);
            ++decisions;
        }
    }
    state.SetItemsProcessed(decisions);
    state.counters["max_us"] = benchmark::Counter(slowest, benchmark::Counter::kAvgThreads);
}

void BM_AIDecisionSchieber(benchmark::State& state) { AIDecisions(state, 3); }
void BM_AIDecisionCoiffeur(benchmark::State& state) { AIDecisions(state, GAME_TYPE_COIFFEUR); }
void BM_AIDecisionDifferenzler(benchmark::State& state) { AIDecisions(state, GAME_TYPE_DIFFERENZLER); }
BENCHMARK(BM_AIDecisionSchieber);
BENCHMARK(BM_AIDecisionCoiffeur);
BENCHMARK(BM_AIDecisionDifferenzler);

// The strong level with its default settings, Schieber: one item is one card of seat 0 in
// seeded rounds whose other seats are the rule-based players; the slowest card is max_ms.
void BM_StrongCardSchieber(benchmark::State& state) {
    AISituation sit(0, 5);
    sit.board.colorFactors = {1, 1, 1, 1, 1, 1, 1, 1};
    SplitMix64 rng(9);
    std::int64_t decisions = 0;
    double slowest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sit.DealRandom(static_cast<int>(rng.Next() % 4));
        sit.SetTrumpf(MODES[rng.Next() % 8], static_cast<int>(rng.Next() % 4));
        state.ResumeTiming();
        for (int n = 0; n < 36; ++n) {
            const int seat = sit.SeatToMove();
            CardId card;
            if (seat == 0) {
                SeatKnowledge k = SeatKnowledge::FromSpiel(sit.spiel(), 0, seat, seat);
                k.colorFactors = sit.board.colorFactors;
                k.weisSetting = sit.board.weisSetting;
                const auto start = std::chrono::steady_clock::now();
                const auto chosen = StrongPlayer::ChooseCard(k, StrongOptions{});
                slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
                if (!chosen) {
                    state.SkipWithError("the strong level found no card");
                    return;
                }
                card = *chosen;
                ++decisions;
            } else {
                card = sit.table.seats[seat]->cardStack[sit.ai.ChooseCardIndex(sit.board, seat)]->id;
            }
            sit.Play(card);
        }
    }
    state.SetItemsProcessed(decisions);
    state.counters["max_ms"] = benchmark::Counter(slowest, benchmark::Counter::kAvgThreads);
}
BENCHMARK(BM_StrongCardSchieber)->Unit(benchmark::kMillisecond);

// A Schieber trump choice (or pass) of the strong level on a random hand; one item is one choice.
// The argument is `trumpfExactTricks`.
void BM_StrongTrumpfSchieber(benchmark::State& state) {
    StrongOptions options;
    options.trumpfExactTricks = static_cast<int>(state.range(0));
    AISituation sit(0, 6);
    const std::vector<int> factors = {1, 1, 1, 1, 1, 1, 1, 1};
    SplitMix64 rng(4);
    for (auto _ : state) {
        state.PauseTiming();
        const int geber = static_cast<int>(rng.Next() % 4);
        sit.DealRandom(geber);
        const int seat = NextSeat(geber);
        state.ResumeTiming();
        benchmark::DoNotOptimize(StrongPlayer::ChooseTrumpf(sit.table.seats[seat]->handMask, seat, seat, factors,
                                                            sit.board.weisSetting, true, options));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StrongTrumpfSchieber)->Arg(StrongOptions{}.trumpfExactTricks)->Arg(5)->Unit(benchmark::kMillisecond);

// A Coiffeur row choice of the strong level on a random hand with every row open.
void BM_StrongTrumpfCoiffeur(benchmark::State& state) {
    AISituation sit(GAME_TYPE_COIFFEUR, 9);
    const std::vector<int> rows = FixedAITable::DefaultColorFactors(GAME_TYPE_COIFFEUR);
    SplitMix64 rng(5);
    for (auto _ : state) {
        state.PauseTiming();
        sit.DealRandom(static_cast<int>(rng.Next() % 4));
        const int seat = static_cast<int>(rng.Next() % 4);
        state.ResumeTiming();
        benchmark::DoNotOptimize(StrongPlayer::ChooseCoiffeurTrumpf(sit.table.seats[seat]->handMask, seat, rows,
                                                                    sit.board.weisSetting, true, StrongOptions{}));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StrongTrumpfCoiffeur)->Unit(benchmark::kMillisecond);

// A Differenzler announcement of the strong level on a random hand; one item is one announcement.
void BM_StrongAnsageDifferenzler(benchmark::State& state) {
    AISituation sit(GAME_TYPE_DIFFERENZLER, 8);
    SplitMix64 rng(2);
    for (auto _ : state) {
        state.PauseTiming();
        const int geber = static_cast<int>(rng.Next() % 4);
        sit.DealRandom(geber);
        const int seat = static_cast<int>(rng.Next() % 4);
        state.ResumeTiming();
        benchmark::DoNotOptimize(StrongPlayer::ChooseAnsage(sit.table.seats[seat]->handMask, seat, NextSeat(geber),
                                                            MODES[rng.Next() % 4], StrongOptions{}));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StrongAnsageDifferenzler)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnok

BENCHMARK_MAIN();
