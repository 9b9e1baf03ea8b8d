// varnok-tool simulate: whole headless games through the authority, the client and the table.
#include <charconv>
#include <cstdint>
#include <iostream>
#include <set>
#include <string>
#include <string_view>

#include "app/tool/Subcommands.h"
#include "table/TableSceneSimulation.h"

namespace varnok::tool {
namespace {

constexpr const char* USAGE =
    "simulate --scene schieber|coiffeur|differenzler [--set KEY=VALUE]... [--seed S] "
    "[--games N] [--game G [--geber D]] [--log | --pretty] [--human [--undo-every K]]";

int Refuse(const std::string& message) {
    std::cerr << "varnok-tool simulate: " << message << "\n";
    return 2;
}

int RunSimulate(int argc, char** argv) {
    SimulationOptions options;
    std::set<std::string, std::less<>> seen;  // flags and --set keys: each may be given once
    bool sceneGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg != "--set" && arg.substr(0, 2) == "--" && !seen.emplace(arg).second)
            return Refuse(std::string(arg) + " is given twice");
        const auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string_view text;
        if (arg == "--log") {
            options.log = true;
        } else if (arg == "--pretty") {
            options.pretty = true;
        } else if (arg == "--human") {
            options.human = true;
        } else if (arg == "--undo-every") {
            if (!value(text) || !ParseNumber(text, options.undoEvery) || options.undoEvery < 1)
                return Refuse("--undo-every needs a whole number of at least 1");
        } else if (arg == "--scene") {
            if (!value(text)) return Refuse("--scene needs a value");
            options.scene = text;
            sceneGiven = true;
        } else if (arg == "--set") {
            if (!value(text)) return Refuse("--set needs KEY=VALUE");
            const std::string key = "--set " + std::string(text.substr(0, text.find('=')));
            if (!seen.insert(key).second) return Refuse(key + " is given twice");
            options.settings.emplace_back(text);
        } else if (arg == "--seed") {
            if (!value(text) || !ParseNumber(text, options.seed))
                return Refuse("--seed needs a whole number from 0 to 18446744073709551615");
        } else if (arg == "--games") {
            if (!value(text) || !ParseNumber(text, options.games) || options.games < 1)
                return Refuse("--games needs a whole number of at least 1");
        } else if (arg == "--game") {
            if (!value(text) || !ParseNumber(text, options.firstGame) || options.firstGame < 1)
                return Refuse("--game needs a whole number of at least 1");
        } else if (arg == "--geber") {
            int geber = 0;
            if (!value(text) || !ParseNumber(text, geber) || geber < 0 || geber > 3)
                return Refuse("--geber needs a seat from 0 to 3");
            options.geber = geber;
        } else if (arg == "--help" || arg == "-h") {
            std::cout << "usage: varnok-tool " << USAGE << "\n";
            return 0;
        } else {
            return Refuse("unknown argument \"" + std::string(arg) + "\"\nusage: varnok-tool " + USAGE);
        }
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
