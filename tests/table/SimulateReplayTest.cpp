// Replaying one game of a simulated run on its own: its seed, its dealer, the same transcript.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "table/TableSceneSimulation.h"

namespace varnok {
namespace {

// The transcript of each game of a run, split at its "# game" lines.
std::vector<std::string> GameParts(const std::string& transcript) {
    std::vector<std::string> parts;
    std::istringstream in(transcript);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("# game ", 0) == 0) parts.emplace_back();
        if (!parts.empty()) parts.back() += line + "\n";
    }
    return parts;
}

struct ReplayCase {
    const char* scene;
    std::vector<std::string> settings;
    std::uint64_t seed;
    int games;
};

void PrintTo(const ReplayCase& c, std::ostream* out) { *out << c.scene << " seed " << c.seed; }

class SimulateReplayTest : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(SimulateReplayTest, EachGameReplayedAloneHasItsTranscriptWithinTheRun) {
    const ReplayCase& c = GetParam();
    SimulationOptions run;
    run.scene = c.scene;
    run.settings = c.settings;
    run.seed = c.seed;
    run.games = c.games;
    run.log = true;
    std::ostringstream full;
    const SimulationResult played = RunSimulation(run, full);
    ASSERT_TRUE(played.ok) << played.error;
    const std::vector<std::string> parts = GameParts(full.str());
    ASSERT_EQ(parts.size(), static_cast<std::size_t>(c.games));
    ASSERT_EQ(played.games.size(), parts.size());

    bool dealersDiffer = false;
    for (int game = 1; game <= c.games; ++game) {
        const GameSummary& summary = played.games[game - 1];
        dealersDiffer |= summary.geber != played.games[0].geber;
        SimulationOptions replay = run;
        replay.games = 1;
        replay.firstGame = game;
        replay.geber = summary.geber;
        std::ostringstream alone;
        const SimulationResult again = RunSimulation(replay, alone);
        ASSERT_TRUE(again.ok) << "game " << game << ": " << again.error;
        EXPECT_EQ(alone.str(), parts[game - 1]) << "game " << game << " of " << c.scene;
        ASSERT_EQ(again.games.size(), 1u);
        EXPECT_EQ(again.games[0].ToJson(), summary.ToJson());
    }
    // The cases are chosen so that a dealer not taken over would show.
    EXPECT_TRUE(dealersDiffer) << "every game of the run had the same first dealer";
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, SimulateReplayTest,
    ::testing::Values(ReplayCase{"schieber", {}, 11, 4},
                      ReplayCase{"schieber", {"GameType=3", "Targettype=1", "TargetRounds=4"}, 5, 4},
                      ReplayCase{"coiffeur", {}, 7, 3}, ReplayCase{"differenzler", {"TargetGames=3"}, 2, 5}),
    [](const ::testing::TestParamInfo<ReplayCase>& info) {
        return std::string(info.param.scene) + std::to_string(info.index);
    });

TEST(SimulateReplayTest, TheSummaryNamesTheFirstDealer) {
    SimulationOptions options;
    options.scene = "differenzler";
    options.settings = {"TargetGames=2"};
    options.seed = 4;
    for (int geber = 0; geber < 4; ++geber) {
        options.geber = geber;
        std::ostringstream out;
        const SimulationResult result = RunSimulation(options, out);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.games.at(0).geber, geber);
        EXPECT_NE(out.str().find("\"geber\":" + std::to_string(geber)), std::string::npos) << out.str();
        // The first deal names the seat after the dealer as the one to lead.
        options.log = true;
        std::ostringstream log;
        ASSERT_TRUE(RunSimulation(options, log).ok);
        const std::string& text = log.str();
        const auto deal = text.find("\n> 0 ");
        ASSERT_NE(deal, std::string::npos);
        const auto end = text.find('\n', deal + 1);
        EXPECT_EQ(text.substr(text.rfind(',', end) + 1, end - text.rfind(',', end) - 1),
                  std::to_string((geber + 1) % 4));
        options.log = false;
    }
}

TEST(SimulateReplayTest, AGameWithoutItsDealerOrOutOfRangeIsRefused) {
    const struct {
        int firstGame;
        std::optional<int> geber;
        const char* said;  // empty: accepted
    } cases[] = {
        {2, std::nullopt, "needs --geber"},
        {0, 1, "--game must be at least 1"},
        {1, 4, "--geber must be a seat"},
        {1, -1, "--geber must be a seat"},
        {1, std::nullopt, ""},  // the first game's dealer comes from the seed
        {1, 3, ""},
        {9, 2, ""},
    };
    for (const auto& c : cases) {
        SimulationOptions options;
        options.firstGame = c.firstGame;
        options.geber = c.geber;
        const std::string error = ValidateSimulation(options).value_or("");
        if (*c.said == '\0')
            EXPECT_EQ(error, "") << c.firstGame;
        else
            EXPECT_NE(error.find(c.said), std::string::npos) << c.firstGame << ": " << error;
    }
}

// The tool's flags, as a user replays a game from a run's summary line.
std::string RunTool(const std::string& arguments, int& status) {
    const std::string command =
        std::string(VARNOK_BINARY_DIR) + "/src/app/varnok-tool " + arguments + " 2>&1";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[65536];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    status = pclose(pipe);
    status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

TEST(SimulateReplayToolTest, GameAndGeberReplayAGameOfTheRun) {
    int status = 0;
    const std::string run =
        RunTool("simulate --scene differenzler --set TargetGames=2 --seed 20 --games 3 --log", status);
    ASSERT_EQ(status, 0) << run;
    const std::string summaries =
        RunTool("simulate --scene differenzler --set TargetGames=2 --seed 20 --games 3", status);
    ASSERT_EQ(status, 0) << summaries;
    std::istringstream lines(summaries);
    std::string line;
    for (int game = 1; game <= 3 && std::getline(lines, line); ++game) {
        const auto at = line.find("\"geber\":");
        ASSERT_NE(at, std::string::npos) << line;
        const std::string geber = line.substr(at + 8, 1);
        const std::string alone =
            RunTool("simulate --scene differenzler --set TargetGames=2 --seed 20 --game " +
                        std::to_string(game) + " --geber " + geber + " --log",
                    status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(alone, GameParts(run).at(game - 1)) << "game " << game;
    }
    const std::pair<const char*, const char*> bad[] = {
        {"--game 2", "simulate: --game 2 needs --geber"},
        {"--game 2 --geber 5", "simulate: --geber needs a seat from 0 to 3"},
        {"--game x --geber 1", "simulate: --game needs a whole number"},
        {"--game 0 --geber 1", "simulate: --game needs a whole number"},
        {"--seed 18446744073709551614 --game 3 --geber 1", "would need seeds above"},
    };
    for (const auto& [arguments, said] : bad) {
        const std::string out = RunTool(std::string("simulate --scene schieber ") + arguments, status);
        EXPECT_EQ(status, 2) << arguments;
        EXPECT_NE(out.find(said), std::string::npos) << arguments << ": " << out;
    }
}

}  // namespace
}  // namespace varnok
