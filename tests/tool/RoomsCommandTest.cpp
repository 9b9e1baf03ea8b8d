// varnok-tool rooms: many tables at once end in one JSON line; bad arguments are refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

struct RoomsRun {
    int exitCode = -1;
    std::vector<std::string> lines;  // stdout and stderr
};

RoomsRun Rooms(const std::string& arguments) {
    const std::string command = std::string(VARNOK_BINARY_DIR) + "/src/app/varnok-tool rooms " + arguments + " 2>&1";
    RoomsRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, pipe)) {
        std::string line = buffer;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        run.lines.push_back(line);
    }
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(ToolRooms, EveryTablePlaysItsGameAndTheLineTellsTheCost) {
    for (const char* scene : {"schieber", "coiffeur", "differenzler"}) {
        const RoomsRun run = Rooms(std::string("--scene ") + scene + " --tables 24 --jobs 3");
        ASSERT_EQ(run.exitCode, 0) << scene;
        ASSERT_EQ(run.lines.size(), 1u) << scene;
        const json line = json::parse(run.lines.front(), nullptr, false);
        ASSERT_TRUE(line.is_object()) << run.lines.front();
        EXPECT_EQ(line.value("tables", 0), 24);
        EXPECT_EQ(line.value("jobs", 0), 3);
        EXPECT_GT(line.value("gamesPerSecond", 0.0), 0.0);
        EXPECT_GT(line.value("rssMiB", 0.0), 0.0);
        EXPECT_TRUE(line.contains("bytesPerTable"));
    }
}

TEST(ToolRooms, BadArgumentsAreRefusedWithTheReason) {
    struct Case {
        const char* arguments;
        const char* said;
    };
    for (const Case& c : {Case{"--tables 5", "--scene is missing"}, Case{"--scene skat", "unknown scene \"skat\""},
                          Case{"--scene schieber --tables 0", "--tables needs a whole number from 1"},
                          Case{"--scene schieber --jobs 0", "--jobs needs a whole number from 1"},
                          Case{"--scene schieber --tables 2 --tables 3", "given twice"},
                          Case{"--scene schieber --rounds 3", "--rounds"}}) {
        const RoomsRun run = Rooms(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments;
        ASSERT_FALSE(run.lines.empty()) << c.arguments;
        EXPECT_NE(run.lines.front().find(c.said), std::string::npos) << c.arguments << ": " << run.lines.front();
    }
}

}  // namespace
