// varnok-tool duel: two computer levels on mirrored deals, ending in one JSON line.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/tool/StrongLevel.h"
#include "app/tool/Subcommands.h"
#include "platform/CommandLine.h"
#include "gametable/DuelMatch.h"

namespace varnok::tool {
namespace {

constexpr const char* USAGE =
    "duel --a LEVEL --b LEVEL [--scene schieber|coiffeur|differenzler] [--deals N] [--seed S] "
    "[--iterations I | --ms-per-move M] [--jobs J] [--games]   (LEVEL: random, normal, strong; --games: whole Coiffeur games)\n"
    "  the strong level's settings: [--candidates C] [--swaps W] [--bonus P] [--choice-weight K] [--exact-tricks T]\n"
    "  [--trumpf-iterations I] [--trumpf-exact-tricks T] [--ansage-iterations I] [--rule-coiffeur] [--coiffeur-pass-below P] [--coiffeur-wild-row-above P] [--trumpf-bonus P] [--partner-weight K] [--meld-weight K] [--agreement-half-life H] [--no-partner-choice] [--rule-trumpf] [--no-model-endgame] [--model-endgame-trumpf] [--open-hands]";
constexpr int MAX_DEALS = 1000000;
// Each bounds one decision to a few seconds on this machine (a strong lead over 5,000 deals
// takes about 2 s, a trump choice over 10,000 deals 2.5 s); what they multiply to is estimated
// first and measured while the duel runs.
constexpr int MAX_ITERATIONS = MAX_STRONG_ITERATIONS;
constexpr int MAX_TRUMPF_ITERATIONS = 10000;
constexpr int MAX_ANSAGE_ITERATIONS = 100000;
constexpr auto PROGRESS_EVERY = std::chrono::seconds(3);

int Refuse(const std::string& message) {
    std::cerr << "varnok-tool duel: " << message << "\nusage: varnok-tool " << USAGE << "\n";
    return 2;
}

std::string Duration(double s) {
    char text[32];
    if (s < 120) std::snprintf(text, sizeof text, "%.0f s", s);
    else if (s < 7200) std::snprintf(text, sizeof text, "%.0f min", s / 60);
    else std::snprintf(text, sizeof text, "%.1f h", s / 3600);
    return text;
}

// The run's time from the strong level's measured cost per sampled deal (0.38 ms per card deal,
// 0.24 ms per trump deal, 0.011 ms per announcement deal; the rule-based levels are too quick to
// count), for the first line, before anything of this run is measured.
double EstimatedSeconds(const DuelOptions& options) {
    const StrongOptions& s = options.strong;
    const int strongLevels = (options.a == PlayerLevel::STRONG) + (options.b == PlayerLevel::STRONG);
    const bool differenzler = options.gameType == GAME_TYPE_DIFFERENZLER;
    // Two plays of each deal; in each, two seats of a level with nine cards each.
    const double cardMs = 2.0 * 2 * 9 * s.iterations * 0.38;
    const double choiceMs = differenzler ? 2.0 * 2 * s.ansageIterations * 0.011 : 2.0 * s.trumpfIterations * 0.24;
    const double rounds = options.coiffeurGames ? 16 : 1;
    const double ms = strongLevels * (cardMs + choiceMs) * rounds * options.deals;
    return ms / 1000.0 / std::max(1, std::min(options.jobs, options.deals));
}

int RunDuel(int argc, char** argv) {
    DuelOptions options;
    bool aGiven = false, bGiven = false, help = false;
    int msPerMove = 0;
    StrongOptions& strong = options.strong;
    FlagTable flags;
    for (const std::string side : {"--a", "--b"}) {
        const bool isA = side == "--a";
        const std::string refusal = side + " needs a level: random, normal or strong";
        flags.Value(side, [&, isA, refusal](std::string_view text) -> std::optional<std::string> {
            const auto level = ParsePlayerLevel(text);
            if (!level) return refusal;
            (isA ? options.a : options.b) = *level;
            (isA ? aGiven : bGiven) = true;
            return std::nullopt;
        }, refusal);
    }
    flags.Value("--scene", [&](std::string_view text) -> std::optional<std::string> {
        if (text == "schieber") options.gameType = 0;
        else if (text == "coiffeur") options.gameType = GAME_TYPE_COIFFEUR;
        else if (text == "differenzler") options.gameType = GAME_TYPE_DIFFERENZLER;
        else return "--scene needs schieber, coiffeur or differenzler";
        return std::nullopt;
    }, "--scene needs schieber, coiffeur or differenzler");
    flags.Number<std::uint64_t>("--seed", &options.seed, 0, UINT64_MAX)
        .Number("--deals", &options.deals, 1, MAX_DEALS)
        .Number("--iterations", &strong.iterations, 1, MAX_ITERATIONS)
        .Number("--ms-per-move", &msPerMove, 1, 2000, "--ms-per-move needs a whole number of milliseconds from 1 to 2000")
        .Number("--jobs", &options.jobs, 1, 256)
        .Number("--candidates", &strong.modelCandidates, 1, 64)
        .Number("--bonus", &strong.ruleBasedBonus, 0, 100)
        .Number("--trumpf-iterations", &strong.trumpfIterations, 1, MAX_TRUMPF_ITERATIONS)
        .Number("--exact-tricks", &strong.exactTricks, 1, 6)
        .Number("--trumpf-exact-tricks", &strong.trumpfExactTricks, 1, 5)
        .Number("--choice-weight", &strong.choiceWeight, 0, 1000)
        .Number("--swaps", &strong.modelSwaps, 0, 1000)
        .Number("--partner-weight", &strong.partnerWeight, 0, 1000)
        .Number("--meld-weight", &strong.meldWeight, 0, 1000)
        .Number("--agreement-half-life", &strong.agreementHalfLife, 0, 1000)
        .Number("--trumpf-bonus", &strong.trumpfBonus, 0, 1000)
        .Number("--ansage-iterations", &strong.ansageIterations, 0, MAX_ANSAGE_ITERATIONS)
        .Number("--coiffeur-wild-row-above", &strong.coiffeurWildRowAbove, 0, 157)
        .Number("--coiffeur-pass-below", &strong.coiffeurPassBelow, -10000, 10000)
        .Switch("--open-hands", &strong.openHands)
        .Switch("--no-partner-choice", &strong.partnerChoice, false)
        .Switch("--rule-trumpf", &strong.searchTrumpf, false)
        .Switch("--rule-coiffeur", &strong.searchCoiffeurTrumpf, false)
        .Switch("--no-model-endgame", &strong.modelEndgame, false)
        .Switch("--model-endgame-trumpf", &strong.modelEndgameTrumpf)
        .Switch("--games", &options.coiffeurGames)
        .Stop("--help", &help)
        .Stop("-h", &help);
    if (auto error = flags.Parse(argc, argv)) return Refuse(*error);
    if (help) {
        std::cout << "usage: varnok-tool " << USAGE << "\n";
        return 0;
    }
    if (!aGiven || !bGiven) return Refuse("both --a and --b are needed");
    if (options.coiffeurGames && !IsCoiffeur(options.gameType)) return Refuse("--games belongs to --scene coiffeur");
    if (msPerMove > 0) {
        if (flags.Given("--iterations") || flags.Given("--trumpf-iterations"))
            return Refuse("--ms-per-move sets the iterations: give it or --iterations/--trumpf-iterations, not both");
        options.strong = OptionsForBudget(msPerMove, options.strong);
    }
    if (options.seed > UINT64_MAX - static_cast<std::uint64_t>(options.deals - 1))
        return Refuse("--seed with --deals would need seeds above 18446744073709551615");
    options.strong.seed = options.seed;
    // The estimate first, then every few seconds what is done and the time left at the pace
    // measured so far, whether a deal takes a second or a minute.
    std::cerr << "duel: " << options.deals << " deals on " << std::max(1, std::min(options.jobs, options.deals))
              << " threads, estimated " << Duration(EstimatedSeconds(options)) << "\n" << std::flush;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point started = Clock::now();
    std::mutex mutex;
    std::condition_variable wake;
    int done = 0;
    double share = 0.5;
    bool finished = false;
    const auto report = [&] {
        const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
        std::cerr << "duel: " << done << "/" << options.deals << " deals after " << Duration(elapsed);
        if (done > 0 && done < options.deals)
            std::cerr << ", about " << Duration(elapsed / done * (options.deals - done)) << " left";
        if (done > 0) std::cerr << ", share of A " << share;
        std::cerr << "\n" << std::flush;
    };
    std::thread ticker([&] {
        std::unique_lock lock(mutex);
        while (!wake.wait_for(lock, PROGRESS_EVERY, [&] { return finished; })) report();
    });
    const DuelResult r = PlayDuel(options, [&](int deals, double shareNow) {
        std::lock_guard lock(mutex);
        done = deals;
        share = shareNow;
    });
    {
        std::lock_guard lock(mutex);
        finished = true;
        report();
    }
    wake.notify_all();
    ticker.join();
    nlohmann::ordered_json line = {{"deals", r.deals},          {"pointsShareA", r.pointsShareA},
                                   {"ci95Low", r.ci95Low},      {"ci95High", r.ci95High},
                                   {"gamesWonA", r.gamesWonA},  {"msPerMoveMean", r.msPerMoveMean},
                                   {"msPerMoveP99", r.msPerMoveP99}, {"signature", r.signature}};
    if (options.gameType == GAME_TYPE_DIFFERENZLER) {
        line["meanDifferenceA"] = r.meanDifferenceA;
        line["meanDifferenceB"] = r.meanDifferenceB;
    }
    std::cout << line.dump() << "\n";
    return 0;
}

const bool registered = RegisterSubcommand({"duel", USAGE, RunDuel});

}  // namespace
}  // namespace varnok::tool
