// varnok-tool answers rule questions line by line, and bad lines with an error.
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Feeds the lines to one run of varnok-tool through a shell redirect and returns its output, one
// parsed JSON value per line. The result can be shorter than the input if the tool stops early, so
// callers compare the sizes before they index it.
std::vector<json> Ask(const std::vector<std::string>& lines) {
    // ctest runs tests in parallel: each gets its own input file.
    const std::string input = testing::TempDir() + "varnok-tool-" + std::to_string(::getpid()) + "-" +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    {
        // The inner block ends the stream's life here, which flushes and closes the file before
        // the shell opens it for the tool.
        std::ofstream out(input);
        for (const auto& l : lines) out << l << "\n";
    }
    const std::string command = std::string(VARNOK_BINARY_DIR) + "/src/app/varnok-tool < " + input;
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    std::vector<json> answers;
    // fgets hands over at most one line and at most 65535 characters. A longer answer would arrive
    // in pieces, and json::parse throws on a piece.
    char buffer[65536];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) answers.push_back(json::parse(buffer));
    // pclose waits for the tool and returns its exit status, so a nonzero exit fails the test even
    // if the answers look right.
    if (pipe) EXPECT_EQ(pclose(pipe), 0);
    return answers;
}

TEST(ToolRules, AnswersTheDocumentedExamples) {
    auto answers = Ask({
        R"({"cmd":"playable","gameType":0,"trumpf":"c","hand":["a50","c06","b10"],"trick":["a07"]})",
        R"({"cmd":"trick","trumpf":"b","originalTrumpf":"b","vorhand":1,"cards":["b07","a50","b20","b09"]})",
        R"({"cmd":"weis","trumpf":"a","trumpfPlayer":1,"schiebePlayer":-1,"four678Weis":true,"bigWeis":true,"hands":[["c50"],["d50"],["b07","b08","b09","b10"],["a06"]]})",
        R"({"cmd":"trick","trumpf":"u","originalTrumpf":"7u","cards":["b06","b08","b50","b10"]})",
        R"({"cmd":"playable","gameType":6,"trumpf":"c","hand":["c06","b10"],"trick":["a07","c40"]})",
    });
    ASSERT_EQ(answers.size(), 5u);
    // Colour a was led, so a50 follows and the trump c06 may be played as well; b10 does neither
    // and is left out.
    EXPECT_EQ(answers[0], json::parse(R"({"playable":["a50","c06"]})"));
    // The index counts cards in the trick, the player counts seats from vorhand: index 2 is b20,
    // and 1 + 2 gives seat 3. With b as trump the points are 0 + 11 + 20 + 14 = 45.
    EXPECT_EQ(answers[1], json::parse(R"({"winnerIndex":2,"winnerPlayer":3,"points":45})"));
    EXPECT_EQ(answers[2], json::parse(R"({"weise":["2,50,4,b07,0,b07,b08,b09,b10"],"stoeckePlayer":-1,"weisCounter":1})"));
    // With u the six counts 11, the eight 8, the ace 0 and the ten 10, together 29. The 7 in
    // originalTrumpf does not multiply the points of the trick.
    EXPECT_EQ(answers[3]["points"], 29);
    // The hand has no card of colour a, and c06 is lower than the trump c40 already in the trick,
    // yet game type 6 lists it. JSON arrays compare in order, so b10 before c06 is checked too.
    EXPECT_EQ(answers[4]["playable"], json::parse(R"(["b10","c06"])"));
}

TEST(ToolRules, DealIsSeededAndComplete) {
    auto answers = Ask({R"({"cmd":"deal","seed":42})", R"({"cmd":"deal","seed":42})", R"({"cmd":"deal","seed":7})"});
    ASSERT_EQ(answers.size(), 3u);
    // Both deals come from the same process, so equality also shows that the first deal leaves
    // nothing behind that changes the second.
    EXPECT_EQ(answers[0], answers[1]);
    EXPECT_NE(answers[0], answers[2]);
    std::set<std::string> cards;
    for (const auto& hand : answers[0]["hands"]) {
        EXPECT_EQ(hand.size(), 9u);
        for (const auto& c : hand) cards.insert(c.get<std::string>());
    }
    // The set drops repeated names. Hands of nine cards with 36 different names between them mean
    // four hands and no card dealt twice.
    EXPECT_EQ(cards.size(), 36u);
}

TEST(ToolRules, BadLinesGetAnErrorAndTheToolGoesOn) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"not json", "not valid JSON"},
        {R"([1,2])", "JSON object"},
        {R"({"cmd":"fly"})", "unknown command"},
        {R"({"cmd":"playable","trumpf":"c","hand":["a50","x99"]})", "unknown card name \"x99\""},
        {R"({"cmd":"playable","trumpf":"c","hand":["a50","a50"]})", "not a set of cards"},
        {R"({"cmd":"playable","trumpf":"c","hand":"a50"})", "list of card names"},
        {R"({"cmd":"playable","trumpf":"q","hand":["a50"]})", "not a trump mode"},
        {R"({"cmd":"playable","trumpf":"c","hand":["a50"],"trick":["a50"]})", "both in the hand and in the trick"},
        {R"({"cmd":"playable","gameType":"0","trumpf":"c","hand":["a50"]})", "must be an integer"},
        {R"({"cmd":"trick","trumpf":"b","vorhand":4,"cards":["b07"]})", "from 0 to 3"},
        {R"({"cmd":"trick","trumpf":"b","cards":["b07","b08","b09","b10","b20"]})", "at most 4"},
        {R"({"cmd":"weis","trumpf":"a","hands":[["a06"],["a06"],[],[]]})", "in two hands"},
        {R"({"cmd":"deal","seed":-1})", "non-negative"},
    };
    std::vector<std::string> lines;
    for (const auto& c : cases) lines.push_back(c.first);
    // A valid request comes last, after all the bad ones in the same process, to show that the
    // tool still answers properly.
    lines.push_back(R"({"cmd":"deal","seed":1})");
    auto answers = Ask(lines);
    ASSERT_EQ(answers.size(), cases.size() + 1);
    for (size_t i = 0; i < cases.size(); ++i) {
        // Stops the test if the field is missing, because reading a string from a null JSON value
        // in the next check would throw.
        ASSERT_TRUE(answers[i].contains("error")) << cases[i].first;
        EXPECT_NE(answers[i]["error"].get<std::string>().find(cases[i].second), std::string::npos)
            << cases[i].first << " -> " << answers[i]["error"];
    }
    EXPECT_TRUE(answers.back().contains("hands"));
}

}  // namespace
