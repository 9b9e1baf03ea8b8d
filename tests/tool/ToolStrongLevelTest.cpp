// The tool's card command at the strong level: the answer follows only what the seat can know,
// so dealing the cards it cannot see differently changes nothing; bad level fields are refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Runs the tool once over all the lines and returns its answers in input order. Several deals sent
// together are therefore answered by the same process, and anything it kept from an earlier line
// would show up as a difference.
std::vector<json> Ask(const std::vector<std::string>& lines) {
    const std::string input = testing::TempDir() + "varnok-strong-" + std::to_string(::getpid()) + "-" +
                              testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    {
        // Closed at the end of this block, so the whole request is on disk before the tool starts
        // reading.
        std::ofstream out(input);
        for (const auto& l : lines) out << l << "\n";
    }
    const std::string command = std::string(VARNOK_BINARY_DIR) + "/src/app/varnok-tool < " + input;
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    std::vector<json> answers;
    char buffer[65536];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) answers.push_back(json::parse(buffer));
    // Waits for the tool to end and checks its exit status; the input file can be deleted after
    // that.
    if (pipe) EXPECT_EQ(pclose(pipe), 0);
    std::remove(input.c_str());
    return answers;
}

// Turns a card number from 0 to 35 into its name: the colour is id / 9 and the rank id % 9. Card
// 13 gives colour 1 and rank 4, which is b10; card 35 is d50. A number from 36 on would yield a
// colour letter outside a to d.
std::string Name(int id) {
    static const char* ranks[] = {"06", "07", "08", "09", "10", "20", "30", "40", "50"};
    return std::string(1, static_cast<char>('a' + id / 9)) + ranks[id % 9];
}

// Seat 1 leads (dealer 0). Either nothing is played and seat 1 chooses its lead, or seats 1 to
// 3 have followed in colour a with a06, a07, a08 and seat 0 chooses among a09, a10 and the
// rest. The cards the deciding seat cannot see are dealt from `rest`.
const std::vector<std::string> OWN = {"a09", "a10", "b06", "b07", "b08", "b09", "c06", "c07", "c08"};
// Builds a card request in which the deciding seat holds OWN and the three other seats are filled
// up to nine from rest, in order. For a lead rest needs 27 cards. Otherwise 24 are enough, because
// each of the others already holds the card it has played.
std::string Request(const std::vector<int>& rest, const char* trumpf, int gameType, bool lead) {
    json hands = json::array({json::array(), json::array(), json::array(), json::array()});
    const int decider = lead ? 1 : 0;
    for (const auto& name : OWN) hands[decider].push_back(name);
    std::vector<int> seats;
    for (int s = 0; s < 4; ++s)
        if (s != decider) seats.push_back(s);
    // Seat 1 gets a06, seat 2 a07 and seat 3 a08, matching the played list further down. The hands
    // are given as dealt, so cards already played still count among the nine.
    if (!lead)
        for (int s = 1; s < 4; ++s) hands[s].push_back(std::string("a0") + char('5' + s));
    // Shared by the three seats, so each card of rest is handed out once. Nothing checks its
    // bounds, which is why rest must be long enough.
    std::size_t next = 0;
    for (int s : seats)
        while (hands[s].size() < 9) hands[s].push_back(Name(rest[next++]));
    // The seed and the iterations are the same in each request, so two requests for the same round
    // differ just in how rest was dealt.
    json request = {{"cmd", "card"},        {"level", "strong"}, {"iterations", 12}, {"seed", 5},
                    {"gameType", gameType}, {"weisSetting", 1},  {"geber", 0},       {"trumpf", trumpf},
                    {"hands", hands}};
    if (!lead) request["played"] = json::array({"a06", "a07", "a08"});
    // Game type 5 is Coiffeur, whose request is sent without this field.
    if (gameType == 5) request.erase("weisSetting");
    return request.dump();
}

TEST(ToolStrongLevel, TheCardDoesNotDependOnTheUnseenCards) {
    // The cards the deciding seat has not seen.
    std::vector<int> rest;
    // Leaves out the nine own cards and the three played ones, so 36 - 12 = 24 numbers remain, as
    // many as a request with played cards uses.
    for (int id = 0; id < 36; ++id) {
        const std::string name = Name(id);
        if (std::find(OWN.begin(), OWN.end(), name) == OWN.end() && name != "a06" && name != "a07" && name != "a08")
            rest.push_back(id);
    }
    // A fixed start value, so that a failing deal comes up again on the next run with the same
    // standard library.
    std::mt19937 rng(3);
    for (const auto& [trumpf, gameType] : std::vector<std::pair<const char*, int>>{{"d", 0}, {"o", 2}, {"7u", 5}})
    for (bool lead : {true, false}) {
        // Works on a copy, because the three cards added for a lead must not remain in rest for
        // the next round, where they are already played.
        std::vector<int> unseen = rest;
        if (lead) unseen.insert(unseen.end(), {0, 1, 2});  // a06..a08 are unseen too
        std::vector<std::string> lines;
        for (int deal = 0; deal < 4; ++deal) {
            // Shuffles on from the previous order, so the four deals give the hidden cards to the
            // other seats in different ways.
            std::shuffle(unseen.begin(), unseen.end(), rng);
            lines.push_back(Request(unseen, trumpf, gameType, lead));
        }
        const auto answers = Ask(lines);
        ASSERT_EQ(answers.size(), lines.size());
        for (const json& a : answers) {
            ASSERT_TRUE(a.contains("card")) << a;
            EXPECT_EQ(a["seat"], lead ? 1 : 0);
            // With a single playable card the answer would be the same whatever the tool looked
            // at, and the comparison below would prove nothing.
            EXPECT_GT(a["playable"].size(), 1u);
            // The deals differ just in cards the seat cannot see, so a different card here means
            // that the choice used hidden knowledge.
            EXPECT_EQ(a["card"], answers[0]["card"]) << trumpf;
        }
    }
}

