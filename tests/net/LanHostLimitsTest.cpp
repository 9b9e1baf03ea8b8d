// What a host does about devices that hold it up: connections that take no seat, a seat that
// stops answering or floods it with requests, a host that is full, and a forged announcement
// that would send a joining device away.
#include <gtest/gtest.h>

#include <boost/asio/ip/udp.hpp>
#include <nlohmann/json.hpp>
#include <atomic>
#include <regex>
#include <thread>

#include "RawPeer.h"
#include "ToolProcess.h"
#include "net/DiscoveryBroadcaster.h"

namespace varnok {
namespace {

using namespace std::chrono_literals;
using test::RawPeer;
using test::ToolProcess;

std::optional<nlohmann::json> LastJson(const std::string& text) {
    const auto lines = test::SplitLines(text);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (!it->empty() && it->front() == '{') return nlohmann::json::parse(*it, nullptr, false);
    return std::nullopt;
}

nlohmann::json Shared(nlohmann::json result) {
    result.erase("seat");
    result.erase("name");
    return result;
}

std::string Frame(int type, const std::string& text, int seat) {
    std::string frame;
    FrameReader::AppendFrame(frame, {type, text, seat});
    return frame;
}

std::vector<std::string> HostArguments(std::vector<std::string> extra) {
    std::vector<std::string> arguments = {"host", "--port", "0", "--bind", "127.0.0.1", "--no-broadcast",
                                          "--timeout", "60"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
}

// Nine connections that never send a byte fill the host with its own client: a device is told
// the host is full, and once they have been closed for holding no seat, a device gets in.
TEST(LanHostLimitsTest, ConnectionsWithoutASeatAreClosedAndTheFullHostSaysSo) {
    const auto folder = test::TestFolder("seat-wait");
    ToolProcess host(HostArguments({"--players", "2", "--seat-wait", "2"}), folder, "host");
    const auto port = host.AwaitStderr(std::regex("listening on port (\\d+)"), 10s);
    ASSERT_TRUE(port) << host.Stderr();
    std::vector<std::unique_ptr<RawPeer>> silent;
    for (int k = 0; k < 9; ++k) {
        silent.push_back(std::make_unique<RawPeer>(std::stoi(*port)));
        ASSERT_TRUE(silent.back()->Await(63, 5s)) << "connection " << k + 2;
    }
    ToolProcess turnedAway({"join", "127.0.0.1", "--port", *port, "--seat", "1"}, folder, "turned-away");
    ASSERT_EQ(turnedAway.Wait(10s), 3) << turnedAway.Stdout() << turnedAway.Stderr();
    const auto refusal = LastJson(turnedAway.Stdout());
    ASSERT_TRUE(refusal) << turnedAway.Stdout();
    EXPECT_EQ((*refusal)["error"], "the host is full: it closed the connection before saying anything");

    for (auto& peer : silent) EXPECT_TRUE(peer->AwaitClosed(10s));
    EXPECT_TRUE(std::regex_search(host.Stderr(), std::regex("closed: took no seat within 2 seconds"))) << host.Stderr();
    ToolProcess join({"join", "127.0.0.1", "--port", *port, "--seat", "1", "--timeout", "60"}, folder, "join");
    ASSERT_EQ(host.Wait(60s), 0) << host.Stderr();
    ASSERT_EQ(join.Wait(60s), 0) << join.Stdout();
    EXPECT_EQ(Shared(*LastJson(join.Stdout())), Shared(*LastJson(host.Stdout())));
}

// A device takes seat 3 and then never reads or answers; the other may also send its name
// as fast as it can. Either way the seat is the computer's once its time to answer is up, the
// honest devices are never dropped, and the game ends alike on them.
struct StallCase {
    const char* name;
    bool flood;
};

class LanStalledSeatTest : public testing::TestWithParam<StallCase> {};

TEST_P(LanStalledSeatTest, TheSeatIsHandedToTheComputerAndTheOthersPlayOn) {
    const StallCase& c = GetParam();
    const auto folder = test::TestFolder(std::string("stalled-") + c.name);
    ToolProcess host(HostArguments({"--players", "4", "--answer-time", "2", "--seed", "5"}), folder, "host");
    const auto port = host.AwaitStderr(std::regex("listening on port (\\d+)"), 10s);
    ASSERT_TRUE(port) << host.Stderr();
    ToolProcess join1({"join", "127.0.0.1", "--port", *port, "--seat", "1", "--timeout", "60"}, folder, "join1");
    ToolProcess join2({"join", "127.0.0.1", "--port", *port, "--seat", "2", "--timeout", "60"}, folder, "join2");
    ASSERT_TRUE(host.AwaitStderr(std::regex("Seat 1 taken"), 10s));
    ASSERT_TRUE(host.AwaitStderr(std::regex("Seat 2 taken"), 10s));
    RawPeer seat3(std::stoi(*port));
    ASSERT_TRUE(seat3.Await(63, 5s));
    ASSERT_TRUE(seat3.Send(64, "", 3));
    ASSERT_TRUE(seat3.Await(999, 5s));
    ASSERT_TRUE(seat3.Send(58, "Stalled", 3));
    ASSERT_TRUE(seat3.Await(0, 10s)) << "the game did not start";

    std::atomic<bool> stop{false};
    std::uint64_t copies = 0;
    std::string batch;
    for (int k = 0; k < 500; ++k) batch += Frame(58, "Flood", 3);
    std::thread flooder;
    if (c.flood) flooder = std::thread([&] { copies = seat3.FloodUntil(batch, stop); });
    const auto hostExit = host.Wait(60s);
    stop = true;
    if (flooder.joinable()) flooder.join();
    ASSERT_EQ(hostExit, 0) << host.Stderr();

    const std::string notices = host.Stderr();
    EXPECT_TRUE(std::regex_search(notices, std::regex("closed: seat 3 did not answer within 2 seconds"))) << notices;
    EXPECT_TRUE(std::regex_search(notices, std::regex("Seat 3 left .*the computer plays it"))) << notices;
    EXPECT_EQ(notices.find("does not read its messages"), std::string::npos) << notices;
    if (c.flood) {
        EXPECT_TRUE(std::regex_search(notices, std::regex("Connection \\d+ sends more than 2000 requests a second")))
            << notices;
        EXPECT_GT(copies, 0u);
    }
    for (ToolProcess* join : {&join1, &join2}) {
        ASSERT_EQ(join->Wait(60s), 0) << join->Stdout() << join->Stderr();
        EXPECT_EQ(Shared(*LastJson(join->Stdout())), Shared(*LastJson(host.Stdout())));
    }
}

INSTANTIATE_TEST_SUITE_P(Peers, LanStalledSeatTest,
                         testing::Values(StallCase{"silent", false}, StallCase{"flooding", true}),
                         [](const testing::TestParamInfo<StallCase>& info) { return std::string(info.param.name); });

// Anybody on the network can announce a host. A forged announcement naming a port nobody
// listens on comes first; the device listens on and joins the real host that announces later.
TEST(LanHostLimitsTest, AForgedAnnouncementDoesNotMakeADeviceGiveUp) {
    const auto folder = test::TestFolder("forged-announcement");
    const unsigned short discovery = static_cast<unsigned short>(20000 + (getpid() + 3571) % 20000);
    ToolProcess join({"join", "--discovery-port", std::to_string(discovery), "--seat", "1", "--wait", "20",
                      "--timeout", "60"},
                     folder, "join");
    ASSERT_TRUE(join.AwaitStderr(std::regex("looking for a host"), 10s)) << join.Stderr();
    boost::asio::io_context context;
    boost::asio::ip::udp::socket forger(context,
                                        boost::asio::ip::udp::endpoint(boost::asio::ip::udp::v4(), 0));
    const std::string forged = DiscoveryAnnouncement{1, "SchieberScene"}.Compose();
    const boost::asio::ip::udp::endpoint to(boost::asio::ip::make_address("127.0.0.1"), discovery);
    for (int k = 0; k < 5; ++k) {
        forger.send_to(boost::asio::buffer(forged), to);
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(join.AwaitStderr(std::regex("No game at 127\\.0\\.0\\.1:1\\b"), 5s)) << join.Stderr();
    ASSERT_FALSE(join.Wait(0ms)) << "the device gave up: " << join.Stdout();

    ToolProcess host({"host", "--port", "0", "--bind", "127.0.0.1", "--players", "2", "--discovery-port",
                      std::to_string(discovery), "--timeout", "60"},
                     folder, "host");
    ASSERT_EQ(host.Wait(60s), 0) << host.Stderr();
    ASSERT_EQ(join.Wait(60s), 0) << join.Stdout() << join.Stderr();
    EXPECT_EQ(Shared(*LastJson(join.Stdout())), Shared(*LastJson(host.Stdout())));
}

}  // namespace
}  // namespace varnok
