// The limits of one game connection: a request rate that holds a flood back without losing or
// reordering anything, a deadline that closes it unless cleared, and a cap on unsent bytes.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "wire/GameConnection.h"
#include "wire/NetworkLoop.h"

namespace varnok {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A game connection over the loopback and the bare socket at its other end.
struct Pair {
    NetworkLoop loop;
    boost::asio::ip::tcp::socket peer{loop.Context()};
    std::shared_ptr<GameConnection> connection;
    std::vector<MyNetworkMessage> received;
    std::optional<std::string> closedFor;
    bool refused = false;

    explicit Pair(const ConnectionLimits& limits = {}) {
        boost::asio::ip::tcp::acceptor acceptor(loop.Context(),
                                                {boost::asio::ip::make_address("127.0.0.1"), 0});
        peer.connect(acceptor.local_endpoint());
        connection = GameConnection::Create(acceptor.accept(), 2);
        connection->SetLimits(limits);
        connection->Start([this](GameConnection&, MyNetworkMessage&& m) { received.push_back(std::move(m)); },
                          [this](GameConnection&, const std::string& reason, bool wasRefused) {
                              closedFor = reason;
                              refused = wasRefused;
                          });
    }
    ~Pair() { connection->Detach(); }
    void PeerSends(const std::string& bytes) { boost::asio::write(peer, boost::asio::buffer(bytes)); }
    template <class Done>
    void RunUntil(Done done, std::chrono::milliseconds limit) {
        const auto end = Clock::now() + limit;
        while (!done() && Clock::now() < end) loop.Wait(5ms);
    }
};

std::string Frames(int count, int type, const std::string& prefix) {
    std::string bytes;
    for (int k = 0; k < count; ++k) FrameReader::AppendFrame(bytes, {type, prefix + std::to_string(k), 3});
    return bytes;
}

TEST(GameConnectionLimitsTest, TheRequestRateHoldsAFloodBackAndLosesNothing) {
    constexpr double RATE = 400, BURST = 20;
    Pair pair({.requestsPerSecond = RATE, .requestBurst = BURST});
    int throttledCalls = 0;
    pair.connection->onThrottled = [&](GameConnection&) { ++throttledCalls; };
    const auto start = Clock::now();
    pair.PeerSends(Frames(200, 58, "n"));
    // However the bytes arrive, no more are handed out than the burst and the rate allow.
    bool withinRate = true;
    pair.RunUntil(
        [&] {
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            if (pair.received.size() > BURST + RATE * seconds + 1) withinRate = false;
            return pair.received.size() == 200;
        },
        5s);
    EXPECT_TRUE(withinRate);
    ASSERT_EQ(pair.received.size(), 200u);
    for (int k = 0; k < 200; ++k) EXPECT_EQ(pair.received[k].message, "n" + std::to_string(k));
    EXPECT_GT(pair.connection->Throttled(), 0u);
    EXPECT_EQ(throttledCalls, 1);
    EXPECT_TRUE(pair.connection->IsOpen());
}

TEST(GameConnectionLimitsTest, WithoutARateEverythingIsHandedOutAtOnce) {
    Pair pair;
    pair.PeerSends(Frames(200, 58, "n"));
    pair.RunUntil([&] { return pair.received.size() == 200; }, 5s);
    EXPECT_EQ(pair.received.size(), 200u);
    EXPECT_EQ(pair.connection->Throttled(), 0u);
}

// The messages before a bad frame are handed out, held back by the rate, before it closes.
TEST(GameConnectionLimitsTest, ABadFrameAfterHeldBackMessagesClosesAfterThem) {
    Pair pair({.requestsPerSecond = 200, .requestBurst = 2});
    pair.PeerSends(Frames(10, 52, "c") + std::string("\x04\x00\x07\x00xxxx", 8));
    pair.RunUntil([&] { return pair.closedFor.has_value(); }, 5s);
    ASSERT_TRUE(pair.closedFor);
    EXPECT_EQ(pair.received.size(), 10u);
    EXPECT_TRUE(pair.refused);
    EXPECT_EQ(pair.closedFor->rfind("refused: frame with message id", 0), 0u) << *pair.closedFor;
}

TEST(GameConnectionLimitsTest, ADeadlineClosesUnlessClearedAndALaterOneReplacesIt) {
    Pair cleared, replaced, expired;
    for (Pair* pair : {&cleared, &replaced, &expired}) pair->connection->SetDeadline(50ms, "first");
    cleared.connection->ClearDeadline();
    replaced.connection->SetDeadline(10s, "second");
    expired.RunUntil([&] { return expired.closedFor.has_value(); }, 5s);
    ASSERT_TRUE(expired.closedFor);
    EXPECT_EQ(*expired.closedFor, "first");
    EXPECT_TRUE(expired.refused);
    // Past the first deadline the others' loops run too.
    for (Pair* pair : {&cleared, &replaced}) pair->RunUntil([] { return false; }, 100ms);
    EXPECT_FALSE(cleared.closedFor);
    EXPECT_FALSE(replaced.closedFor);
    EXPECT_TRUE(cleared.connection->IsOpen());
    EXPECT_FALSE(cleared.connection->HasDeadline());
    EXPECT_TRUE(replaced.connection->IsOpen());
    EXPECT_TRUE(replaced.connection->HasDeadline());
}

// A peer that does not read is closed once the unsent bytes pass the cap, not before.
TEST(GameConnectionLimitsTest, UnsentBytesPastTheCapCloseTheConnection) {
    Pair pair({.maxQueuedBytes = 64u << 10});
    const std::string text(30000, 'x');
    int sent = 0;
    while (pair.connection->Send({59, text, 0}) && sent < 10000) {
        ++sent;
        pair.loop.Poll();
    }
    ASSERT_TRUE(pair.closedFor);
    EXPECT_EQ(*pair.closedFor, "the peer does not read its messages");
    // The kernel's buffers take some first; the cap counts only what waits in ours.
    EXPECT_GT(sent, 2);
}

}  // namespace
}  // namespace varnok
