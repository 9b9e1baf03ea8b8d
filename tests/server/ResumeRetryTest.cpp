// The client library and a refused resume: a refusal for now is retried on the list's nodes with
// the session kept; a final one, or one past the reconnection time, ends it. The nodes are
// scripted stand-ins so that each answer is exactly the one under test.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio.hpp>

#include "online/Connection.h"
#include "online/Protocol.h"
#include "online/Wire.h"

namespace varnok::online {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using wire::Value;
using namespace std::chrono_literals;

// What the nodes answer to the n-th resume, in order; past the end the last answer repeats.
struct Answer {
    bool resumed = false;
    std::optional<int> code;  // of a ResumeError; none: a server that sends no code
    std::string text;
};

struct Script {
    std::mutex mutex;
    std::vector<Answer> answers;
    std::vector<int> resumedOn;  // which node took each resume
    std::vector<std::string> tokens;
    Answer Next(int node, const std::string& token) {
        std::lock_guard lock(mutex);
        resumedOn.push_back(node);
        tokens.push_back(token);
        return answers[std::min(resumedOn.size(), answers.size()) - 1];
    }
};

// A node that logs anyone in with the token "t0k3n" and answers resumes from the script.
class ScriptedNode {
public:
    ScriptedNode(int id, Script& script) : id_(id), script_(script), acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}) {
        Accept();
        thread_ = std::thread([this] { io_.run(); });
    }
    ~ScriptedNode() {
        asio::post(io_, [this] {
            boost::system::error_code ignored;
            acceptor_.close(ignored);
            for (auto& s : sockets_) s->close(ignored);
        });
        thread_.join();
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()); }

private:
    struct Peer {
        tcp::socket socket;
        wire::FrameReader reader{wire::Limits{}};
        std::array<std::uint8_t, 4096> buffer{};
        explicit Peer(tcp::socket s) : socket(std::move(s)) {}
    };

    void Accept() {
        acceptor_.async_accept([this](boost::system::error_code e, tcp::socket s) {
            if (e) return;
            auto peer = std::make_shared<Peer>(std::move(s));
            sockets_.push_back(std::shared_ptr<tcp::socket>(peer, &peer->socket));
            Read(peer);
            Accept();
        });
    }

    void Read(std::shared_ptr<Peer> peer) {
        peer->socket.async_read_some(asio::buffer(peer->buffer), [this, peer](boost::system::error_code e, std::size_t n) {
            if (e) return;
            std::vector<Value> values;
            if (!peer->reader.Feed(std::span<const std::uint8_t>(peer->buffer.data(), n), values)) return;
            for (const Value& v : values) Reply(peer, v);
            Read(peer);
        });
    }

    void Send(const std::shared_ptr<Peer>& peer, const Value& v) {
        auto frame = std::make_shared<std::string>();
        wire::AppendFrame(v, *frame, wire::Limits::ForClient().maxBodyBytes);
        asio::async_write(peer->socket, asio::buffer(*frame), [frame](auto, auto) {});
    }

    void Reply(const std::shared_ptr<Peer>& peer, const Value& m) {
        const auto op = m.Int("op").value_or(0);
        Value out = Value::MakeObject();
        if (op == static_cast<int>(Op::Login)) {
            out.Set("op", static_cast<int>(Op::LoginOk));
            out.Set("s", static_cast<std::int64_t>(1));
            out.Set("r", m.Int("q").value_or(0));
            out.Set("name", std::string("Anna"));
            out.Set("resume", std::string("t0k3n"));
            return Send(peer, out);
        }
        if (op != static_cast<int>(Op::Resume)) return;
        const Answer a = script_.Next(id_, m.String("token").value_or(""));
        if (a.resumed) {
            out.Set("op", static_cast<int>(Op::Resumed));
            out.Set("s", static_cast<std::int64_t>(0));
            out.Set("lastRequest", static_cast<std::int64_t>(1));
            out.Set("from", m.Int("last").value_or(0));
            return Send(peer, out);
        }
        out.Set("op", static_cast<int>(Op::ResumeError));
        out.Set("text", a.text);
        if (a.code) out.Set("code", *a.code);
        Send(peer, out);
    }

    int id_;
    Script& script_;
    asio::io_context io_;
    tcp::acceptor acceptor_;
    std::vector<std::shared_ptr<tcp::socket>> sockets_;
    std::thread thread_;
};

