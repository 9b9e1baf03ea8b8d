// The client library's list of nodes: the addresses it takes and how it moves along them.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "../cluster/NatsServerProcess.h"
#include "online/Connection.h"
#include "server/GameServer.h"
#include "support/TempFolder.h"

namespace varnok::online {
namespace {

using namespace std::chrono_literals;

// Checks address parsing as a plain text round trip, then the walk along a list against a real
// GameServer on the loopback interface. Two ports with nothing started on them stand before the
// live one, so ending up connected shows that the dead nodes were passed over. EventsUntil drives
// the Connection by polling and keeps what it reports, which lets the test judge the whole
// sequence of events and not just the outcome.
TEST(AddressList, ParsesHostsPortsAndBracketedV6AndRefusesTheRest) {
    struct Case {
        const char* text;
        std::optional<std::string> parsed;  // as Text() gives it back; nothing: refused
    };
    const std::vector<Case> cases = {
        {"127.0.0.1:9934", "127.0.0.1:9934"},
        {"game.example.org", "game.example.org:9933"},
        {"[::1]:9000", "[::1]:9000"},
        {"[::1]", "[::1]:9933"},
        {"host:65535", "host:65535"},
        {"host:0", std::nullopt},
        {"host:65536", std::nullopt},
        {"host:", std::nullopt},
        {"host:9x", std::nullopt},
        {":9933", std::nullopt},
        {"", std::nullopt},
        {"::1", std::nullopt},          // a bare v6 address: which colon is the port's?
        {"[::1", std::nullopt},
        {"[::1]9933", std::nullopt},
        {"a b:1", std::nullopt},
        {"host:123456", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto a = ParseAddress(c.text);
        EXPECT_EQ(a ? std::optional<std::string>(a->Text()) : std::nullopt, c.parsed) << c.text;
    }
    std::string error;
    // The last argument is the port for entries that name none: "b" becomes "b:7", while "a:1" and
    // "[::1]:3" keep their own.
    const auto list = ParseAddressList("a:1,b,[::1]:3", error, 7);
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (std::vector<std::string>{"a:1", "b:7", "[::1]:3"}));
    // One bad entry refuses the whole list, and the error quotes that entry. Between two commas
    // the entry is empty, hence the empty quotes in the message.
    EXPECT_FALSE(ParseAddressList("a:1,,b:2", error));
    EXPECT_EQ(error, "not an address: \"\" (HOST:PORT)");
    EXPECT_FALSE(ParseAddressList("a:1,b:99999", error));
    EXPECT_EQ(error, "not an address: \"b:99999\" (HOST:PORT)");
}

// Events until one of `kind` (or the time is up).
std::vector<Event> EventsUntil(Connection& c, Event::Kind kind, std::chrono::milliseconds timeout = 5s) {
    // When the time is up this returns whatever was seen, possibly nothing, so callers must check
    // for emptiness and for the kind themselves.
    std::vector<Event> seen;
    const auto until = std::chrono::steady_clock::now() + timeout;
    bool done = false;
    while (!done && std::chrono::steady_clock::now() < until) {
        c.Poll([&](const Event& e) {
            seen.push_back(e);
            // One Poll may deliver several events; or-ing with the old value keeps a later event
            // of another kind from clearing the flag.
            done = done || e.kind == kind;
        });
        if (!done) c.Wait(20ms);
    }
    return seen;
}

TEST(AddressList, TheFirstConnectionTriesEachNodeInTurn) {
    test::TempFolder folder{"addresslist"};
    server::ServerConfig config;
    // Port 0 lets the system pick a free port, so the real one has to be read with Port() after
    // Start.
    config.port = 0;
    config.dataDir = folder.Path().string();
    config.threads = 1;
    config.logLine = [](const std::string&) {};
    server::GameServer live(config);
    std::string error;
    ASSERT_TRUE(live.Start(error)) << error;
    const std::string dead1 = "127.0.0.1:" + std::to_string(test::FreeLoopbackPort());
    const std::string dead2 = "127.0.0.1:" + std::to_string(test::FreeLoopbackPort());
    const std::string alive = "127.0.0.1:" + std::to_string(live.Port());

    ConnectionSettings settings;
    settings.addresses = {dead1, dead2, alive};
    Connection c(settings);
    c.Connect();
    auto seen = EventsUntil(c, Event::Kind::Connected);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().kind, Event::Kind::Connected);
    // A node that does not answer must stay silent while others are left to try; ConnectionFailed
    // is for the list as a whole.
    for (const auto& e : seen) EXPECT_NE(e.kind, Event::Kind::ConnectionFailed) << e.text;
    EXPECT_EQ(c.CurrentAddress(), alive);
    c.Login("Tina");
    auto answer = EventsUntil(c, Event::Kind::Message);
    ASSERT_FALSE(answer.empty());
    EXPECT_EQ(answer.back().message.Int("op"), static_cast<int>(Op::LoginOk));

    // Nobody anywhere: one failure, after every node was tried.
    ConnectionSettings none;
    none.addresses = {dead1, dead2};
    Connection lonely(none);
    lonely.Connect();
    seen = EventsUntil(lonely, Event::Kind::ConnectionFailed);
    // Exactly one event in all, so the first dead node may not report anything of its own. The
    // assertion also guards seen[0] when the wait ran out empty.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, Event::Kind::ConnectionFailed);
    EXPECT_EQ(lonely.State(), ConnectionState::Lost);
    live.Stop();
}

}  // namespace
}  // namespace varnok::online
