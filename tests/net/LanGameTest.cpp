// Whole local-network games between separate processes: a host and three joined seats over the
// loopback, devices that leave at bad moments, and a host that goes away.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <nlohmann/json.hpp>
#include <algorithm>
#include <csignal>
#include <regex>
#include <set>

#include "authority/MessageCheck.h"
#include "ToolProcess.h"

namespace varnok {
namespace {

using namespace std::chrono_literals;
using test::ToolProcess;

// Each Wait gets this span afresh, so a test that waits for four processes in turn may take longer
// than 60 seconds in all.
constexpr auto GAME_TIME = 60s;

// The result line of a seat without its own seat and name, which differ per device.
nlohmann::json SharedPart(nlohmann::json result) {
    // The parameter is a copy, so the caller's result keeps its seat and name for later checks.
    // Erasing by key throws on anything but a JSON object, which is why most callers assert
    // is_object() first.
    result.erase("seat");
    result.erase("name");
    return result;
}

// Gives the last line that begins with the prefix directly followed by "{", parsed from the brace
// on. With the prefix "stats " the line `stats {"relays":5}` yields the object, while an empty
// prefix passes over that line. Text that fails to parse gives a discarded value inside a filled
// optional, not an exception, so a filled optional alone does not prove that there is an object.
std::optional<nlohmann::json> LastJsonLine(const std::string& text, const std::string& prefix = "") {
    const auto lines = test::SplitLines(text);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->rfind(prefix + "{", 0) == 0) return nlohmann::json::parse(it->substr(prefix.size()), nullptr, false);
    return std::nullopt;
}

// A host on a free loopback port and the devices that join it.
struct LanGame {
    // Initialised before the constructor body runs, which starts the host with it. Destruction
    // goes the other way round, so the joins are destroyed before the host.
    std::filesystem::path folder;
    std::unique_ptr<ToolProcess> host;
    std::vector<std::unique_ptr<ToolProcess>> joins;
    // Kept as text because it only goes into the arguments of the joins; empty when the host did
    // not report its port in time.
    std::string port;

    // Port 0 lets the system choose a free port, so the real one must be read from the host's
    // stderr before anything can join. A constructor cannot use ASSERT, so a failure is left as an
    // empty port for the test to check.
    LanGame(const std::string& name, std::vector<std::string> hostArguments) : folder(test::TestFolder(name)) {
        std::vector<std::string> arguments = {"host", "--port", "0", "--bind", "127.0.0.1", "--no-broadcast", "--timeout", "60"};
        arguments.insert(arguments.end(), hostArguments.begin(), hostArguments.end());
        host = std::make_unique<ToolProcess>(arguments, folder, "host");
        port = host->AwaitStderr(std::regex("listening on port (\\d+)"), 10s).value_or("");
    }
    // Starts the device and returns without waiting for it to be seated. The entries of joins, and
    // the names "join1", "join2", follow the order of the calls and not the seats. The reference
    // stays good after further calls, because a growing vector moves only the pointers.
    ToolProcess& Join(int seat, std::vector<std::string> extra = {}) {
        std::vector<std::string> arguments = {"join", "127.0.0.1", "--port", port, "--seat", std::to_string(seat), "--timeout", "60"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        joins.push_back(std::make_unique<ToolProcess>(arguments, folder, "join" + std::to_string(joins.size() + 1)));
        return *joins.back();
    }
};

// Every line of a host transcript is a header or a valid message of its direction.
void ExpectValidTranscript(const std::string& transcript, const std::string& sceneName) {
    const auto lines = test::SplitLines(transcript);
    // The two header lines are read by index below. A failed ASSERT leaves this function only; the
    // calling test runs on.
    ASSERT_GE(lines.size(), 10u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("# game 1 seed \\d+ scene " + sceneName))) << lines[0];
    // The blank after the 1 keeps a value such as GameMode=10 from matching.
    EXPECT_EQ(lines[1].rfind("# settings GameMode=1 ", 0), 0u) << lines[1];
    // Group 1 is the direction, 2 the message type, 3 the payload with its leading blank and 4 the
    // payload alone. "> 59 Anna,Comp2" gives ">", "59" and "Anna,Comp2"; in "< 27" groups 3 and 4
    // stay unmatched and the payload reads as empty.
    const std::regex message(R"(([<>]) (\d+)( (.*))?)");
    int deals = 0, ends = 0;
    bool started = false;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, message)) << "line " << i << ": " << lines[i];
        // No trailing blank for an empty payload.
        if (m[3].matched) EXPECT_FALSE(m[4].str().empty()) << lines[i];
        const MessageDirection direction = m[1] == ">" ? MessageDirection::ToClients : MessageDirection::ToAuthority;
        const GameMessage sent{std::stoi(m[2]), m[4]};
        EXPECT_TRUE(CheckMessage(direction, sent).IsValid()) << DescribeMessage(direction, sent);
        // The whole line is compared, so only a start request without a payload counts, and it
        // must come before the first deal.
        if (lines[i] == "< 27") started = true;
        if (sent.messageType == 0 && direction == MessageDirection::ToClients) {
            EXPECT_TRUE(started) << "a deal before the start, line " << i;
            ++deals;
        }
        if (sent.messageType == 18 && direction == MessageDirection::ToClients) ++ends;
    }
    // Needed beside the next check, since a count of 0 is divisible by 4 as well.
    EXPECT_GT(deals, 0);
    // Each deal message carries the hand of one seat, so a round adds four; a count of 35 would
    // mean that one hand is missing.
    EXPECT_EQ(deals % 4, 0);
    EXPECT_EQ(ends, 1);
}

