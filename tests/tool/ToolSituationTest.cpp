// A described situation is checked the same way by every command: contradictions are refused,
// with what contradicts what, and the situations a table can reach are still answered.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Runs the tool once over all the lines and returns one JSON value per output line. It must be
// called from a running test, since the file name is built from current_test_info(), which is null
// outside one.
std::vector<json> Ask(const std::vector<std::string>& lines) {
    const std::string input = testing::TempDir() + "varnok-situation-" + std::to_string(::getpid()) + "-" +
                              testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    {
        // The stream has to be closed by the end of this block, or the tool could read a file
        // whose last lines are still in the buffer.
        std::ofstream out(input);
        for (const auto& l : lines) out << l << "\n";
    }
    const std::string command = std::string(VARNOK_BINARY_DIR) + "/src/app/varnok-tool < " + input;
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    std::vector<json> answers;
    // One answer has to fit in this buffer with its newline; fgets would split a longer one and
    // the parse would throw.
    char buffer[65536];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) answers.push_back(json::parse(buffer));
    if (pipe) EXPECT_EQ(pclose(pipe), 0);
    // Removed after pclose, when the tool has ended and no longer needs its input.
    std::remove(input.c_str());
    return answers;
}

// JSON text rather than a json value, so that a case can splice it in as the last field of a
// request and add just the closing brace.
const std::string HAND = R"(["b06","b09","b20","b50","a50","c50","d07","d08","c07"])";
// All 36 cards, nine to a seat and none twice. The deal itself holds no contradiction, so a
// refusal has to come from the other fields of a case.
const std::string HANDS =
    R"([["a06","a07","a08","a09","b10","b20","c30","c40","d50"],["a10","a20","a30","a40","a50","b06","b07","b08","b09"],["b30","b40","b50","c06","c07","c08","c09","c10","c20"],["c50","d06","d07","d08","d09","d10","d20","d30","d40"]])";

// One request and what is expected of it. The text in said is searched for inside the error, so a
// case can quote just the telling part of the message.
struct Case {
    std::string line;
    std::string said;  // part of the error; empty: answered
};

// Sends all cases through one run of the tool and checks the answers by position. It returns void
// because the ASSERT macros leave a function with a plain return; a fatal failure here ends this
// helper, not the test that called it.
void Expect(const std::vector<Case>& cases) {
    std::vector<std::string> lines;
    for (const auto& c : cases) lines.push_back(c.line);
    const auto answers = Ask(lines);
    // Answer i is matched with case i below, so a missing or extra answer would shift the pairs or
    // run past the end.
    ASSERT_EQ(answers.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        if (cases[i].said.empty()) {
            // For an answered case just the absence of an error is checked, not which card or mode
            // the tool chose.
            EXPECT_FALSE(answers[i].contains("error")) << cases[i].line << " -> " << answers[i];
        } else {
            ASSERT_TRUE(answers[i].contains("error")) << cases[i].line << " -> " << answers[i];
            EXPECT_NE(answers[i]["error"].get<std::string>().find(cases[i].said), std::string::npos)
                << cases[i].line << " -> " << answers[i]["error"];
        }
    }
}