// The trump choice (Schieber with and without the partner's pass, Coiffeur) and the Differenzler
// announcement of seat 1 with its nine cards, the other 27 dealt anew each time.
TEST(ToolStrongLevel, TrumpfAndAnsageDoNotDependOnTheUnseenCards) {
    // Seat 1's hand in all the deals of this test; the 27 other cards go into rest.
    const std::vector<std::string> own = {"a06", "a20", "a40", "b10", "b30", "c07", "c50", "d09", "d40"};
    std::vector<std::string> rest;
    for (int id = 0; id < 36; ++id)
        if (std::find(own.begin(), own.end(), Name(id)) == own.end()) rest.push_back(Name(id));
    // Shuffles rest in place and deals it to seats 0, 2 and 3 around the fixed hand of seat 1. As
    // rest is captured by reference, each call starts from the order the last one left.
    auto hands = [&](std::mt19937& rng) {
        std::shuffle(rest.begin(), rest.end(), rng);
        json h = json::array({json::array(), own, json::array(), json::array()});
        // Skips seat 1: i from 0 to 8 goes to seat 0, 9 to 17 to seat 2 and 18 to 26 to seat 3.
        for (int i = 0; i < 27; ++i) h[i / 9 == 0 ? 0 : i / 9 + 1].push_back(rest[i]);
        return h;
    };
    struct Case {
        const char* what;
        json request;
        const char* answer;  // the field that must be the same
    };
    const std::vector<Case> cases = {
        {"Schieber", {{"cmd", "trumpf"}, {"gameType", 0}, {"geber", 0}}, "trumpf"},
        {"Schieber after a pass", {{"cmd", "trumpf"}, {"gameType", 0}, {"geber", 2}, {"schiebePlayer", 3}}, "trumpf"},
        {"Coiffeur", {{"cmd", "trumpf"}, {"gameType", 5}, {"geber", 0}}, "trumpf"},
        {"Differenzler", {{"cmd", "ansage"}, {"trumpf", "c"}, {"seat", 1}}, "ansage"},
    };
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        for (int deal = 0; deal < 4; ++deal) {
            // A fresh copy for each deal, so the fields merged in below do not change the case
            // itself.
            json request = c.request;
            request.update({{"level", "strong"}, {"iterations", 8}, {"seed", 5}, {"hands", hands(rng)}});
            // The announcement case already names seat 1 in its request, so the field is added for
            // the trump choices alone.
            if (request["cmd"] == "trumpf") request["seat"] = 1;
            lines.push_back(request.dump());
        }
        const auto answers = Ask(lines);
        ASSERT_EQ(answers.size(), lines.size()) << c.what;
        for (const json& a : answers) {
            // Checked before the comparison, since two error answers would both lack the field and
            // could pass as equal.
            ASSERT_TRUE(a.contains(c.answer)) << c.what << ": " << a;
            EXPECT_EQ(a[c.answer], answers[0][c.answer]) << c.what;
        }
    }
}

TEST(ToolStrongLevel, LevelFieldsAreChecked) {
    std::vector<int> rest;
    for (int id = 0; id < 36; ++id) {
        const std::string name = Name(id);
        if (std::find(OWN.begin(), OWN.end(), name) == OWN.end() && name != "a06" && name != "a07" && name != "a08")
            rest.push_back(id);
    }
    json base = json::parse(Request(rest, "d", 0, false));
    struct Case {
        json change;
        std::string error;  // part of the message; "" for an answer
    };
    const std::vector<Case> cases = {
        {{{"level", "clever"}}, "\"level\" must be"},
        {{{"level", "normal"}, {"iterations", 5}}, "belong to"},
        {{{"iterations", 0}}, "iterations"},
        // One answer stays within a few seconds.
        {{{"iterations", 5001}}, R"(field "iterations" must be from 1 to 5000, not 5001)"},
        {{{"seed", -1}}, "seed"},
        {{{"iterations", 1}}, ""},
    };
    std::vector<std::string> lines;
    for (const Case& c : cases) {
        json request = base;
        request.update(c.change);
        lines.push_back(request.dump());
    }
    const auto answers = Ask(lines);
    ASSERT_EQ(answers.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (cases[i].error.empty()) {
            EXPECT_TRUE(answers[i].contains("card")) << answers[i];
        } else {
            ASSERT_TRUE(answers[i].contains("error")) << answers[i];
            EXPECT_NE(answers[i]["error"].get<std::string>().find(cases[i].error), std::string::npos) << answers[i];
        }
    }
}

}  // namespace
