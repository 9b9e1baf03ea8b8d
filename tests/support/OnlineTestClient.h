// A client of varnok-server for tests: one connection whose messages are kept until a test asks
// for them by operation.
#pragma once

#include <chrono>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "online/Connection.h"

namespace varnok::test {

struct OnlineTestClient {
    explicit OnlineTestClient(int port) : connection([&] {
        online::ConnectionSettings s;
        s.port = port;
        return s;
    }()) {
        connection.Connect();
    }
    explicit OnlineTestClient(online::ConnectionSettings settings) : connection(std::move(settings)) {
        connection.Connect();
    }

    // The next message of one of these operations; the others are kept.
    std::optional<wire::Value> ExpectAny(std::initializer_list<online::Op> ops,
                                         std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            for (std::size_t i = 0; i < pending.size(); ++i) {
                const auto op = pending[i].Int("op");
                for (online::Op wanted : ops)
                    if (op == static_cast<int>(wanted)) {
                        wire::Value v = pending[i];
                        pending.erase(pending.begin() + static_cast<long>(i));
                        return v;
                    }
            }
            connection.Poll([&](const online::Event& e) {
                if (e.kind == online::Event::Kind::Message) pending.push_back(e.message);
                else events.push_back(e.kind);
            });
            connection.Wait(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }
    std::optional<wire::Value> Expect(online::Op op, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        return ExpectAny({op}, timeout);
    }
    // The first answer of either operation.
    std::optional<wire::Value> ExpectEither(online::Op a, online::Op b,
                                            std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        return ExpectAny({a, b}, timeout);
    }
    bool LoggedIn(const std::string& loginName) {
        connection.Login(loginName);
        auto ok = Expect(online::Op::LoginOk);
        if (ok) name = ok->String("name").value_or(loginName);
        return ok.has_value();
    }

    online::Connection connection;
    std::vector<wire::Value> pending;
    std::vector<online::Event::Kind> events;  // the connection's own events, in order
    std::string name;
};

// A Schieber room's variables, to 1000 points without melds.
inline wire::Value SchieberVariables() {
    wire::Value v = wire::Value::MakeObject();
    v.Set("game_type", 0);
    v.Set("weis_settings", 0);
    v.Set("end_type", 0);
    v.Set("end_points", 1000);
    v.Set("color_factors", "1,1,1,1,1,1,1,1");
    return v;
}

}  // namespace varnok::test
