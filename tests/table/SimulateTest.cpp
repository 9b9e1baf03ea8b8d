// Whole headless games through the simulate path: every variant ends, transcripts, settings.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "authority/MessageCheck.h"
#include "platform/Preferences.h"
#include "SimulationTestSupport.h"
#include "table/TableSceneSimulation.h"

namespace varnok {
namespace {

struct VariantCase {
    const char* scene;
    std::vector<std::string> settings;
    int expectedRounds;  // 0: decided by points
};

class SimulateVariantTest : public ::testing::TestWithParam<VariantCase> {};

TEST_P(SimulateVariantTest, GamesEndAndTheNextGameFollows) {
    const VariantCase& variant = GetParam();
    for (std::uint64_t seed : {1u, 7u, 42u}) {
        SimulationOptions options;
        options.scene = variant.scene;
        options.settings = variant.settings;
        options.seed = seed;
        options.games = 2;
        std::string output;
        const SimulationResult result = Simulate(options, &output);
        ASSERT_TRUE(result.ok) << variant.scene << " seed " << seed << ": " << result.error;
        ASSERT_EQ(result.games.size(), 2u);
        EXPECT_EQ(Lines(output).size(), 2u);
        for (const GameSummary& game : result.games) {
            if (variant.expectedRounds > 0) EXPECT_EQ(game.rounds, variant.expectedRounds);
            if (game.bySeat) {
                ASSERT_EQ(game.points.size(), 4u);
                // The winner holds the lowest game difference.
                for (int seat = 0; seat < 4; ++seat)
                    EXPECT_LE(game.points[game.winner], game.points[seat]);
            } else {
                ASSERT_EQ(game.points.size(), 2u);
                ASSERT_TRUE(game.winner == 1 || game.winner == 2);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Variants, SimulateVariantTest,
    ::testing::Values(VariantCase{"schieber", {}, 0},
                      VariantCase{"schieber", {"Targettype=1", "TargetRounds=4"}, 4},
                      VariantCase{"schieber", {"GameType=3", "Weisen=1"}, 0},
                      VariantCase{"schieber",
                                  {"GameType=4", "trumpfFactor1=2", "trumpfFactor5=3",
                                   "trumpfFactor7=4"},
                                  0},
                      // The factors' defaults: every mode counts once, so the game ends.
                      VariantCase{"schieber", {"GameType=4"}, 0},
                      VariantCase{"coiffeur", {}, 16},
                      VariantCase{"differenzler", {}, 16},
                      VariantCase{"differenzler", {"TargetGames=5"}, 5}));

TEST(SimulateTest, PointsGameEndsWhenATeamReachesTheTarget) {
    SimulationOptions options;
    options.settings = {"TargetPoints=1500"};
    options.games = 3;
    const SimulationResult result = Simulate(options);
    ASSERT_TRUE(result.ok) << result.error;
    for (const GameSummary& game : result.games) {
        EXPECT_GE(game.points[game.winner - 1], 1500) << game.ToJson();
        // Team 1 is tested first, so team 2 wins only while team 1 is short of the target.
        if (game.winner == 2) EXPECT_LT(game.points[0], 1500) << game.ToJson();
    }
}

TEST(SimulateTest, OneSeedRepeatsTheWholeRun) {
    SimulationOptions options;
    options.scene = "coiffeur";
    options.games = 2;
    options.log = true;
    options.seed = 99;
    std::string first, second, other;
    ASSERT_TRUE(Simulate(options, &first).ok);
    ASSERT_TRUE(Simulate(options, &second).ok);
    options.seed = 100;
    ASSERT_TRUE(Simulate(options, &other).ok);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
}

TEST(SimulateTest, TheClocksStepDoesNotChangeThePlay) {
    // The simulation's coarse clock against the window's frames, and the table scene against
    // the table without one: the same messages.
    for (const char* scene : {"schieber", "coiffeur", "differenzler"}) {
        SimulationOptions options;
        options.scene = scene;
        options.settings = {"TargetGames=3", "TargetRounds=4", "Targettype=1"};
        options.games = 2;
        options.seed = 3;
        options.log = true;
        options.onTableScene = true;
        std::string coarse, fine, withoutScene;
        ASSERT_TRUE(Simulate(options, &coarse).ok) << scene;
        options.frameSeconds = 0.02;
        ASSERT_TRUE(Simulate(options, &fine).ok) << scene;
        options.onTableScene = false;
        ASSERT_TRUE(Simulate(options, &withoutScene).ok) << scene;
        EXPECT_GT(Lines(coarse).size(), 100u) << scene;
        EXPECT_EQ(coarse, fine) << scene;
        EXPECT_EQ(coarse, withoutScene) << scene;
    }
}

TEST(SimulateTest, ManyThreadsPrintWhatOneThreadPrints) {
    // Enough games for several blocks per thread, so later blocks start from both possible
    // dealers; a replayed start too.
    struct Case {
        const char* scene;
        bool log;
        int firstGame;
        std::optional<int> geber;
        int games;
    };
    for (const Case& c : {Case{"schieber", false, 1, std::nullopt, 120}, Case{"coiffeur", false, 1, std::nullopt, 40},
                          Case{"differenzler", false, 1, std::nullopt, 60}, Case{"schieber", true, 1, std::nullopt, 40},
                          Case{"schieber", false, 7, 2, 50}}) {
        SCOPED_TRACE(std::string(c.scene) + (c.log ? " --log" : "") + " from game " + std::to_string(c.firstGame));
        SimulationOptions options;
        options.scene = c.scene;
        options.seed = 17;
        options.games = c.games;
        options.firstGame = c.firstGame;
        options.geber = c.geber;
        options.log = c.log;
        options.keepSummaries = true;
        std::string one;
        const SimulationResult single = Simulate(options, &one);
        ASSERT_TRUE(single.ok) << single.error;
        for (int jobs : {2, 5}) {
            options.jobs = jobs;
            std::string many;
            const SimulationResult parallel = Simulate(options, &many);
            ASSERT_TRUE(parallel.ok) << parallel.error;
            EXPECT_EQ(many, one) << jobs << " threads";
            EXPECT_EQ(parallel.played, c.games);
            ASSERT_EQ(parallel.games.size(), single.games.size());
            for (std::size_t k = 0; k < single.games.size(); ++k)
                EXPECT_EQ(parallel.games[k].ToJson(), single.games[k].ToJson());
        }
    }
}

TEST(SimulateTest, AFrameLengthOutsideItsRangeIsRefused) {
    for (double seconds : {0.0, -0.1, 2.0, std::nan("")}) {
        SimulationOptions options;
        options.frameSeconds = seconds;
        const SimulationResult result = Simulate(options);
        EXPECT_FALSE(result.ok) << seconds;
        EXPECT_NE(result.error.find("frame length"), std::string::npos) << result.error;
    }
}

TEST(SimulateTest, TranscriptHasHeadersAndOneValidLinePerMessage) {
    SimulationOptions options;
    options.scene = "differenzler";
    options.settings = {"TargetGames=2"};
    options.games = 2;
    options.seed = 5;
    options.log = true;
    std::string output;
    ASSERT_TRUE(Simulate(options, &output).ok);
    const std::vector<std::string> lines = Lines(output);
    const std::regex header(R"(# game (\d+) seed (\d+) scene DifferenzlerScene)");
    const std::regex settings(R"(# settings GameMode=0( [A-Za-z0-9]+=[^ ]+)+)");
    const std::regex message(R"(([<>]) (\d+)( (.*))?)");
    int games = 0;
    bool expectSettings = false;
    int requests = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        std::smatch m;
        if (std::regex_match(line, m, header)) {
            ++games;
            EXPECT_EQ(m[1], std::to_string(games));
            EXPECT_EQ(m[2], std::to_string(5 + games - 1));
            expectSettings = true;
            continue;
        }
        if (expectSettings) {
            EXPECT_TRUE(std::regex_match(line, settings)) << line;
            EXPECT_NE(line.find(" TargetGames=2"), std::string::npos) << line;
            expectSettings = false;
            continue;
        }
        ASSERT_TRUE(std::regex_match(line, m, message)) << "line " << i << ": " << line;
        // No trailing blank for an empty payload.
        if (m[3].matched) EXPECT_FALSE(m[4].str().empty()) << line;
        const MessageDirection direction =
            m[1] == ">" ? MessageDirection::ToClients : MessageDirection::ToAuthority;
        if (direction == MessageDirection::ToAuthority) ++requests;
        const GameMessage sent{std::stoi(m[2]), m[4]};
        EXPECT_TRUE(CheckMessage(direction, sent).IsValid()) << DescribeMessage(direction, sent);
    }
    EXPECT_EQ(games, 2);
    EXPECT_GT(requests, 0);
    // The first game starts with the touch in ReadyToStart, then four deals and the trump.
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[2], "< 27");
    for (int k = 0; k < 4; ++k) EXPECT_EQ(lines[3 + k].rfind("> 0 ", 0), 0u) << lines[3 + k];
    EXPECT_EQ(lines[7].rfind("> 21 ", 0), 0u);
    EXPECT_EQ(lines[8].rfind("> 4 ", 0), 0u);
}

TEST(SimulateTest, SettingsLineListsTheKeysReadWithTheValuesInForce) {
    Preferences preferences;
    EXPECT_FALSE(ApplyTableSetting(preferences, "TargetPoints=2500"));
    std::string line = SettingsLine("SchieberScene", preferences);
    EXPECT_NE(line.find("TargetPoints=2500"), std::string::npos);
    EXPECT_EQ(line.find("TargetRounds="), std::string::npos);
    EXPECT_EQ(line.find("trumpfFactor1="), std::string::npos);
    EXPECT_EQ(line.find("TargetGames="), std::string::npos);
    EXPECT_NE(line.find("Weisen=0"), std::string::npos);
    EXPECT_NE(line.find("CardSpeed=10"), std::string::npos);

    EXPECT_FALSE(ApplyTableSetting(preferences, "Targettype=1"));
    EXPECT_FALSE(ApplyTableSetting(preferences, "GameType=4"));
    EXPECT_FALSE(ApplyTableSetting(preferences, "CardSpeed=2.5"));
    line = SettingsLine("SchieberScene", preferences);
    EXPECT_NE(line.find("TargetRounds=4"), std::string::npos);
    EXPECT_EQ(line.find("TargetPoints="), std::string::npos);
    EXPECT_NE(line.find("trumpfFactor7=1"), std::string::npos) << "every factor counts once by default";
    EXPECT_NE(line.find("CardSpeed=2.5"), std::string::npos);
    EXPECT_NE(line.find("ShowSchieberSmiley=1"), std::string::npos);

    line = SettingsLine("DifferenzlerScene", preferences);
    EXPECT_NE(line.find("TargetGames=16"), std::string::npos);
    EXPECT_NE(line.find("ShowDifferenzlerSmiley=1"), std::string::npos);
    EXPECT_EQ(line.find("trumpfFactor1="), std::string::npos);
    EXPECT_EQ(line.find("ShowSchieberSmiley"), std::string::npos);
}

// Coiffeur and Differenzler force their game type and play without melds whatever is stored; the
// line shows what the table plays with and leaves out what it does not read.
TEST(SimulateTest, SettingsLineShowsWhatTheVariantForces) {
    struct Case {
        const char* scene;
        std::vector<const char*> present, absent;
    };
    const Case cases[] = {
        {"SchieberScene",
         {" GameType=2 ", " Weisen=0 ", " BigWeis=0 ", " Four678Weis=1 ", " Only3Colors=1 ", " Targettype=0 ",
          " TargetPoints=1000 "},
         {"TargetGames="}},
        {"CoiffeurScene",
         {" GameType=5 ", " Weisen=1 ", " Only3Colors=1 "},
         {"Targettype=", "TargetPoints=", "TargetGames=", "BigWeis=", "Four678Weis="}},
        {"DifferenzlerScene",
         {" GameType=6 ", " Weisen=1 ", " TargetGames=16 "},
         {"Targettype=", "TargetPoints=", "BigWeis=", "Four678Weis=", "Only3Colors="}},
    };
    Preferences preferences;
    for (const char* setting : {"GameType=2", "Weisen=0", "BigWeis=0"})
        ASSERT_FALSE(ApplyTableSetting(preferences, setting)) << setting;
    for (const Case& c : cases) {
        const std::string line = SettingsLine(c.scene, preferences) + " ";
        for (const char* part : c.present) EXPECT_NE(line.find(part), std::string::npos) << c.scene << ": " << line;
        for (const char* part : c.absent) EXPECT_EQ(line.find(part), std::string::npos) << c.scene << ": " << line;
    }
    // Without melds the meld options change nothing and are not listed.
    ASSERT_FALSE(ApplyTableSetting(preferences, "Weisen=1"));
    const std::string schieber = SettingsLine("SchieberScene", preferences);
    EXPECT_NE(schieber.find(" Weisen=1"), std::string::npos);
    EXPECT_EQ(schieber.find("BigWeis="), std::string::npos) << schieber;
}

struct BadSetting {
    const char* assignment;
    const char* mentions;
};

TEST(SimulateTest, BadSettingsAreRefusedAndStoreNothing) {
    const BadSetting cases[] = {
        {"NoSuchKey=1", "unknown"},
        {"TargetPoints=abc", "not an int"},
        {"TargetPoints=12.5", "not an int"},
        {"TargetPoints=99", "outside"},
        {"GameType=5", "outside"},
        {"trumpfFactor3=9", "outside"},
        {"BigWeis=yes", "switch"},
        {"Weisen=2", "Weisen"},
        {"CardSpeed=fast", "not a number"},
        {"CardSpeed=0", "outside 1..100"},
        {"TargetPoints=100001", "outside 100..100000"},
        {"TargetRounds=3", "outside 4..1000"},
        {"TargetGames=1", "outside 2..1000"},
        {"trumpfFactor1=-1", "outside 0..8"},
        {"MyName=", "empty"},
        {"MyName=abcdefghijklmnopqrstuvwxyz0123456", "longer than 32"},
        {"MyName=a,b", "commas"},
        {"GameMode=2", "offline"},
        {"TargetPoints", "KEY=VALUE"},
        {"=1", "KEY=VALUE"},
    };
    for (const BadSetting& bad : cases) {
        Preferences preferences;
        const auto error = ApplyTableSetting(preferences, bad.assignment);
        ASSERT_TRUE(error.has_value()) << bad.assignment;
        EXPECT_NE(error->find(bad.mentions), std::string::npos) << *error;
        EXPECT_TRUE(preferences.Keys().empty()) << bad.assignment;

        SimulationOptions options;
        options.settings = {bad.assignment};
        std::string output;
        const SimulationResult result = Simulate(options, &output);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(output.empty()) << "played although " << bad.assignment << " was refused";
    }
    SimulationOptions noMode;
    noMode.settings = {"GameType=4"};
    for (int k = 1; k <= 7; ++k) noMode.settings.push_back("trumpfFactor" + std::to_string(k) + "=0");
    EXPECT_NE(ValidateSimulation(noMode).value_or("").find("no trump mode can score"), std::string::npos);
    noMode.settings.back() = "trumpfFactor7=1";
    EXPECT_EQ(ValidateSimulation(noMode), std::nullopt) << "Slalom alone can score";

    SimulationOptions unknownScene;
    unknownScene.scene = "jass";
    EXPECT_NE(ValidateSimulation(unknownScene).value_or("").find("unknown scene"), std::string::npos);
}

// The tool itself: status 2 and a message on stderr, nothing played.
int RunTool(const std::string& arguments, std::string& out, std::string& err) {
    const std::string tool = std::string(VARNOK_BINARY_DIR) + "/src/app/varnok-tool";
    // Tests run side by side in their own processes: one file each.
    const std::string errFile = ::testing::TempDir() + "simulate_err-" + std::to_string(::getpid()) + ".txt";
    const std::string command = tool + " " + arguments + " 2>" + errFile;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    out.clear();
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = pclose(pipe);
    err.clear();
    if (FILE* file = fopen(errFile.c_str(), "r")) {
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, file)) > 0;) err.append(buffer, n);
        fclose(file);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SimulateToolTest, RefusesBadArgumentsWithStatus2) {
    const std::string tool = std::string(VARNOK_BINARY_DIR) + "/src/app/varnok-tool";
    if (FILE* probe = fopen(tool.c_str(), "r")) {
        fclose(probe);
    } else {
        GTEST_SKIP() << "varnok-tool is not built";
    }
    const std::pair<const char*, const char*> bad[] = {
        {"--scene poker", "unknown scene"},
        {"--scene schieber --set Nope=1", "Nope"},
        {"--scene schieber --set TargetPoints=x", "TargetPoints"},
        {"--scene schieber --set BigWeis=2", "BigWeis"},
        {"--scene schieber --seed -1", "--seed"},
        {"--scene schieber --games 0", "--games"},
        {"--scene schieber --frobnicate", "unknown argument"},
        // Nothing is taken silently: no scene, a flag or a key twice, seeds that would wrap.
        {"--games 2", "--scene is missing"},
        {"--scene schieber --scene coiffeur", "--scene is given twice"},
        {"--scene schieber --seed 1 --seed 2", "--seed is given twice"},
        {"--scene schieber --log --log", "--log is given twice"},
        {"--scene schieber --log --pretty", "choose one"},
        {"--scene schieber --set GameType=1 --set GameType=2", "--set GameType is given twice"},
        {"--scene schieber --seed 18446744073709551615 --games 2", "would need seeds above 18446744073709551615"},
        {"--scene schieber --seed 18446744073709551610 --games 7", "would need seeds above"},
        // Game numbers stay whole numbers: the last game of a run is at most 2147483647.
        {"--scene schieber --game 2 --games 2147483647 --geber 0", "--game 2 with --games 2147483647 would end after game 2147483647"},
        {"--scene schieber --game 2147483648 --geber 0", "--game needs a whole number from 1 to 2147483647"},
        {"--scene schieber --games 2147483648", "--games needs a whole number from 1 to 2147483647"},
        {"--scene schieber --pretty --pretty", "--pretty is given twice"},
        {"--scene schieber --geber 1 --geber 2", "--geber is given twice"},
        // A name with a terminal's title sequence would pass into --pretty and --log.
        {"--scene schieber --set 'MyName=A\x1b]0;x\x07'", "--set MyName: holds control characters or direction overrides"},
        {"--scene schieber --set 'MyName=A\xe2\x80\xae'", "--set MyName: holds control characters or direction overrides"},
    };
    for (const auto& [arguments, said] : bad) {
        std::string out, err;
        EXPECT_EQ(RunTool(std::string("simulate ") + arguments, out, err), 2) << arguments;
        EXPECT_TRUE(out.empty()) << arguments;
        EXPECT_NE(err.find(std::string("simulate: ")), std::string::npos) << arguments << ": " << err;
        EXPECT_NE(err.find(said), std::string::npos) << arguments << ": " << err;
    }
    std::string out, err;
    EXPECT_EQ(RunTool("simulate --scene differenzler --set TargetGames=2 --seed 3", out, err), 0) << err;
    EXPECT_EQ(Lines(out).size(), 1u);
    EXPECT_NE(out.find("\"rounds\":2"), std::string::npos) << out;
    // The last seeds themselves are playable: S+G-1 reaches the largest seed exactly.
    EXPECT_EQ(RunTool("simulate --scene differenzler --set TargetGames=2 --seed 18446744073709551614 --games 2", out,
                      err),
              0)
        << err;
    EXPECT_NE(out.find("\"seed\":18446744073709551615"), std::string::npos) << out;
    // The last game number is played as asked.
    EXPECT_EQ(RunTool("simulate --scene differenzler --set TargetGames=2 --game 2147483647 --geber 0", out, err), 0)
        << err;
    EXPECT_EQ(Lines(out).size(), 1u) << out;
    EXPECT_NE(out.find("\"game\":2147483647"), std::string::npos) << out;
    // So are the last games of a run on threads, in blocks up to the largest number.
    EXPECT_EQ(RunTool("simulate --scene differenzler --set TargetGames=2 --game 2147483630 --games 18 --geber 0 --jobs 4",
                      out, err),
              0)
        << err;
    EXPECT_EQ(Lines(out).size(), 18u) << out;
    EXPECT_NE(out.find("\"game\":2147483647"), std::string::npos) << out;
}

}  // namespace
}  // namespace varnok