class LanVariantTest : public testing::TestWithParam<const char*> {};

TEST_P(LanVariantTest, FourProcessesPlayTheGameToItsEndWithOneScore) {
    const std::string scene = GetParam();
    // With --log the host's stdout holds the transcript and its result line moves to stderr, next
    // to the "stats " line. The joins run without --log and keep their result on stdout.
    LanGame game("variant-" + scene, {"--scene", scene, "--players", "4", "--seed", "3", "--log", "--stats"});
    ASSERT_FALSE(game.port.empty()) << game.host->Stderr();
    for (int seat = 1; seat <= 3; ++seat) game.Join(seat);
    ASSERT_EQ(game.host->Wait(GAME_TIME), 0) << game.host->Stderr();
    const auto hostResult = LastJsonLine(game.host->Stderr());
    ASSERT_TRUE(hostResult && hostResult->is_object()) << game.host->Stderr();
    EXPECT_EQ((*hostResult)["seat"], 0);
    const auto hostStats = LastJsonLine(game.host->Stderr(), "stats ");
    std::set<int> seats;
    for (auto& join : game.joins) {
        ASSERT_EQ(join->Wait(GAME_TIME), 0) << join->Stderr() << join->Stdout();
        const auto result = LastJsonLine(join->Stdout());
        ASSERT_TRUE(result && result->is_object()) << join->Stdout();
        seats.insert((*result)["seat"].get<int>());
        EXPECT_EQ(SharedPart(*result), SharedPart(*hostResult)) << join->Stdout();
        // The device got every message the host sent from the deal on, in order.
        const auto joinStats = LastJsonLine(join->Stderr(), "stats ");
        ASSERT_TRUE(hostStats && joinStats) << join->Stderr();
        // Without a lower bound the two comparisons below would also hold for devices that had
        // counted nothing.
        EXPECT_GT((*hostStats)["messagesSinceDeal"].get<int>(), 100);
        EXPECT_EQ((*joinStats)["messagesSinceDeal"], (*hostStats)["messagesSinceDeal"]);
        EXPECT_EQ((*joinStats)["digest"], (*hostStats)["digest"]);
    }
    // A seat given out twice would collapse in the set and leave fewer than three entries.
    EXPECT_EQ(seats, (std::set<int>{1, 2, 3}));
    const std::string sceneName = (*hostResult)["scene"];
    ExpectValidTranscript(game.host->Stdout(), sceneName);
    // Every joined name reached the host and went out to all.
    EXPECT_NE(game.host->Stdout().find("> 59 Player,Player 2,Player 3,Player 4"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Variants, LanVariantTest, testing::Values("schieber", "coiffeur", "differenzler"));

TEST(LanGameTest, ADeviceFindsTheHostByItsBroadcast) {
    const auto folder = test::TestFolder("discovery");
    // A discovery port of this test run only, so parallel runs do not hear each other.
    const std::string discovery = std::to_string(20000 + getpid() % 20000);
    // Neither --bind nor --no-broadcast is given here, since the device has to find the host by
    // its announcement. The port comes from the process id: 45123 gives 20000 + 5123 = 25123.
    ToolProcess host({"host", "--port", "0", "--players", "2", "--discovery-port", discovery, "--timeout", "60"},
                     folder, "host");
    ASSERT_TRUE(host.AwaitStderr(std::regex("listening on port (\\d+)"), 10s)) << host.Stderr();
    // No address is given, so the device depends on discovery. It asks for seat 2 while seat 1 is
    // free, which shows that the wish itself is met.
    ToolProcess join({"join", "--discovery-port", discovery, "--seat", "2", "--timeout", "60"}, folder, "join");
    ASSERT_EQ(host.Wait(GAME_TIME), 0) << host.Stderr();
    ASSERT_EQ(join.Wait(GAME_TIME), 0) << join.Stderr();
    const auto hostResult = LastJsonLine(host.Stdout());
    const auto joinResult = LastJsonLine(join.Stdout());
    ASSERT_TRUE(hostResult && joinResult);
    EXPECT_EQ((*joinResult)["seat"], 2);
    EXPECT_EQ(SharedPart(*joinResult), SharedPart(*hostResult));
}

// Without a host a device gives up with the reason on its result line and exit 3: after
// `--wait` when nothing is heard, at once when the connection is refused.
TEST(LanGameTest, ADeviceWithoutAHostGivesUpWithTheReason) {
    boost::asio::io_context context;
    boost::asio::ip::tcp::acceptor probe(
        context, boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
    const std::string closedPort = std::to_string(probe.local_endpoint().port());
    probe.close();
    const std::string quietDiscovery = std::to_string(20000 + (getpid() + 7919) % 20000);
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"nothing-heard",
         {"join", "--discovery-port", quietDiscovery, "--wait", "1"},
         "no host found: nothing announced on UDP port " + quietDiscovery + " within 1 second"},
        // The default wait is long; a refused connection must not sit it out.
        {"refused",
         {"join", "127.0.0.1", "--port", closedPort},
         "cannot reach the host (Network Error: cannot connect to 127.0.0.1:" + closedPort},
    };
    const auto folder = test::TestFolder("no-host");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolProcess join(c.arguments, folder, c.name);
        ASSERT_EQ(join.Wait(10s), 3) << join.Stdout() << join.Stderr();
        const auto result = LastJsonLine(join.Stdout());
        ASSERT_TRUE(result) << join.Stdout();
        EXPECT_EQ((*result)["seat"], -1);
        const std::string error = (*result)["error"].get<std::string>();
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    ToolProcess badWait({"join", "--wait", "0"}, folder, "bad-wait");
    ASSERT_EQ(badWait.Wait(10s), 2);
    EXPECT_NE(badWait.Stderr().find("--wait needs a whole number of seconds"), std::string::npos) << badWait.Stderr();
}

// A seat told to pass as first chooser sends one answer to each trump question: the pass,
// and not the computer's choice after it as well.
TEST(LanGameTest, ASeatThatPassesAnswersEachTrumpQuestionOnce) {
    // Seat 1 chooses first in every fourth round; the stray answer went out only when the host was slower than a frame, so many rounds.
    LanGame game("pass-once", {"--players", "4", "--seed", "3", "--log", "--set", "Targettype=1", "--set", "TargetRounds=200"});
    ASSERT_FALSE(game.port.empty());
    game.Join(1, {"--pass"});
    game.Join(2);
    game.Join(3);
    ASSERT_EQ(game.host->Wait(GAME_TIME), 0) << game.host->Stderr();
    for (auto& join : game.joins) ASSERT_EQ(join->Wait(GAME_TIME), 0) << join->Stdout();
    // Seat 1 passed to seat 3 (the host's question to the partner names seat 1 as passing).
    EXPECT_TRUE(std::regex_search(game.host->Stdout(), std::regex("\\n> 20 1,3,1\\n"))) << game.host->Stdout();
    EXPECT_EQ(game.host->Stderr().find("Refused request 53"), std::string::npos) << game.host->Stderr();
}

// Coiffeur with a person at seat 2 between computer seats 1 and 3: the person's seat is asked
// itself whenever the choice reaches it, also after a computer seat has passed, and never
// becomes trump player through the computer's choice.
TEST(LanGameTest, InCoiffeurAJoinedSeatIsAskedForItsTrumpAfterAComputerPassed) {
    LanGame game("coiffeur-person", {"--scene", "coiffeur", "--players", "2", "--seed", "7", "--log"});
    ASSERT_FALSE(game.port.empty());
    game.Join(2);
    ASSERT_EQ(game.host->Wait(GAME_TIME), 0) << game.host->Stderr();
    ASSERT_EQ(game.joins[0]->Wait(GAME_TIME), 0) << game.joins[0]->Stdout();
    int askedAfterAnother = 0, chosen = 0;
    bool askedThisRound = false;
    for (const std::string& line : test::SplitLines(game.host->Stdout())) {
        std::smatch m;
        if (std::regex_match(line, m, std::regex("> 20 -?\\d+,2,(\\d)"))) {
            askedThisRound = true;
            if (m[1] != "2") ++askedAfterAnother;
        } else if (std::regex_match(line, m, std::regex("> 4 [a-z0-9]+,(\\d),.*"))) {
            if (m[1] == "2") {
                ++chosen;
                EXPECT_TRUE(askedThisRound) << "seat 2 became trump player unasked";
            }
            askedThisRound = false;
        }
    }
    EXPECT_GT(askedAfterAnother, 0) << "seat 2 was never asked after the first chooser";
    EXPECT_GT(chosen, 0);
}

TEST(LanGameTest, ASecondDeviceAskingForATakenSeatGetsAnother) {
    LanGame game("taken-seat", {"--players", "3"});
    ASSERT_FALSE(game.port.empty());
    game.Join(2);
    // Makes sure that the second device finds the seat taken, whichever process would have been
    // quicker.
    ASSERT_TRUE(game.host->AwaitStderr(std::regex("Seat 2 taken"), 10s));
    game.Join(2);
    ASSERT_EQ(game.host->Wait(GAME_TIME), 0) << game.host->Stderr();
    std::set<int> seats;
    for (auto& join : game.joins) {
        ASSERT_EQ(join->Wait(GAME_TIME), 0) << join->Stdout();
        seats.insert((*LastJsonLine(join->Stdout()))["seat"].get<int>());
    }
    // The second device must land on seat 3 although nobody asked for seat 1 either.
    EXPECT_EQ(seats, (std::set<int>{2, 3}));
}

// A joined seat killed at a moment of the game: a computer seat takes its place, the game ends
// normally and the devices still there agree with the host.
struct LeaveCase {
    const char* name;
    const char* scene;
    // Handed to --die-on of the device in seat 1.
    const char* moment;
    std::vector<std::string> partnerArguments;  // for the partner of the seat that leaves (seat 3)
};

class LanLeaveTest : public testing::TestWithParam<LeaveCase> {};

TEST_P(LanLeaveTest, TheComputerTakesTheSeatAndTheGameEnds) {
    const LeaveCase& c = GetParam();
    LanGame game(std::string("leave-") + c.name, {"--scene", c.scene, "--players", "4", "--seed", "11", "--log"});
    ASSERT_FALSE(game.port.empty());
    ToolProcess& leaving = game.Join(1, {"--die-on", c.moment});
    game.Join(2);
    game.Join(3, c.partnerArguments);
    ASSERT_EQ(leaving.Wait(GAME_TIME), 128 + SIGKILL) << "the moment never came: " << leaving.Stdout();
    ASSERT_EQ(game.host->Wait(GAME_TIME), 0) << game.host->Stderr();
    EXPECT_NE(game.host->Stderr().find("Seat 1 left"), std::string::npos) << game.host->Stderr();
    // The table's outcome listeners hear of the seat abandoned, once.
    const std::string abandoned = "outcome: seat 1 abandoned";
    const auto at = game.host->Stderr().find(abandoned);
    EXPECT_NE(at, std::string::npos) << game.host->Stderr();
    EXPECT_EQ(game.host->Stderr().find(abandoned, at + 1), std::string::npos) << game.host->Stderr();
    // Every device is told that the computer plays the seat now: it has its computer name again.
    EXPECT_NE(game.host->Stdout().find("> 59 Player,Comp2,Player 3,Player 4"), std::string::npos);
    const auto hostResult = LastJsonLine(game.host->Stderr());
    ASSERT_TRUE(hostResult && hostResult->is_object()) << game.host->Stderr();
    for (std::size_t k = 1; k < game.joins.size(); ++k) {
        ASSERT_EQ(game.joins[k]->Wait(GAME_TIME), 0) << game.joins[k]->Stdout();
        EXPECT_EQ(SharedPart(*LastJsonLine(game.joins[k]->Stdout())), SharedPart(*hostResult));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Moments, LanLeaveTest,
    testing::Values(LeaveCase{"mid-trick", "schieber", "card", {}},
                    LeaveCase{"first-trump-choice", "schieber", "trumpf", {}},
                    LeaveCase{"partner-after-a-pass", "schieber", "schieben", {"--pass"}},
                    LeaveCase{"coiffeur-trump-choice", "coiffeur", "trumpf", {}},
                    LeaveCase{"announcement", "differenzler", "ansage", {}},
                    LeaveCase{"touch-after-a-trick", "schieber", "touch", {}},
                    LeaveCase{"between-rounds", "coiffeur", "round", {}}),
    [](const testing::TestParamInfo<LeaveCase>& info) {
        // Test names may not contain dashes, so "mid-trick" becomes "mid_trick".
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST(LanGameTest, WhenTheHostGoesAwayEveryDeviceSaysSoAndEnds) {
    for (const char* moment : {"deal", "round"}) {
        // Here the host itself gets --die-on, once before play gets going and once later in the
        // game.
        LanGame game(std::string("host-gone-") + moment, {"--players", "4", "--die-on", moment});
        ASSERT_FALSE(game.port.empty());
        for (int seat = 1; seat <= 3; ++seat) game.Join(seat);
        // An EXPECT, so the devices are still checked when the host ends in another way.
        EXPECT_EQ(game.host->Wait(GAME_TIME), 128 + SIGKILL);
        for (auto& join : game.joins) {
            // The same exit code as for a device that never found a host; the text of the error
            // tells the two apart.
            ASSERT_EQ(join->Wait(GAME_TIME), 3) << join->Stderr();
            const auto line = LastJsonLine(join->Stdout());
            ASSERT_TRUE(line && line->contains("error")) << join->Stdout();
            EXPECT_NE((*line)["error"].get<std::string>().find("the host went away"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace varnok
