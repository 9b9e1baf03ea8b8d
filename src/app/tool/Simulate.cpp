// varnok-tool simulate: whole headless games through the authority, the client and the table.
#include <climits>
#include <cstdint>
#include <iostream>
#include <set>
#include <string>
#include <string_view>

#include "app/tool/Subcommands.h"
#include "platform/CommandLine.h"
#include "table/TableSceneSimulation.h"

namespace varnok::tool {
namespace {

constexpr const char* USAGE =
    "simulate --scene schieber|coiffeur|differenzler [--set KEY=VALUE]... [--seed S] "
    "[--games N] [--game G [--geber D]] [--log | --pretty] [--human [--undo-every K]] [--jobs J]";

int Refuse(const std::string& message) {
    std::cerr << "varnok-tool simulate: " << message << "\n";
    return 2;
}

int RunSimulate(int argc, char** argv) {
    SimulationOptions options;
    std::set<std::string, std::less<>> keys;  // each --set key may be given once
    bool sceneGiven = false, help = false;
    FlagTable flags;
    flags.Switch("--log", &options.log)
        .Switch("--pretty", &options.pretty)
        .Switch("--human", &options.human)
        .Number("--undo-every", &options.undoEvery, 1, INT_MAX, "--undo-every needs a whole number of at least 1")
        .Value("--scene", [&](std::string_view text) -> std::optional<std::string> {
            options.scene = text;
            sceneGiven = true;
            return std::nullopt;
        })
        .Value("--set", [&](std::string_view text) -> std::optional<std::string> {
            const std::string key = "--set " + std::string(text.substr(0, text.find('=')));
            if (!keys.insert(key).second) return key + " is given twice";
            options.settings.emplace_back(text);
            return std::nullopt;
        }, "--set needs KEY=VALUE")
        .Repeatable()
        .Number<std::uint64_t>("--seed", &options.seed, 0, UINT64_MAX)
        .Number("--games", &options.games, 1, INT_MAX)
        .Number("--game", &options.firstGame, 1, INT_MAX)
        .Number("--jobs", &options.jobs, 1, MAX_JOBS)
        .Value("--geber", [&](std::string_view text) -> std::optional<std::string> {
            const auto geber = WholeNumber<int>(text, 0, 3);
            if (!geber) return "--geber needs a seat from 0 to 3";
            options.geber = *geber;
            return std::nullopt;
        }, "--geber needs a seat from 0 to 3")
        .Stop("--help", &help)
        .Stop("-h", &help);
    if (auto error = flags.Parse(argc, argv)) {
        if (error->rfind("unknown argument", 0) == 0) *error += "\nusage: varnok-tool " + std::string(USAGE);
        return Refuse(*error);
    }
    if (help) {
        std::cout << "usage: varnok-tool " << USAGE << "\n";
        return 0;
    }
    if (!sceneGiven) return Refuse(std::string("--scene is missing (schieber, coiffeur or differenzler)\nusage: varnok-tool ") + USAGE);
    // Game G uses seed S+G-1, which must not pass the largest seed and wrap to 0.
    const std::uint64_t lastGame =
        static_cast<std::uint64_t>(options.firstGame) + static_cast<std::uint64_t>(options.games) - 1;
    if (options.seed > UINT64_MAX - (lastGame - 1))
        return Refuse("--seed " + std::to_string(options.seed) + " with --games " + std::to_string(options.games) +
                      (options.firstGame > 1 ? " from --game " + std::to_string(options.firstGame) : std::string()) +
                      " would need seeds above 18446744073709551615");
    // Each game is written out as it ends; nothing of it is kept.
    options.keepSummaries = false;
    if (auto error = ValidateSimulation(options)) return Refuse(*error);
    std::ios::sync_with_stdio(false);
    const SimulationResult result = RunSimulation(options, std::cout);
    std::cout.flush();
    if (!result.ok) {
        std::cerr << "varnok-tool simulate: " << result.error << "\n";
        return 1;
    }
    return 0;
}

const bool registered = RegisterSubcommand({"simulate", USAGE, RunSimulate});

}  // namespace
}  // namespace varnok::tool
