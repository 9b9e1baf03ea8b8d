// varnok-tool never wraps a number and never holds an over-long line: the error names what was sent.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

const std::string TOOL = std::string(VARNOK_BINARY_DIR) + "/src/app/varnok-tool";

std::string TempFile(const std::string& what) {
    return testing::TempDir() + "varnok-limits-" + std::to_string(::getpid()) + "-" +
           testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + what;
}

struct ToolRun {
    std::vector<json> answers;
    long peakKiB = 0;
};

// Runs the tool on an input file as its direct child, so its own peak memory is known.
ToolRun RunOnFile(const std::string& input) {
    const std::string output = TempFile("out");
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open(input.c_str(), O_RDONLY);
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0) ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::execl(TOOL.c_str(), TOOL.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ToolRun run;
    int status = 0;
    rusage usage{};
    EXPECT_EQ(::wait4(pid, &status, 0, &usage), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    run.peakKiB = usage.ru_maxrss;
    std::ifstream in(output);
    for (std::string line; std::getline(in, line);) run.answers.push_back(json::parse(line));
    std::remove(output.c_str());
    return run;
}

ToolRun RunLines(const std::vector<std::string>& lines) {
    const std::string input = TempFile("in");
    {
        std::ofstream out(input, std::ios::binary);
        for (const auto& l : lines) out << l << "\n";
    }
    ToolRun run = RunOnFile(input);
    std::remove(input.c_str());
    return run;
}

const char* HAND = R"(["b06","b09","b20","b50","a50","c50","d07","d08","c07"])";
const char* HANDS =
    R"([["a06","a07","a08","a09","b10","b20","c30","c40","d50"],["a10","a20","a30","a40","a50","b06","b07","b08","b09"],["b30","b40","b50","c06","c07","c08","c09","c10","c20"],["c50","d06","d07","d08","d09","d10","d20","d30","d40"]])";

TEST(ToolInputLimits, HugeIntegersAreRefusedWithTheValueSent) {
    const std::string hands = HANDS, hand = HAND;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"cmd":"trick","trumpf":"b","vorhand":18446744073709551615,"cards":["b07"]})",
         R"("vorhand" must be from 0 to 3, not 18446744073709551615)"},
        {R"({"cmd":"weis","trumpf":"a","schiebePlayer":18446744073709551615,"hands":[[],[],[],[]]})",
         R"("schiebePlayer" must be from -1 to 3, not 18446744073709551615)"},
        {R"({"cmd":"card","trumpf":"d","trumpfCount":18446744073709551615,"hands":)" + hands + "}",
         R"("trumpfCount" must be from -36 to 36, not 18446744073709551615)"},
        {R"({"cmd":"trumpf","gameType":4,"settings":{"trumpfFactor1":4294967297},"hand":)" + hand + "}",
         R"("trumpfFactor1" must be from 0 to 8, not 4294967297)"},
        {R"({"cmd":"trumpf","gameType":4,"settings":{"trumpfFactor1":"4294967297"},"hand":)" + hand + "}",
         R"("trumpfFactor1" must be from 0 to 8, not 4294967297)"},
        {R"({"cmd":"trumpf","gameType":4,"settings":{"trumpfFactor1":"2x"},"hand":)" + hand + "}",
         R"("trumpfFactor1" must be a number, not "2x")"},
        {R"({"cmd":"playable","gameType":-9223372036854775808,"trumpf":"c","hand":["a50"]})",
         R"("gameType" must be from 0 to 6, not -9223372036854775808)"},
        {R"({"cmd":"card","trumpf":"d","lastAction":[0,18446744073709551615,0,0],"hands":)" + hands + "}",
         R"(entry 2 of "lastAction" must be from 0 to 16, not 18446744073709551615)"},
        {R"({"cmd":"card","trumpf":"d","colorFactors":[1,1,1,1,1,1,1,4294967297],"hands":)" + hands + "}",
         R"(entry 8 of "colorFactors" must be from 0 to 8, not 4294967297)"},
        {R"({"cmd":"card","trumpf":"d","targetPoints":1e300,"hands":)" + hands + "}",
         R"("targetPoints" must be an integer, not number)"},
    };
    std::vector<std::string> lines;
    for (const auto& c : cases) lines.push_back(c.first);
    const ToolRun run = RunLines(lines);
    ASSERT_EQ(run.answers.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        ASSERT_TRUE(run.answers[i].contains("error")) << cases[i].first << " -> " << run.answers[i];
        EXPECT_NE(run.answers[i]["error"].get<std::string>().find(cases[i].second), std::string::npos)
            << cases[i].first << " -> " << run.answers[i]["error"];
    }
}

