// varnok-tool duel: its arguments are checked before anything is played, and a good line ends in
// one JSON line that repeats.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace {

struct DuelRun {
    int exitCode = -1;
    std::string out, err;
};

DuelRun Duel(const std::string& arguments) {
    // Tests run side by side: each run's stderr in a folder of its own.
    const varnok::test::TempFolder folder("varnok-duel");
    const std::string errFile = (folder / "stderr.txt").string();
    const std::string command =
        std::string(VARNOK_BINARY_DIR) + "/src/app/varnok-tool duel " + arguments + " 2>" + errFile;
    DuelRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, pipe)) run.out += buffer;
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (FILE* f = std::fopen(errFile.c_str(), "r")) {
        while (fgets(buffer, sizeof buffer, f)) run.err += buffer;
        std::fclose(f);
    }
    return run;
}

TEST(DuelCommand, BadArgumentsAreRefusedWithTheReason) {
    struct Case {
        const char* arguments;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"--a normal", "both --a and --b are needed"},
        {"--a clever --b normal", "--a needs a level"},
        {"--a normal --b normal --deals 0", "--deals needs a whole number from 1 to 1000000"},
        {"--a normal --b normal --deals 12x", "--deals needs a whole number"},
        {"--a normal --b normal --jobs 257", "--jobs needs a whole number from 1 to 256"},
        {"--a normal --b normal --bonus -1", "--bonus needs a whole number from 0 to 100"},
        {"--a normal --b normal --iterations", "--iterations needs a whole number"},
        {"--a normal --b normal --deals 2 --deals 3", "--deals is given twice"},
        {"--a normal --b normal --games", "--games belongs to --scene coiffeur"},
        {"--a normal --b normal --ms-per-move 20 --iterations 8", "not both"},
        {"--a normal --b normal --coiffeur-pass-below --5", "--coiffeur-pass-below needs a whole number"},
        {"--a normal --b normal --scene jass", "--scene needs schieber, coiffeur or differenzler"},
        {"--a normal --b normal --loud", "unknown argument \"--loud\""},
        // Each bounds one decision to a few seconds.
        {"--a strong --b normal --iterations 5001", "--iterations needs a whole number from 1 to 5000"},
        {"--a strong --b normal --ms-per-move 2001", "--ms-per-move needs a whole number of milliseconds from 1 to 2000"},
        {"--a strong --b normal --trumpf-iterations 10001", "--trumpf-iterations needs a whole number from 1 to 10000"},
        {"--a strong --b normal --exact-tricks 7", "--exact-tricks needs a whole number from 1 to 6"},
        {"--a strong --b normal --candidates 65", "--candidates needs a whole number from 1 to 64"},
        {"--a normal --b normal --open-hands --open-hands", "--open-hands is given twice"},
    };
    for (const Case& c : cases) {
        const DuelRun run = Duel(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments;
        EXPECT_TRUE(run.out.empty()) << c.arguments;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << c.arguments << ": " << run.err;
    }
}

TEST(DuelCommand, AGoodLineEndsInOneJsonLineThatRepeats) {
    const std::string arguments =
        "--a strong --b random --scene coiffeur --games --deals 2 --seed 4 --jobs 2 --iterations 2 "
        "--trumpf-iterations 4 --coiffeur-pass-below -10 --rule-trumpf";
    const DuelRun first = Duel(arguments);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const nlohmann::json line = nlohmann::json::parse(first.out, nullptr, false);
    ASSERT_FALSE(line.is_discarded()) << first.out;
    for (const char* key : {"deals", "pointsShareA", "ci95Low", "ci95High", "gamesWonA", "msPerMoveMean",
                            "msPerMoveP99", "signature"})
        EXPECT_TRUE(line.contains(key)) << key;
    EXPECT_EQ(line["deals"], 2);
    // The estimate comes before anything is played, the count of what was played at the end.
    EXPECT_EQ(first.err.rfind("duel: 2 deals on 2 threads, estimated ", 0), 0u) << first.err;
    EXPECT_NE(first.err.find("duel: 2/2 deals after "), std::string::npos) << first.err;
    // The times differ from run to run; the play does not.
    const nlohmann::json again = nlohmann::json::parse(Duel(arguments).out, nullptr, false);
    ASSERT_FALSE(again.is_discarded());
    EXPECT_EQ(again["signature"], line["signature"]);
    EXPECT_EQ(again["pointsShareA"], line["pointsShareA"]);
    EXPECT_EQ(again["gamesWonA"], line["gamesWonA"]);
}

}  // namespace
