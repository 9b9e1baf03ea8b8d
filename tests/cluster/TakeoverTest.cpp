// A room outlives its node: varnok-server processes of the test's own on one nats-server; one is
// killed (SIGKILL) or frozen (SIGSTOP) mid-game, its rooms go on on the other, and its players
// with them, with every card once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "NatsServerProcess.h"
#include "cluster/Nats.h"
#include "cluster/NatsRoomDirectory.h"
#include "online/Connection.h"
#include "support/TempFolder.h"

namespace varnok::cluster {
namespace {

using online::Event;
using online::Op;
using wire::Value;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A varnok-server node; its first line on stderr names its port.
struct Node {
    pid_t pid = -1;
    int port = 0;
    std::string firstLine, log;
    Node(const std::string& natsUrl, const std::string& id, const std::string& data, const std::string& lease) {
        const std::string program = std::string(VARNOK_BINARY_DIR) + "/src/app/varnok-server";
        port = test::FreeLoopbackPort();
        std::vector<std::string> args = {program, "--port", std::to_string(port), "--data-dir", data, "--nats", natsUrl, "--node-id", id,
                                         "--lease-seconds", lease, "--step-seconds", "0.05"};
        std::vector<char*> argv;
        for (auto& s : args) argv.push_back(s.data());
        argv.push_back(nullptr);
        // Its log goes to a file of the test's folder, read for its first line (the port).
        log = data + "/node-" + id + ".log";
        args.push_back("--log");
        argv.clear();
        for (auto& s : args) argv.push_back(s.data());
        argv.push_back(nullptr);
        pid = ::fork();
        if (pid == 0) {
            const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 2);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        for (int i = 0; i < 500 && firstLine.empty(); ++i) {
            std::ifstream in(log);
            std::string line;
            if (std::getline(in, line) && in.good()) firstLine = line;
            else std::this_thread::sleep_for(10ms);
        }
        const auto at = firstLine.find("port ");
        if (at != std::string::npos) port = std::atoi(firstLine.c_str() + at + 5);
    }
    void Signal(int sig) {
        if (pid > 0) ::kill(pid, sig);
        if (sig == SIGKILL) {
            ::waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port); }
    ~Node() {
        if (pid > 0) {
            ::kill(pid, SIGCONT);
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// A person at the table: plays the first card its seat may, passes the trump choice, and keeps
// what it saw.
struct Player {
    online::Connection connection;
    std::string name;
    int seat = -1, room = 0, tryPosition = 0;
    std::vector<std::int64_t> gameFrames;   // "g" of every game frame, in order
    std::vector<std::string> cards;         // every card played (65), as "card,seat"
    std::vector<std::string> hand;
    std::string result;                     // the game's end (18)
    std::vector<std::string> warnings;
    std::vector<std::string> addressesSeen;
    bool loggedIn = false, joined = false;

    Player(const std::vector<std::string>& nodes, std::string n) : connection([&] {
        online::ConnectionSettings s;
        s.addresses = nodes;
        s.firstRetrySeconds = 0.05;
        s.maxRetrySeconds = 0.2;
        return s;
    }()), name(std::move(n)) {
        connection.Connect();
        connection.Login(name);
    }

    void Extension(const std::string& command, const std::string& message) { connection.SendExtension(command, message, room); }

    void Pump() {
        connection.Poll([&](const Event& e) {
            if (e.kind != Event::Kind::Message) return;
            const Value& v = e.message;
            const auto op = v.Int("op").value_or(0);
            if (op == static_cast<int>(Op::LoginOk)) loggedIn = true;
            if (op == static_cast<int>(Op::Warning)) warnings.push_back(v.String("text").value_or(""));
            if (op == static_cast<int>(Op::RoomJoined)) {
                joined = true;
                room = static_cast<int>(v.ObjectAt("room")->Int("id").value_or(0));
                for (const auto& u : v.ListAt("userList")->AsList())
                    if (u.Int("id") == v.Int("me")) seat = static_cast<int>(u.Int("pid").value_or(0)) - 1;
            }
            if (op != static_cast<int>(Op::ExtensionResponse)) return;
            const Value* p = v.ObjectAt("params");
            const std::string cmd = v.String("cmd").value_or("");
            if (!p) return;
            if (cmd == "request_refused") {
                const std::string m = p->String("message").value_or("");
                if (m.rfind("52,", 0) == 0) {
                    ++tryPosition;
                    PlayCard();
                }
                return;
            }
            if (cmd != "server_message") return;
            if (auto g = v.Int("g")) gameFrames.push_back(*g);
            const int type = static_cast<int>(p->Int("message_type").value_or(-1));
            const std::string m = p->String("message").value_or("");
            const auto field = [&](int k) {
                std::size_t at = 0;
                for (int i = 0; i < k; ++i) {
                    at = m.find(',', at);
                    if (at == std::string::npos) return -99;
                    ++at;
                }
                return std::atoi(m.c_str() + at);
            };
            if (type == 66) {
                hand.clear();
                for (std::size_t at = 0; at + 3 <= m.size() && hand.size() < 9; at += 4) hand.push_back(m.substr(at, 3));
            } else if (type == 19 && field(0) == seat && v.Int("g")) {
                tryPosition = 0;
                PlayCard();
            } else if (type == 65) {
                cards.push_back(m.substr(0, 3) + "," + std::to_string(field(1)));
                if (field(1) == seat) std::erase(hand, m.substr(0, 3));
            } else if (type == 20 && field(1) == seat && v.Int("g")) {
                Extension("CLIENT_TRUMPF", "53,0,-");
            } else if (type == 18) {
                result = m;
            }
        });
        const std::string at = connection.CurrentAddress();
        if (addressesSeen.empty() || addressesSeen.back() != at) addressesSeen.push_back(at);
    }
    void PlayCard() {
        if (tryPosition < 9) Extension("CLIENT_CARD", "52," + std::to_string(tryPosition) + "," + std::to_string(seat));
    }
};

Value Rounds(int rounds) {
    Value v = Value::MakeObject();
    v.Set("game_type", 0);
    v.Set("weis_settings", 0);
    v.Set("end_type", 1);
    v.Set("end_points", rounds);
    v.Set("color_factors", "1,1,1,1,1,1,1,1");
    return v;
}

class TakeoverTest : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        nats_ = std::make_unique<test::NatsServerProcess>(folder_.Path(), error);
        if (error == "nats-server is not installed") GTEST_SKIP() << "nats-server is not on PATH: skipping the cluster tests";
        ASSERT_EQ(error, "");
        urls_ = nats_->Url();
        StartNodes();
    }
    void StartNodes() {
        a_ = std::make_unique<Node>(urls_, "a", folder_.Path().string(), lease_);
        b_ = std::make_unique<Node>(urls_, "b", folder_.Path().string(), lease_);
        ASSERT_GT(a_->port, 0) << a_->firstLine;
        ASSERT_GT(b_->port, 0) << b_->firstLine;
        ASSERT_NE(a_->firstLine.find("cluster node a"), std::string::npos) << a_->firstLine;
        ASSERT_NE(b_->firstLine.find("cluster node b"), std::string::npos) << b_->firstLine;
    }

    void TearDown() override {
        players_.clear();
        // A failure shows what the nodes said.
        for (auto* node : {a_.get(), b_.get()}) {
            if (!node || !HasFailure()) continue;
            const std::string log = node->log;
            node->Signal(SIGCONT);
            std::ifstream in(log);
            std::string text((std::istreambuf_iterator<char>(in)), {});
            if (text.size() > 6000) text = text.substr(text.size() - 6000);
            std::cerr << "---- " << log << "\n" << text << "\n";
        }
    }

    // Four players on node a (b next in their lists) at one table whose game has begun.
    void SeatFour() {
        for (int k = 0; k < 4; ++k)
            players_.push_back(std::make_unique<Player>(std::vector<std::string>{a_->Address(), b_->Address()},
                                                        "P" + std::to_string(k)));
        ASSERT_TRUE(PumpUntil([&] { return AllOf([](Player& p) { return p.loggedIn; }); }, 5s));
        players_[0]->connection.CreateRoom("Tisch", "", "Varnok", "varnok", Rounds(rounds_));
        ASSERT_TRUE(PumpUntil([&] { return players_[0]->joined; }, 5s));
        for (int k = 1; k < 4; ++k) players_[k]->connection.JoinRoom("Tisch", "");
        ASSERT_TRUE(PumpUntil([&] { return AllOf([](Player& p) { return p.joined; }); }, 5s));
        std::this_thread::sleep_for(100ms);
        players_[0]->Extension("GAME_START", "27,");
    }

    template <class F>
    bool AllOf(F f) {
        for (auto& p : players_)
            if (!f(*p)) return false;
        return true;
    }
    template <class F>
    bool PumpUntil(F done, std::chrono::milliseconds timeout) {
        const auto until = Clock::now() + timeout;
        while (Clock::now() < until) {
            for (auto& p : players_) p->Pump();
            if (done()) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
    std::size_t CardsSeen() { return players_[0]->cards.size(); }

    // Every seat saw the same game: each game frame once and in order, every card of a round
    // once, the same cards and the same end.
    void ExpectOneGame() {
        for (auto& p : players_) {
            SCOPED_TRACE(p->name);
            ASSERT_FALSE(p->gameFrames.empty());
            for (std::size_t i = 0; i < p->gameFrames.size(); ++i)
                ASSERT_EQ(p->gameFrames[i], static_cast<std::int64_t>(i + 1)) << "game frame " << i;
            EXPECT_EQ(p->cards, players_[0]->cards);
            EXPECT_EQ(p->result, players_[0]->result);
            ASSERT_EQ(p->cards.size() % 36, 0u);
            for (std::size_t round = 0; round < p->cards.size(); round += 36) {
                std::set<std::string> distinct;
                for (std::size_t i = round; i < round + 36; ++i) distinct.insert(p->cards[i].substr(0, 3));
                EXPECT_EQ(distinct.size(), 36u) << "round " << round / 36;
            }
        }
        EXPECT_EQ(players_[0]->cards.size(), static_cast<std::size_t>(rounds_) * 36u);
        EXPECT_FALSE(players_[0]->result.empty());
    }

    bool LeaseHeld(const std::string& node) {
        ConnectOptions options;
        options.servers = ParseServerList(urls_);
        auto c = Connection::Connect(options);
        if (!c.ok()) return true;
        auto bucket = c.value->Bucket(NODES_BUCKET);
        if (!bucket.ok()) return true;
        auto entry = bucket.value->Get("node." + HexName(node));
        return entry.ok() || entry.status.outcome != Outcome::NotFound;
    }

    std::string HolderOf(const std::string& room) {
        ConnectOptions options;
        options.servers = ParseServerList(urls_);
        auto c = Connection::Connect(options);
        if (!c.ok()) return {};
        auto bucket = c.value->Bucket(ROOMS_BUCKET);
        if (!bucket.ok()) return {};
        auto entry = bucket.value->Get("room." + HexName(room));
        if (!entry.ok()) return {};
        std::string error;
        auto v = wire::DecodeBody(std::span(reinterpret_cast<const std::uint8_t*>(entry.value.value.data()),
                                            entry.value.value.size()),
                                  wire::Limits::ForClient(), error);
        return v ? v->String("node").value_or("") : "";
    }

    test::TempFolder folder_{"takeover"};
    std::unique_ptr<test::NatsServerProcess> nats_;
    std::string urls_;
    std::string lease_ = "1";
    int rounds_ = 4;
    std::unique_ptr<Node> a_, b_;
    std::vector<std::unique_ptr<Player>> players_;
};

TEST_F(TakeoverTest, ANodeKilledMidTrickItsRoomFinishesOnTheOtherWithEveryCardOnce) {
    SeatFour();
    // The second round, two cards into a trick.
    ASSERT_TRUE(PumpUntil([&] { return CardsSeen() >= 42 && CardsSeen() % 4 == 2; }, 30s)) << CardsSeen();
    a_->Signal(SIGKILL);
    ASSERT_TRUE(PumpUntil([&] { return AllOf([](Player& p) { return !p.result.empty(); }); }, 60s))
        << "cards seen: " << CardsSeen();
    ExpectOneGame();
    for (auto& p : players_) EXPECT_EQ(p->addressesSeen.back(), b_->Address()) << p->name;
    EXPECT_EQ(HolderOf("Tisch"), "b");
    // Its rooms taken, the dead node's lease key is removed; the live node's stays.
    EXPECT_TRUE(PumpUntil([&] { return !LeaseHeld("a"); }, 10s)) << "a's lease key is still in the bucket";
    EXPECT_TRUE(LeaseHeld("b"));
    // The result is the other node's to write, once.
    std::ifstream results(folder_.Path() / "results.jsonl");
    std::string line;
    int games = 0;
    while (std::getline(results, line)) games += nlohmann::json::parse(line).value("room", "") == "Tisch";
    EXPECT_EQ(games, 1);
}

TEST_F(TakeoverTest, AFrozenNodeWhoseRoomMovedNoLongerActsForItWhenItWakes) {
    SeatFour();
    ASSERT_TRUE(PumpUntil([&] { return CardsSeen() >= 10 && CardsSeen() % 4 == 1; }, 30s)) << CardsSeen();
    a_->Signal(SIGSTOP);
    const auto until = Clock::now() + 10s;
    while (HolderOf("Tisch") != "b" && Clock::now() < until) std::this_thread::sleep_for(50ms);
    ASSERT_EQ(HolderOf("Tisch"), "b");
    std::this_thread::sleep_for(300ms);
    a_->Signal(SIGCONT);
    // Its people are sent away and resume on the node that holds the room; the game ends there.
    ASSERT_TRUE(PumpUntil([&] { return AllOf([](Player& p) { return !p.result.empty(); }); }, 60s))
        << "cards seen: " << CardsSeen();
    ExpectOneGame();
    for (auto& p : players_) {
        EXPECT_EQ(p->addressesSeen.back(), b_->Address()) << p->name;
        EXPECT_NE(std::find(p->warnings.begin(), p->warnings.end(), "The room moved to another node; reconnecting"),
                  p->warnings.end())
            << p->name;
    }
    EXPECT_EQ(HolderOf("Tisch"), "b");
}

// Three nats-servers routed to each other, JetStream on all three.
class ThreeNatsTest : public TakeoverTest {
protected:
    void SetUp() override {
        const std::string program = test::FindOnPath("nats-server");
        if (program.empty()) GTEST_SKIP() << "nats-server is not on PATH: skipping the cluster tests";
        int client[3], route[3];
        for (int i = 0; i < 3; ++i) {
            client[i] = test::FreeLoopbackPort();
            route[i] = test::FreeLoopbackPort();
        }
        for (int i = 0; i < 3; ++i) {
            std::string routes;
            for (int j = 0; j < 3; ++j)
                if (j != i) routes += (routes.empty() ? "" : ",") + std::string("nats://127.0.0.1:") + std::to_string(route[j]);
            const std::string store = (folder_.Path() / ("nats" + std::to_string(i))).string();
            std::vector<std::string> args = {program, "-js", "-a", "127.0.0.1", "-p", std::to_string(client[i]),
                                             "-sd", store, "--server_name", "n" + std::to_string(i),
                                             "--cluster_name", "varnok", "--cluster",
                                             "nats://127.0.0.1:" + std::to_string(route[i]), "--routes", routes,
                                             "-l", store + ".log"};
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            natsPids_[i] = ::fork();
            if (natsPids_[i] == 0) {
                ::execv(program.c_str(), argv.data());
                ::_exit(127);
            }
            urls_ += (i ? "," : "") + std::string("nats://127.0.0.1:") + std::to_string(client[i]);
        }
        // JetStream answers once the three have chosen a leader.
        ConnectOptions options;
        options.servers = ParseServerList(urls_);
        bool ready = false;
        for (int i = 0; i < 150 && !ready; ++i) {
            auto c = Connection::Connect(options);
            ready = c.ok() && c.value->Bucket("varnok_probe").ok();
            if (!ready) std::this_thread::sleep_for(100ms);
        }
        ASSERT_TRUE(ready) << "the NATS cluster did not come up";
        // A NATS server lost is no dead game node: the lease outlasts the move to another server.
        lease_ = "3";
        // Long enough a game to outlast the NATS server's loss.
        rounds_ = 8;
        StartNodes();
    }
    void TearDown() override {
        if (HasFailure())
            for (int i = 1; i < 3; ++i) {
                std::ifstream in(folder_.Path() / ("nats" + std::to_string(i) + ".log"));
                std::string text((std::istreambuf_iterator<char>(in)), {});
                if (text.size() > 3000) text = text.substr(text.size() - 3000);
                std::cerr << "---- nats" << i << "\n" << text << "\n";
            }
        TakeoverTest::TearDown();
        a_.reset();
        b_.reset();
        for (pid_t& pid : natsPids_)
            if (pid > 0) {
                ::kill(pid, SIGTERM);
                ::waitpid(pid, nullptr, 0);
                pid = -1;
            }
    }
    void KillNats(int i) {
        ::kill(natsPids_[i], SIGKILL);
        ::waitpid(natsPids_[i], nullptr, 0);
        natsPids_[i] = -1;
    }
    pid_t natsPids_[3] = {-1, -1, -1};
};

TEST_F(ThreeNatsTest, OneNatsServerOfThreeKilledTheGameGoesOnWithNoNodeTakenForDead) {
    SeatFour();
    ASSERT_TRUE(PumpUntil([&] { return CardsSeen() >= 6; }, 30s)) << CardsSeen();
    // The server the nodes reach first: they move to the other two, and every record is kept.
    KillNats(0);
    ASSERT_TRUE(PumpUntil([&] { return AllOf([](Player& p) { return !p.result.empty(); }); }, 60s))
        << "cards seen: " << CardsSeen();
    ExpectOneGame();
    // The room stayed node a's all along: no node was taken for dead.
    std::string holder;
    for (int i = 0; i < 150 && holder.empty(); ++i) {
        holder = HolderOf("Tisch");
        if (holder.empty()) std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(holder, "a");
}

}  // namespace
}  // namespace varnok::cluster