TEST(ToolSituation, ContradictionsAreRefused) {
    Expect({
        // No mode can score: the trump choice must not pick one anyway.
        {R"({"cmd":"trumpf","colorFactors":[0,0,0,0,0,0,0,0],"hand":)" + HAND + "}",
         "every trump factor is 0"},
        {R"({"cmd":"trumpf","gameType":4,"settings":{"trumpfFactor1":0,"trumpfFactor2":0,"trumpfFactor3":0,"trumpfFactor4":0,"trumpfFactor5":0,"trumpfFactor6":0,"trumpfFactor7":0},"hand":)" +
             HAND + "}",
         "every trump factor is 0"},
        {R"({"cmd":"card","gameType":4,"colorFactors":[0,0,0,0,0,0,0,0],"trumpf":"d","hands":)" + HANDS + "}",
         "every trump factor is 0"},
        // Coiffeur with every row played has no round to choose, not a pass.
        {R"({"cmd":"trumpf","gameType":5,"colorFactors":[0,0,0,0,0,0,0,0,0,0],"hand":)" + HAND + "}",
         "every row of the deciding team is played"},
        // A row code is Coiffeur's, in every command alike.
        {R"({"cmd":"playable","gameType":0,"trumpf":"7a","hand":["a50"]})",
         "a row digit belongs to Coiffeur"},
        {R"({"cmd":"card","gameType":0,"trumpf":"7a","hands":)" + HANDS + "}",
         "a row digit belongs to Coiffeur"},
        {R"({"cmd":"weis","trumpf":"8b","hands":[[],[],[],[]]})", "a row digit belongs to Coiffeur"},
        {R"({"cmd":"playable","gameType":6,"trumpf":"o","hand":["a50"]})", "colour trump"},
        // A trick's mode follows from the round's.
        {R"({"cmd":"trick","trumpf":"os","originalTrumpf":"8a","cards":["b07"]})",
         R"("trumpf":"os" is not a trick of a round chosen as "originalTrumpf":"8a")"},
        {R"({"cmd":"trick","trumpf":"b","originalTrumpf":"a","cards":["b07"]})", "is not a trick of a round"},
        {R"({"cmd":"trick","trumpf":"o","originalTrumpf":"os","cards":["b07"]})",
         "is not a trick of a round"},
        // A mode the factors do not offer, a row already played.
        {R"({"cmd":"card","trumpf":"o","hands":)" + HANDS + "}", "game type 0 does not offer that mode"},
        {R"({"cmd":"card","gameType":5,"trumpf":"7a","colorFactors":[1,2,3,4,5,6,0,8,0,0],"hands":)" + HANDS +
             "}",
         "that row of the deciding team is played already"},
        {R"({"cmd":"card","gameType":5,"trumpf":"b","colorFactors":[1,0,3,4,5,6,7,8,0,0],"hands":)" + HANDS +
             "}",
         "that row of the deciding team is played already"},
        // Points beyond the target: that game is over.
        {R"({"cmd":"card","trumpf":"d","partiePoints":[1001,0],"hands":)" + HANDS + "}",
         R"(entry 1 of "partiePoints" (1001) is above "targetPoints" (1000))"},
        {R"({"cmd":"trumpf","targetPoints":500,"partiePoints":[0,800],"hand":)" + HAND + "}",
         R"(entry 2 of "partiePoints" (800) is above "targetPoints" (500))"},
        // The card left out of an announcement is one of the hand's, or the count goes negative.
        {R"({"cmd":"ansage","trumpf":"c","hand":[],"exclude":"c40"})", R"("exclude" (c40) is not in the hand)"},
        {R"({"cmd":"ansage","trumpf":"c","hand":)" + HAND + R"(,"exclude":"c40"})",
         R"("exclude" (c40) is not in the hand)"},
    });
}

TEST(ToolSituation, WhatATableCanReachIsStillAnswered) {
    Expect({
        {R"({"cmd":"trumpf","colorFactors":[0,0,0,1,0,0,0,0],"hand":)" + HAND + "}", ""},
        {R"({"cmd":"trumpf","gameType":5,"colorFactors":[0,0,0,0,0,0,0,8,0,0],"hand":)" + HAND + "}", ""},
        {R"({"cmd":"playable","gameType":5,"trumpf":"7a","hand":["a50"]})", ""},
        {R"({"cmd":"trick","trumpf":"us","originalTrumpf":"os","cards":["b07"]})", ""},
        {R"({"cmd":"trick","trumpf":"a","originalTrumpf":"8a","cards":["b07"]})", ""},
        {R"({"cmd":"card","gameType":2,"trumpf":"o","hands":)" + HANDS + "}", ""},
        {R"({"cmd":"card","gameType":5,"trumpf":"8a","colorFactors":[1,2,3,4,5,6,0,8,0,0],"hands":)" + HANDS +
             "}",
         ""},
        {R"({"cmd":"card","trumpf":"d","partiePoints":[1000,990],"hands":)" + HANDS + "}", ""},
        // Playing to rounds, the points may pass any number.
        {R"({"cmd":"card","trumpf":"d","targetType":1,"partiePoints":[5000,0],"hands":)" + HANDS + "}", ""},
        // A Differenzler target counts rounds, whatever the points.
        {R"({"cmd":"card","gameType":6,"trumpf":"c","targetPoints":12,"partiePoints":[100,50],"hands":)" + HANDS +
             "}",
         ""},
        {R"({"cmd":"ansage","trumpf":"c","hand":)" + HAND + R"(,"exclude":"c07"})", ""},
    });
}

}  // namespace
