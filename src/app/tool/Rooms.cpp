// varnok-tool rooms: many tables without a scene alive at once, as a game server keeps its
// rooms, each playing one whole game with its computer seats; one JSON line of what it cost.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/tool/Subcommands.h"
#include "gametable/GameTable.h"
#include "platform/CommandLine.h"
#include "platform/Localisation.h"
#include "platform/Preferences.h"
#include "table/TableSceneSimulation.h"

namespace varnok::tool {
namespace {

constexpr const char* USAGE = "rooms --scene schieber|coiffeur|differenzler [--tables N] [--jobs J] [--seed S]";
constexpr int MAX_TABLES = 1000000;
constexpr std::size_t STEPS_PER_VISIT = 16;

int Refuse(const std::string& message) {
    std::cerr << "varnok-tool rooms: " << message << "\nusage: varnok-tool " << USAGE << "\n";
    return 2;
}

// Resident memory of this process in bytes (Linux), 0 when it cannot be read.
std::int64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0, resident = 0;
    if (!(statm >> size >> resident)) return 0;
    return resident * static_cast<std::int64_t>(sysconf(_SC_PAGESIZE));
}

int RunRooms(int argc, char** argv) {
    std::string scene;
    int tables = 1000;
    int jobs = 1;
    std::uint64_t seed = 1;
    bool help = false;
    FlagTable flags;
    flags.Text("--scene", &scene, "--scene needs schieber, coiffeur or differenzler")
        .Number("--tables", &tables, 1, MAX_TABLES)
        .Number("--jobs", &jobs, 1, MAX_JOBS)
        .Number<std::uint64_t>("--seed", &seed, 0, UINT64_MAX - MAX_TABLES)
        .Stop("--help", &help)
        .Stop("-h", &help);
    if (auto error = flags.Parse(argc, argv)) return Refuse(*error);
    if (help) {
        std::cout << "usage: varnok-tool " << USAGE << "\n";
        return 0;
    }
    const std::string sceneName = SimulationSceneName(scene);
    if (scene.empty()) return Refuse("--scene is missing (schieber, coiffeur or differenzler)");
    if (sceneName.empty()) return Refuse("unknown scene \"" + scene + "\" (schieber, coiffeur or differenzler)");
    jobs = std::min(jobs, tables);

    Preferences preferences;
    preferences.Set(Keys::GAME_MODE, GAME_MODE_OFFLINE);
    Localisation english;
    english.Load(2);
    const GameTableSettings base = GameTableSettings::FromPreferences(sceneName, preferences, english);

    // Each thread keeps its share of the tables and steps them in turn, one step each, so all
    // of them are alive and in the middle of their games at once.
    std::vector<std::unique_ptr<GameTable>> all(static_cast<std::size_t>(tables));
    std::vector<int> failed(static_cast<std::size_t>(jobs), 0);
    const std::int64_t before = ResidentBytes();
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < jobs; ++t)
        threads.emplace_back([&, t] {
            std::vector<GameTable*> mine;
            for (int i = t; i < tables; i += jobs) {
                GameTableSettings settings = base;
                settings.seed = seed + static_cast<std::uint64_t>(i);
                all[i] = std::make_unique<GameTable>(settings);
                all[i]->Start();
                mine.push_back(all[i].get());
            }
            // A visit runs what one event at a room would: the steps until the table waits, at
            // most a trick's worth, then the next table's turn.
            for (bool stepped = true; stepped;) {
                stepped = false;
                for (GameTable* table : mine) stepped |= table->RunUntilIdle(STEPS_PER_VISIT) > 0;
            }
            for (GameTable* table : mine) failed[t] += !table->AwaitsNewGame();
        });
    for (auto& thread : threads) thread.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Every table is still alive, holding its whole game.
    const std::int64_t after = ResidentBytes();
    int stopped = 0;
    for (int n : failed) stopped += n;
    if (stopped > 0) {
        std::cerr << "varnok-tool rooms: " << stopped << " of " << tables << " games did not end\n";
        return 1;
    }
    nlohmann::ordered_json line;
    line["tables"] = tables;
    line["jobs"] = jobs;
    line["gamesPerSecond"] = std::round(tables / seconds);
    line["rssMiB"] = std::round(static_cast<double>(after) / (1024.0 * 1024.0) * 10) / 10;
    line["bytesPerTable"] = (after - before) / tables;
    std::cout << line.dump() << "\n";
    return 0;
}

const bool registered = RegisterSubcommand({"rooms", USAGE, RunRooms});

}  // namespace
}  // namespace varnok::tool