// The limit is 1 MiB of line, without its line break.
constexpr size_t LIMIT = 1 << 20;

std::string DealPaddedTo(size_t bytes) {
    std::string line = R"({"cmd":"deal","seed":1})";
    line.insert(line.size() - 1, bytes - line.size(), ' ');
    return line;
}

TEST(ToolInputLimits, ALineAtTheLimitIsAnsweredOneAboveIsRefused) {
    const ToolRun run =
        RunLines({DealPaddedTo(LIMIT), DealPaddedTo(LIMIT + 1), R"({"cmd":"deal","seed":1})"});
    ASSERT_EQ(run.answers.size(), 3u);
    EXPECT_TRUE(run.answers[0].contains("hands")) << run.answers[0];
    ASSERT_TRUE(run.answers[1].contains("error"));
    EXPECT_NE(
        run.answers[1]["error"].get<std::string>().find("1048577 bytes, more than the limit of 1048576"),
        std::string::npos)
        << run.answers[1];
    EXPECT_EQ(run.answers[2], run.answers[0]) << "the tool goes on after the long line";
}

// A value nested past the limit is refused while it is read, before it is built: building,
// copying or printing it would recurse once per level and overflow the stack.
TEST(ToolInputLimits, DeepNestingIsRefusedAndTheToolGoesOn) {
    const auto nested = [](int depth, char open, char close) {
        return std::string(depth, open) + std::string(depth, close);
    };
    const std::string deal = R"({"cmd":"deal","seed":1})";
    const ToolRun run = RunLines({
        R"({"x":)" + nested(90000, '[', ']') + R"(,"y":0})",
        R"({"cmd":"deal","seed":1,"x":)" + std::string(90000, '[') + "}",  // deep and broken as well
        R"({"cmd":"deal","seed":1,"x":)" + nested(62, '[', ']') + "}",     // 63 levels with the request
        R"({"cmd":"deal","seed":1,"x":)" + nested(64, '[', ']') + "}",
        deal,
    });
    ASSERT_EQ(run.answers.size(), 5u);
    for (int i : {0, 1, 3})
        EXPECT_EQ(run.answers[i].value("error", ""), "the line is nested deeper than 64 levels") << i;
    EXPECT_TRUE(run.answers[2].contains("hands")) << run.answers[2];
    EXPECT_TRUE(run.answers[4].contains("hands")) << run.answers[4];
}

// A NUL inside a line would end it for a reader that stops there: the whole line is refused.
TEST(ToolInputLimits, ALineWithANulIsRefused) {
    const ToolRun run = RunLines({std::string(R"({"cmd":"deal","seed":1})") + '\0' + R"({"cmd":"bogus"})",
                                  std::string(R"({"cmd":"deal","seed":1,"name":"a)") + '\0' + R"("})",
                                  R"({"cmd":"deal","seed":1})"});
    ASSERT_EQ(run.answers.size(), 3u);
    EXPECT_EQ(run.answers[0].value("error", ""), "the line holds a NUL byte (byte 24); it is skipped");
    EXPECT_EQ(run.answers[1].value("error", ""), "the line holds a NUL byte (byte 33); it is skipped");
    EXPECT_TRUE(run.answers[2].contains("hands"));
}

TEST(ToolInputLimits, AHugeLineIsSkippedWithoutBeingHeld) {
    const std::string input = TempFile("in");
    constexpr size_t HUGE_LINE = 64u << 20;
    {
        std::ofstream out(input, std::ios::binary);
        const std::string block(1 << 16, 'x');
        out << "[\"";
        for (size_t written = 2; written < HUGE_LINE; written += block.size()) out << block;
        out << "\"]\n"
            << R"({"cmd":"deal","seed":5})"
            << "\n";
    }
    const ToolRun run = RunOnFile(input);
    std::remove(input.c_str());
    ASSERT_EQ(run.answers.size(), 2u);
    EXPECT_NE(run.answers[0].value("error", "").find("more than the limit"), std::string::npos)
        << run.answers[0];
    EXPECT_TRUE(run.answers[1].contains("hands"));
    // Holding the line alone would take 64 MiB; the tool itself needs a few.
    EXPECT_LT(run.peakKiB, 32 * 1024) << "peak " << run.peakKiB << " KiB";
}

}  // namespace
