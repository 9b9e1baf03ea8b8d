// varnok-tool bench: seeded games between four computer seats, timed, ending in one JSON line.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/tool/Subcommands.h"
#include "platform/Fnv1a.h"
#include "platform/CommandLine.h"
#include "rules/Spiel.h"
#include "scoring/ScoreBoardModel.h"
#include "table/TableScene.h"
#include "table/TableSceneSimulation.h"

namespace varnok::tool {
namespace {

constexpr const char* USAGE =
    "bench [--schieber N] [--coiffeur N] [--differenzler N] [--seed S] [--animation-speed F]   "
    "(--animation-speed: through the table scene, its cards that many times faster than in the window)";

constexpr int DEFAULT_SCHIEBER = 200;
constexpr int DEFAULT_COIFFEUR = 50;
constexpr int DEFAULT_DIFFERENZLER = 50;
constexpr std::uint64_t DEFAULT_SEED = 1;
// The simulation's own (cards land in the step after they start); 1 moves them as in the window.
const int DEFAULT_ANIMATION_SPEED = static_cast<int>(SimulationOptions{}.animationSpeed);
constexpr int MAX_ANIMATION_SPEED = 1000000;
// Games are at most this many per variant, so a typo cannot start a run of days.
constexpr int MAX_GAMES = 1000000;

int Refuse(const std::string& message) {
    std::cerr << "varnok-tool bench: " << message << "\nusage: varnok-tool " << USAGE << "\n";
    return 2;
}

// Whole numbers, each as 8 little-endian bytes; a text as its length and then each character.
class Signature {
  public:
    void Add(std::int64_t value) { hash.AddInt(value); }
    void Add(std::string_view text) {
        Add(static_cast<std::int64_t>(text.size()));
        for (char c : text) Add(static_cast<unsigned char>(c));
    }
    std::string Hex() const { return hash.Hex(); }

  private:
    Fnv1a hash;
};

// What was played: the game's result, and each round's trump and tricks card by card.
void AddGame(Signature& signature, const GameSummary& game, const ScoreBoardModel& board) {
    signature.Add(game.sceneName);
    signature.Add(game.rounds);
    signature.Add(game.winner);
    signature.Add(static_cast<std::int64_t>(game.points.size()));
    for (int points : game.points) signature.Add(points);
    signature.Add(static_cast<std::int64_t>(board.spiele.size()));
    for (const auto& spiel : board.spiele) {
        signature.Add(spiel->trumpfColor.Text());
        signature.Add(spiel->trumpfPlayer);
        signature.Add(spiel->schiebePlayer);
        signature.Add(spiel->spielPoints);
        signature.Add(static_cast<std::int64_t>(spiel->stiche.size()));
        for (const Stich& stich : spiel->stiche) {
            signature.Add(stich.vorhandPlayer);
            signature.Add(static_cast<std::int64_t>(stich.cards.size()));
            for (const Card* card : stich.cards) signature.Add(card->id);
            signature.Add(stich.winnerPlayer);
            signature.Add(stich.points);
        }
    }
}

// Peak resident memory of this process (VmHWM), in MiB; 0 when it cannot be read.
double PeakRssMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) != 0) continue;
        long long kib = 0;
        if (std::sscanf(line.c_str() + 6, "%lld", &kib) == 1)
            return static_cast<double>(kib) / 1024.0;
    }
    return 0.0;
}

