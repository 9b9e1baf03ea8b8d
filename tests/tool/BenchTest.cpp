// varnok-tool bench: a small run ends in one JSON line whose signature follows the play.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

struct BenchRun {
    int exitCode = -1;
    std::vector<std::string> lines;  // stdout
};

BenchRun Bench(const std::string& arguments) {
    const std::string command =
        std::string(VARNOK_BINARY_DIR) + "/src/app/varnok-tool bench " + arguments + " 2>/dev/null";
    BenchRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[65536];
    while (fgets(buffer, sizeof buffer, pipe)) {
        std::string line = buffer;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        run.lines.push_back(line);
    }
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

json BenchLine(const std::string& arguments) {
    const BenchRun run = Bench(arguments);
    EXPECT_EQ(run.exitCode, 0) << arguments;
    EXPECT_EQ(run.lines.size(), 1u) << arguments;
    if (run.lines.empty()) return json();
    return json::parse(run.lines.back(), nullptr, false);
}

const char* SMALL = "--schieber 2 --coiffeur 1 --differenzler 1";

TEST(ToolBench, SmallRunPrintsEveryField) {
    const json line = BenchLine(std::string(SMALL) + " --seed 5");
    ASSERT_TRUE(line.is_object()) << line;
    EXPECT_EQ(line["games"], 4);
    for (const char* field : {"seconds", "gamesPerSecond", "schieberGamesPerSecond",
                              "decisionsPerSecond", "slowestDecisionMicros", "peakRssMiB"}) {
        ASSERT_TRUE(line.contains(field)) << field;
        ASSERT_TRUE(line[field].is_number()) << field;
        EXPECT_GT(line[field].get<double>(), 0.0) << field;
    }
    // A game to 1000 points takes several rounds of 36 cards, plus the trump choices.
    ASSERT_TRUE(line["decisions"].is_number_integer());
    EXPECT_GT(line["decisions"].get<long>(), 4 * 36);
    ASSERT_TRUE(line["signature"].is_string());
    const std::string signature = line["signature"];
    EXPECT_EQ(signature.size(), 16u);
    EXPECT_EQ(signature.find_first_not_of("0123456789abcdef"), std::string::npos) << signature;
    // The same number of games and decisions never changes the field set.
    EXPECT_EQ(line.size(), 9u);
}

TEST(ToolBench, SignatureRepeatsAndFollowsThePlay) {
    const json first = BenchLine(std::string(SMALL) + " --seed 3");
    const json again = BenchLine(std::string(SMALL) + " --seed 3");
    const json otherSeed = BenchLine(std::string(SMALL) + " --seed 4");
    const json fewerGames = BenchLine("--schieber 1 --coiffeur 1 --differenzler 1 --seed 3");
    const json onlySchieber = BenchLine("--schieber 2 --coiffeur 0 --differenzler 0 --seed 3");
    ASSERT_TRUE(first.contains("signature"));
    EXPECT_EQ(first["signature"], again["signature"]);
    EXPECT_EQ(first["decisions"], again["decisions"]);
    EXPECT_NE(first["signature"], otherSeed["signature"]);
    EXPECT_NE(first["signature"], fewerGames["signature"]);
    EXPECT_NE(first["signature"], onlySchieber["signature"]);
    EXPECT_EQ(onlySchieber["games"], 2);
}

TEST(ToolBench, CardsMovingAsInTheWindowPlayTheSameGames) {
    // The bench moves the cards faster than the window; the play must not notice.
    const json fast = BenchLine(std::string(SMALL) + " --seed 3");
    const json windowSpeed = BenchLine(std::string(SMALL) + " --seed 3 --animation-speed 1");
    ASSERT_TRUE(fast.contains("signature"));
    EXPECT_EQ(fast["signature"], windowSpeed["signature"]);
    EXPECT_EQ(fast["decisions"], windowSpeed["decisions"]);
}

TEST(ToolBench, RefusesBadArguments) {
    for (const char* arguments :
         {"--schieber", "--schieber -1", "--schieber x", "--coiffeur 1.5", "--seed -3",
          "--schieber 0 --coiffeur 0 --differenzler 0", "--games 3", "--schieber 99999999",
          "--animation-speed 0", "--animation-speed 1.5", "--animation-speed 1000001",
          // The last of a repeated flag is not taken silently.
          "--schieber 1 --schieber 2", "--seed 1 --coiffeur 0 --seed 2"}) {
        const BenchRun run = Bench(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments;
        EXPECT_TRUE(run.lines.empty()) << arguments;
    }
}

}  // namespace
