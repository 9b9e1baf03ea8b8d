// Players on any node: sessions known cluster-wide, the redirect to a room's node, the client
// library's list of nodes. Nodes run in this process on fixed loopback ports, so each can say
// where clients reach it.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "NatsServerProcess.h"
#include "cluster/Nats.h"
#include "cluster/NatsRoomDirectory.h"
#include "cluster/NatsSessionDirectory.h"
#include "online/Connection.h"
#include "server/GameServer.h"
#include "server/GameTableRoomGame.h"
#include "support/OnlineTestClient.h"
#include "support/TempFolder.h"

namespace varnok::cluster {
namespace {

using online::Event;
using online::Op;
using wire::Value;
using namespace std::chrono_literals;

using Client = test::OnlineTestClient;

Value SchieberVariables() {
    Value v = Value::MakeObject();
    v.Set("game_type", 0);
    v.Set("weis_settings", 0);
    v.Set("end_type", 0);
    v.Set("end_points", 1000);
    v.Set("color_factors", "1,1,1,1,1,1,1,1");
    return v;
}

std::vector<std::string> RoomNames(const Value& subscribed) {
    std::vector<std::string> names;
    if (const Value* rooms = subscribed.ListAt("rooms"))
        for (const auto& r : rooms->AsList()) names.push_back(r.String("name").value_or(""));
    std::sort(names.begin(), names.end());
    return names;
}

struct Node {
    std::string id;
    int port = 0;
    std::unique_ptr<server::GameServer> server;
    std::string Address() const { return "127.0.0.1:" + std::to_string(port); }
};

class CrossNodeTest : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        nats_ = std::make_unique<test::NatsServerProcess>(folder_.Path(), error);
        if (error == "nats-server is not installed") GTEST_SKIP() << "nats-server is not on PATH: skipping the cluster tests";
        ASSERT_EQ(error, "");
    }
    void TearDown() override {
        clients_.clear();
        for (auto& n : nodes_)
            if (n->server) n->server->Stop();
    }

    Node& StartNode(const std::string& id) {
        auto node = std::make_unique<Node>();
        node->id = id;
        node->port = test::FreeLoopbackPort();
        ConnectOptions options;
        options.servers = {nats_->Url()};
        auto directory = NatsRoomDirectory::Open(options, id, node->Address());
        EXPECT_TRUE(directory.ok()) << directory.status.message;
        auto sessions = NatsSessionDirectory::Open(options, id, node->Address());
        EXPECT_TRUE(sessions.ok()) << sessions.status.message;
        server::ServerConfig config;
        config.port = node->port;
        config.dataDir = folder_.Path().string();
        config.threads = 2;
        config.games = server::GameTableRoomGame::Factory(0.02);
        config.logLine = [](const std::string&) {};
        config.directory = directory.value;
        config.sessions = sessions.value;
        node->server = std::make_unique<server::GameServer>(config);
        std::string error;
        EXPECT_TRUE(node->server->Start(error)) << error;
        nodes_.push_back(std::move(node));
        return *nodes_.back();
    }
    Client& NewClient(std::vector<std::string> addresses) {
        online::ConnectionSettings settings;
        settings.addresses = std::move(addresses);
        settings.firstRetrySeconds = 0.05;
        settings.maxRetrySeconds = 0.2;
        clients_.push_back(std::make_unique<Client>(settings));
        return *clients_.back();
    }
    // The other nodes' rooms reach a node's lobby through its watch; a moment for it.
    void AwaitListed(Client& c, const std::string& group, const std::string& room) {
        for (int i = 0; i < 100; ++i) {
            c.connection.Subscribe(group);
            auto list = c.Expect(Op::GroupSubscribed);
            ASSERT_TRUE(list);
            const auto names = RoomNames(*list);
            if (std::find(names.begin(), names.end(), room) != names.end()) return;
            std::this_thread::sleep_for(20ms);
        }
        FAIL() << "room " << room << " never listed";
    }
    std::unique_ptr<KvBucket> Sessions() {
        ConnectOptions options;
        options.servers = {nats_->Url()};
        auto c = Connection::Connect(options);
        EXPECT_TRUE(c.ok());
        natsClient_ = std::move(c.value);
        auto b = natsClient_->Bucket(SESSIONS_BUCKET);
        EXPECT_TRUE(b.ok());
        return std::move(b.value);
    }

