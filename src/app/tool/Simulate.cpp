// varnok-tool simulate: whole headless games through the authority, the client and the table.
#include <charconv>
#include <iostream>
#include <string>
#include <string_view>

#include "app/tool/Subcommands.h"
#include "table/TableSceneSimulation.h"

namespace varnok::tool {
namespace {

constexpr const char* USAGE =
    "simulate --scene schieber|coiffeur|differenzler [--set KEY=VALUE]... [--seed S] "
    "[--games N] [--log]";

int Refuse(const std::string& message) {
    std::cerr << "varnok-tool simulate: " << message << "\n";
    return 2;
}

int RunSimulate(int argc, char** argv) {
    SimulationOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string_view text;
        if (arg == "--log") {
            options.log = true;
        } else if (arg == "--scene") {
            if (!value(text)) return Refuse("--scene needs a value");
            options.scene = text;
        } else if (arg == "--set") {
            if (!value(text)) return Refuse("--set needs KEY=VALUE");
            options.settings.emplace_back(text);
        } else if (arg == "--seed") {
            if (!value(text) || !ParseNumber(text, options.seed))
                return Refuse("--seed needs a whole number from 0 to 18446744073709551615");
        } else if (arg == "--games") {
            if (!value(text) || !ParseNumber(text, options.games) || options.games < 1)
                return Refuse("--games needs a whole number of at least 1");
        } else if (arg == "--help" || arg == "-h") {
            std::cout << "usage: varnok-tool " << USAGE << "\n";
            return 0;
        } else {
            return Refuse("unknown argument \"" + std::string(arg) + "\"\nusage: varnok-tool " + USAGE);
        }
    }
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