// To a number of decimals, so the JSON shows the short form.
double Rounded(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

struct Variant {
    const char* scene;
    int games;
    std::vector<std::string> settings;
};

int RunBench(int argc, char** argv) {
    int schieber = DEFAULT_SCHIEBER, coiffeur = DEFAULT_COIFFEUR,
        differenzler = DEFAULT_DIFFERENZLER;
    std::uint64_t seed = DEFAULT_SEED;
    int animationSpeed = DEFAULT_ANIMATION_SPEED;
    bool help = false;
    FlagTable flags;
    const std::string gamesRange = " needs a whole number from 0 to " + std::to_string(MAX_GAMES);
    flags.Number("--schieber", &schieber, 0, MAX_GAMES, "--schieber" + gamesRange)
        .Number("--coiffeur", &coiffeur, 0, MAX_GAMES, "--coiffeur" + gamesRange)
        .Number("--differenzler", &differenzler, 0, MAX_GAMES, "--differenzler" + gamesRange)
        .Number<std::uint64_t>("--seed", &seed, 0, UINT64_MAX)
        .Number("--animation-speed", &animationSpeed, 1, MAX_ANIMATION_SPEED)
        .Stop("--help", &help)
        .Stop("-h", &help);
    if (auto error = flags.Parse(argc, argv)) return Refuse(*error);
    if (help) {
        std::cout << "usage: varnok-tool " << USAGE << "\n"
                  << "  defaults: --schieber " << DEFAULT_SCHIEBER << " --coiffeur " << DEFAULT_COIFFEUR
                  << " --differenzler " << DEFAULT_DIFFERENZLER << " --seed " << DEFAULT_SEED
                  << " --animation-speed " << DEFAULT_ANIMATION_SPEED << "\n";
        return 0;
    }
    if (schieber + coiffeur + differenzler == 0) return Refuse("nothing to play: every count is 0");

    const std::vector<Variant> variants = {
        {"schieber", schieber, {"Targettype=0", "TargetPoints=1000"}},
        {"coiffeur", coiffeur, {}},
        {"differenzler", differenzler, {"TargetGames=16"}},
    };
    const int total = schieber + coiffeur + differenzler;
    const bool terminal = isatty(STDERR_FILENO) != 0;

    using Clock = std::chrono::steady_clock;
    Signature signature;
    DecisionTimes decisions;
    int played = 0;
    double seconds = 0.0;
    double schieberSeconds = 0.0;
    std::ostream nowhere(nullptr);
    for (const Variant& variant : variants) {
        if (variant.games == 0) continue;
        SimulationOptions options;
        options.scene = variant.scene;
        options.settings = variant.settings;
        options.seed = seed;
        options.animationSpeed = static_cast<float>(animationSpeed);
        // The tables play without a scene; an animation speed asks for the table scene.
        options.onTableScene = flags.Given("--animation-speed");
        options.games = variant.games;
        options.summaries = false;
        options.keepSummaries = false;
        options.decisionTimes = &decisions;
        options.onGame = [&](const GameSummary& game, const ScoreBoardModel& board) {
            AddGame(signature, game, board);
            ++played;
            if (terminal && (game.game % 10 == 0 || game.game == variant.games))
                std::cerr << "\rbench: " << variant.scene << " " << game.game << "/"
                          << variant.games << " (" << played << "/" << total << " games)   "
                          << std::flush;
        };
        const Clock::time_point start = Clock::now();
        const SimulationResult result = RunSimulation(options, nowhere);
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        if (!result.ok) {
            if (terminal) std::cerr << "\n";
            std::cerr << "varnok-tool bench: " << variant.scene << ": " << result.error << "\n";
            return 1;
        }
        seconds += took;
        if (std::string_view(variant.scene) == "schieber") schieberSeconds = took;
        if (!terminal)
            std::cerr << "bench: " << variant.scene << " " << variant.games << " games in " << took
                      << " s (" << played << "/" << total << " games)\n";
    }
    if (terminal) std::cerr << "\n";

    const auto perSecond = [](double count, double s) {
        return s > 0.0 ? Rounded(count / s, 1) : 0.0;
    };
    nlohmann::ordered_json out;
    out["games"] = played;
    out["seconds"] = Rounded(seconds, 4);
    out["gamesPerSecond"] = perSecond(played, seconds);
    out["schieberGamesPerSecond"] = perSecond(schieber, schieberSeconds);
    out["decisions"] = decisions.count;
    out["decisionsPerSecond"] = perSecond(static_cast<double>(decisions.count), seconds);
    out["slowestDecisionMicros"] =
        Rounded(std::chrono::duration<double, std::micro>(decisions.slowest).count(), 1);
    out["peakRssMiB"] = Rounded(PeakRssMiB(), 1);
    out["signature"] = signature.Hex();
    std::cout << out.dump() << std::endl;
    return 0;
}

const bool registered = RegisterSubcommand({"bench", USAGE, RunBench});

}  // namespace
}  // namespace varnok::tool