    test::TempFolder folder_{"crossnode"};
    std::unique_ptr<test::NatsServerProcess> nats_;
    std::vector<std::unique_ptr<Node>> nodes_;
    std::vector<std::unique_ptr<Client>> clients_;
    std::unique_ptr<Connection> natsClient_;
};

TEST_F(CrossNodeTest, ASessionResumesOnANodeThatDidNotIssueItsToken) {
    Node& a = StartNode("a");
    Node& b = StartNode("b");
    Client& anna = NewClient({a.Address(), b.Address()});
    anna.connection.Login("Anna");
    auto ok = anna.Expect(Op::LoginOk);
    ASSERT_TRUE(ok);
    const std::string token = ok->String("resume").value_or("");
    ASSERT_FALSE(token.empty());
    Value vars = Value::MakeObject();
    vars.Set("nick", "Anni");
    vars.Set("trust", true);
    anna.connection.SetUserVariables(vars);
    // The variables reach the record with the next rewrite: the subscription.
    anna.connection.Subscribe("Varnok");
    ASSERT_TRUE(anna.Expect(Op::GroupSubscribed));
    // A room on b, for the fresh list Anna gets there.
    Client& bert = NewClient({b.Address()});
    ASSERT_TRUE(bert.LoggedIn("Bert"));
    bert.connection.CreateRoom("Stube", "", "Varnok", "varnok", SchieberVariables());
    ASSERT_TRUE(bert.Expect(Op::RoomJoined));

    // The record is keyed by a hash of the token, and the token is not in it.
    auto bucket = Sessions();
    auto record = bucket->Get(server::SessionKey(token));
    ASSERT_TRUE(record.ok()) << record.status.message;
    EXPECT_EQ(record.value.value.find(token), std::string::npos);
    EXPECT_EQ(record.value.key.find(token), std::string::npos);
    auto parsed = server::SessionRecord::FromJson(record.value.value);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->name, "Anna");
    EXPECT_EQ(parsed->node, "a");
    EXPECT_EQ(parsed->address, a.Address());
    EXPECT_EQ(parsed->groups, std::vector<std::string>{"Varnok"});
    EXPECT_EQ(parsed->vars.String("nick"), "Anni");
    EXPECT_TRUE(parsed->redirects);

    a.server->Stop();
    // The library finds a gone, tries the next node and resumes there.
    bool resumed = false;
    for (int i = 0; i < 500 && !resumed; ++i) {
        anna.Expect(Op::Warning, 10ms);
        for (auto k : anna.events) resumed = resumed || k == Event::Kind::Resumed;
    }
    ASSERT_TRUE(resumed);
    EXPECT_EQ(anna.connection.CurrentAddress(), b.Address());
    // Its lists come afresh from b, Bert's room in them.
    auto fresh = anna.Expect(Op::GroupSubscribed);
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->Bool("refresh").value_or(false));
    EXPECT_EQ(RoomNames(*fresh), std::vector<std::string>{"Stube"});
    // b holds the session now.
    auto moved = server::SessionRecord::FromJson(bucket->Get(server::SessionKey(token)).value.value);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->node, "b");

    // Same name, same variables; the name is b's now.
    anna.connection.JoinRoom("Stube", "");
    auto joined = anna.Expect(Op::RoomJoined);
    ASSERT_TRUE(joined);
    bool seen = false;
    for (const auto& u : joined->ListAt("userList")->AsList())
        if (u.String("name") == "Anna") {
            seen = true;
            EXPECT_EQ(u.ObjectAt("vars")->String("nick"), "Anni");
            EXPECT_EQ(u.ObjectAt("vars")->Bool("trust"), true);
        }
    EXPECT_TRUE(seen);
    Client& other = NewClient({b.Address()});
    other.connection.Login("anna");
    auto refused = other.Expect(Op::LoginError);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Int("code"), online::ERROR_NAME_TAKEN);
    const auto counts = anna.connection.Counts();
    EXPECT_EQ(counts.lost, 0u);
    EXPECT_EQ(counts.duplicated, 0u);
    EXPECT_EQ(counts.reordered, 0u);
}

}  // namespace
}  // namespace varnok::cluster