struct Outcome {
    bool resumed = false;
    std::optional<std::string> lost;
    bool reconnecting = false;
};

// Logs in on the first node, drops the link and follows the events until the session resumed
// or was lost.
Outcome DropAndResume(Connection& c, std::chrono::seconds patience) {
    Outcome o;
    bool in = false;
    c.Connect();
    c.Login("Anna");
    const auto until = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < until && !o.resumed && !o.lost) {
        c.Poll([&](const Event& e) {
            if (e.kind == Event::Kind::Message && e.message.Int("op") == static_cast<int>(Op::LoginOk)) {
                in = true;
                c.DropForTest(0);
            }
            if (e.kind == Event::Kind::Reconnecting) o.reconnecting = true;
            if (e.kind == Event::Kind::Resumed) o.resumed = true;
            if (e.kind == Event::Kind::ConnectionLost || e.kind == Event::Kind::ConnectionFailed) o.lost = e.text;
        });
        c.Wait(20ms);
    }
    EXPECT_TRUE(in) << "never logged in";
    return o;
}

TEST(ResumeRetryTest, ARefusalForNowIsRetriedOnTheNextNodesAndAFinalOneEndsTheSession) {
    const Answer again{false, RESUME_TRY_AGAIN, "the session is moving"};
    const Answer gone{false, RESUME_FINAL, "the session has ended"};
    const Answer ok{true, std::nullopt, ""};
    struct Case {
        const char* what;
        std::vector<Answer> answers;
        double reconnectSeconds;
        bool resumed;
        std::string lostText;  // when not resumed
        std::size_t resumes;   // how many resumes the nodes saw (0: at least two)
    };
    const std::vector<Case> cases = {
        {"refused twice for now, then resumed", {again, again, ok}, 30, true, "", 3},
        {"refused for good", {gone}, 30, false, "the session has ended", 1},
        {"refused by a server that names no code", {{false, std::nullopt, "no such session"}}, 30, false,
         "no such session", 1},
        {"refused for now, then for good", {again, gone}, 30, false, "the session has ended", 2},
        {"refused for now past the reconnection time", {again}, 1.5, false, "the session is moving", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Script script;
        script.answers = c.answers;
        ScriptedNode a(0, script), b(1, script);
        ConnectionSettings settings;
        settings.addresses = {a.Address(), b.Address()};
        settings.reconnectSeconds = c.reconnectSeconds;
        settings.firstRetrySeconds = 0.05;
        settings.maxRetrySeconds = 0.4;
        Connection connection(settings);
        const Outcome o = DropAndResume(connection, 20s);
        EXPECT_TRUE(o.reconnecting);
        EXPECT_EQ(o.resumed, c.resumed);
        if (!c.resumed) {
            EXPECT_EQ(o.lost.value_or("(not lost)"), c.lostText);
            EXPECT_EQ(connection.State(), ConnectionState::Lost);
        } else {
            EXPECT_FALSE(o.lost) << *o.lost;
            EXPECT_EQ(connection.State(), ConnectionState::Connected);
        }
        std::lock_guard lock(script.mutex);
        if (c.resumes) EXPECT_EQ(script.resumedOn.size(), c.resumes);
        else EXPECT_GE(script.resumedOn.size(), 2u);
        // The same session every time, and each retry on the next node of the list.
        for (const auto& t : script.tokens) EXPECT_EQ(t, "t0k3n");
        for (std::size_t i = 1; i < script.resumedOn.size(); ++i)
            EXPECT_NE(script.resumedOn[i], script.resumedOn[i - 1]) << "resume " << i;
    }
}

}  // namespace
}  // namespace varnok::online
