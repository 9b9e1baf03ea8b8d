// Players on any node: sessions known cluster-wide, the redirect to a room's node, the client
// library's list of nodes. Nodes run in this process on fixed loopback ports, so each can say
// where clients reach it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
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

using test::SchieberVariables;

std::vector<std::string> RoomNames(const Value& subscribed) {
    std::vector<std::string> names;
    if (const Value* rooms = subscribed.ListAt("rooms"))
        for (const auto& r : rooms->AsList()) names.push_back(r.String("name").value_or(""));
    std::sort(names.begin(), names.end());
    return names;
}

std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
    return out;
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
        // Longer than a drop's pause (2 s): a resumed seat's own answer counts.
        config.timeLimitSeconds = 3;
        config.timeMarginSeconds = 0.5;
        config.graceSeconds = 5;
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
    // The room's name is free again once its former holder's key is gone: create until it is.
    static bool CreateOnceFree(Client& host, const std::string& room) {
        for (int i = 0; i < 50; ++i) {
            host.connection.CreateRoom(room, "", "Varnok", "varnok", SchieberVariables());
            auto answer = host.ExpectEither(Op::RoomJoined, Op::RoomCreateError);
            if (!answer) return false;
            if (answer->Int("op") == static_cast<int>(Op::RoomJoined)) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    // The session's record once a node has written it as its own (the last one read otherwise).
    static std::optional<server::SessionRecord> RecordOn(KvBucket& bucket, const std::string& token,
                                                         const std::string& node) {
        std::optional<server::SessionRecord> record;
        for (int i = 0; i < 200; ++i) {
            record = server::SessionRecord::FromJson(bucket.Get(server::SessionKey(token)).value.value);
            if (record && record->node == node) break;
            std::this_thread::sleep_for(10ms);
        }
        return record;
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

TEST_F(CrossNodeTest, OfTwoNodesTakingOneSessionOneWinsAndOnlyItsHolderDeletesIt) {
    ConnectOptions options;
    options.servers = {nats_->Url()};
    auto a = NatsSessionDirectory::Open(options, "a", "127.0.0.1:1");
    auto b = NatsSessionDirectory::Open(options, "b", "127.0.0.1:2");
    auto c = NatsSessionDirectory::Open(options, "c", "127.0.0.1:3");
    ASSERT_TRUE(a.ok() && b.ok() && c.ok());
    const std::string key = server::SessionKey("a token");
    server::SessionRecord record;
    record.name = "Uli";
    record.room = "Tisch";
    record.seat = 2;
    ASSERT_TRUE(a.value->Create(key, record));
    // A second login cannot create the same key.
    server::SessionRecord again = record;
    EXPECT_FALSE(a.value->Create(key, again));

    auto seenByB = b.value->Find(key);
    auto seenByC = c.value->Find(key);
    ASSERT_TRUE(seenByB && seenByC);
    EXPECT_EQ(seenByB->node, "a");
    EXPECT_EQ(seenByB->room, "Tisch");
    EXPECT_EQ(seenByB->seat, 2);
    const bool bWon = b.value->Update(key, *seenByB);
    const bool cWon = c.value->Update(key, *seenByC);
    EXPECT_TRUE(bWon);
    EXPECT_FALSE(cWon) << "both took the session";
    // The former holder's next write is refused too: it learns the session moved.
    EXPECT_FALSE(a.value->Update(key, record));
    EXPECT_EQ(a.value->Find(key)->node, "b");

    a.value->Remove(key, "a");
    EXPECT_TRUE(a.value->Find(key)) << "a deleted a session b holds";
    b.value->Remove(key, "b");
    EXPECT_FALSE(a.value->Find(key));
}

TEST(SessionRecord, RoundTripsAndRefusesWhatIsNoRecord) {
    server::SessionRecord r;
    r.name = "Zoë";
    r.userId = 7;
    r.pid = 42;
    r.node = "n1";
    r.address = "127.0.0.1:9933";
    r.room = "Stube, oben";
    r.seat = 3;
    r.vars.Set("nick", "Zo");
    r.vars.Set("trust", true);
    r.groups = {"Varnok", "Differenzler"};
    r.lastRequest = 19;
    r.redirects = true;
    r.movingTo = "n2";
    const auto back = server::SessionRecord::FromJson(r.ToJson().dump());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ToJson(), r.ToJson());
    for (const char* bad : {"", "null", "[]", "{\"name\":\"x\"}", "{\"node\":\"n\"}", "{\"name\":\"\",\"node\":\"n\"}",
                            "{\"name\":\"x\",\"node\":\"n\",\"seat\":\"two\"}", "{\"name\":7,\"node\":\"n\"}", "{not json"})
        EXPECT_FALSE(server::SessionRecord::FromJson(bad)) << bad;
    // Variables other than strings and booleans are not carried.
    const auto odd = server::SessionRecord::FromJson(R"({"name":"x","node":"n","vars":{"nick":"a","n":5,"o":{}}})");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->vars.AsObject().size(), 1u);
    // The key is the token's SHA-256, and two tokens never share one.
    EXPECT_EQ(server::SessionKey("abc"), "session.ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_NE(server::SessionKey("abd"), server::SessionKey("abc"));
}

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


TEST_F(CrossNodeTest, AResumedSessionWhoseRoomMovedToAThirdNodeIsSentThereWithItsSeat) {
    Node& a = StartNode("a");
    Node& b = StartNode("b");
    Node& c = StartNode("c");
    online::ConnectionSettings settings;
    settings.addresses = {a.Address(), b.Address()};
    // Slow to retry: the room's new host is in place before the session resumes.
    settings.firstRetrySeconds = 1.5;
    clients_.push_back(std::make_unique<Client>(settings));
    Client& pia = *clients_.back();
    pia.connection.Login("Pia");
    auto ok = pia.Expect(Op::LoginOk);
    ASSERT_TRUE(ok);
    const std::string token = ok->String("resume").value_or("");
    pia.connection.CreateRoom("Wandert", "", "Varnok", "varnok", SchieberVariables());
    ASSERT_TRUE(pia.Expect(Op::RoomJoined));
    auto bucket = Sessions();
    auto before = server::SessionRecord::FromJson(bucket->Get(server::SessionKey(token)).value.value);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->room, "Wandert");
    EXPECT_EQ(before->seat, 0);

    a.server->Stop();
    // Another node hosts the room now (as a takeover would).
    Client& host = NewClient({c.Address()});
    ASSERT_TRUE(host.LoggedIn("Host"));
    ASSERT_TRUE(CreateOnceFree(host, "Wandert"));

    // b takes the session and sends it on to c, the room's node, which keeps its seat.
    auto redirect = pia.Expect(Op::Redirect, 10s);
    ASSERT_TRUE(redirect);
    EXPECT_EQ(redirect->String("address"), c.Address());
    EXPECT_EQ(redirect->String("room"), "Wandert");
    const auto after = RecordOn(*bucket, token, "c");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->node, "c");
    EXPECT_EQ(after->room, "Wandert");
    EXPECT_EQ(after->seat, 0);
    EXPECT_EQ(pia.connection.CurrentAddress(), c.Address());
    EXPECT_EQ(b.server->Stats().sessions, 0u);
    const auto counts = pia.connection.Counts();
    EXPECT_EQ(counts.lost + counts.duplicated + counts.reordered, 0u);
}

// The session waits on b for its room, gone with its node; when a third node takes the room up, b
// sends it there with the room and seat in its record, so that the room's node (which may still
// be reading the room's record) seats it rather than leaving it in the lobby.
TEST_F(CrossNodeTest, ASessionWaitingForItsRoomIsSentToTheRoomsNewNodeWithItsSeatKept) {
    Node& a = StartNode("a");
    Node& b = StartNode("b");
    Node& c = StartNode("c");
    Client& pia = NewClient({a.Address(), b.Address()});
    pia.connection.Login("Pia");
    auto ok = pia.Expect(Op::LoginOk);
    ASSERT_TRUE(ok);
    const std::string token = ok->String("resume").value_or("");
    pia.connection.CreateRoom("Wandert", "", "Varnok", "varnok", SchieberVariables());
    ASSERT_TRUE(pia.Expect(Op::RoomJoined));

    a.server->Stop();
    bool resumed = false;
    for (int i = 0; i < 500 && !resumed; ++i) {
        pia.Expect(Op::Warning, 10ms);
        for (auto k : pia.events) resumed = resumed || k == Event::Kind::Resumed;
    }
    ASSERT_TRUE(resumed);
    ASSERT_EQ(pia.connection.CurrentAddress(), b.Address());
    auto bucket = Sessions();
    auto waiting = server::SessionRecord::FromJson(bucket->Get(server::SessionKey(token)).value.value);
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->node, "b");

    // Another node takes the room up (as a takeover would).
    Client& host = NewClient({c.Address()});
    ASSERT_TRUE(host.LoggedIn("Host"));
    ASSERT_TRUE(CreateOnceFree(host, "Wandert"));

    auto redirect = pia.Expect(Op::Redirect, 10s);
    ASSERT_TRUE(redirect);
    EXPECT_EQ(redirect->String("address"), c.Address());
    EXPECT_EQ(redirect->String("room"), "Wandert");
    const auto after = RecordOn(*bucket, token, "c");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->node, "c");
    EXPECT_EQ(after->room, "Wandert");
    EXPECT_EQ(after->seat, 0);
    EXPECT_EQ(pia.connection.CurrentAddress(), c.Address());
    const auto counts = pia.connection.Counts();
    EXPECT_EQ(counts.lost + counts.duplicated + counts.reordered, 0u);
}

TEST_F(CrossNodeTest, AJoinOnAnotherNodeMovesThePlayerThereAndTheRoomsEventsReachEveryMember) {
    Node& a = StartNode("a");
    Node& b = StartNode("b");
    Node& c = StartNode("c");
    Client& host = NewClient({a.Address()});
    ASSERT_TRUE(host.LoggedIn("Host"));
    host.connection.CreateRoom("Tisch", "pw", "Varnok", "varnok", SchieberVariables());
    ASSERT_TRUE(host.Expect(Op::RoomJoined));
    // Two players that started on other nodes.
    Client& bea = NewClient({b.Address(), c.Address()});
    Client& cla = NewClient({c.Address()});
    ASSERT_TRUE(bea.LoggedIn("Bea"));
    ASSERT_TRUE(cla.LoggedIn("Cla"));
    Value nick = Value::MakeObject();
    nick.Set("nick", "Beatrice");
    bea.connection.SetUserVariables(nick);
    AwaitListed(bea, "Varnok", "Tisch");
    AwaitListed(cla, "Varnok", "Tisch");
    // A wrong password is the room node's answer, after the move.
    cla.connection.JoinRoom("Tisch", "wrong");
    auto wrong = cla.ExpectEither(Op::RoomJoinError, Op::RoomJoined);
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->Int("op"), static_cast<int>(Op::RoomJoinError));
    EXPECT_EQ(wrong->String("text"), "Wrong password");
    EXPECT_EQ(cla.connection.CurrentAddress(), a.Address());

    bea.connection.JoinRoom("Tisch", "pw");
    auto redirect = bea.Expect(Op::Redirect);
    ASSERT_TRUE(redirect);
    EXPECT_EQ(redirect->String("address"), a.Address());
    auto joined = bea.Expect(Op::RoomJoined);
    ASSERT_TRUE(joined);
    EXPECT_EQ(bea.connection.CurrentAddress(), a.Address());
    cla.connection.JoinRoom("Tisch", "pw");
    ASSERT_TRUE(cla.Expect(Op::RoomJoined));
    // Presence: the host sees both come, with the variables Bea set on b.
    auto entered = host.Expect(Op::UserEntered);
    ASSERT_TRUE(entered);
    EXPECT_EQ(entered->ObjectAt("user")->String("name"), "Bea");
    EXPECT_EQ(entered->ObjectAt("user")->ObjectAt("vars")->String("nick"), "Beatrice");
    ASSERT_TRUE(host.Expect(Op::UserEntered));
    ASSERT_TRUE(bea.Expect(Op::UserEntered));
    const int room = static_cast<int>(joined->ObjectAt("room")->Int("id").value_or(0));
    // Chat and variables both ways.
    bea.connection.SendPublicMessage("26,Bea\nHoi zäme", room);
    for (Client* member : {&host, &cla}) {
        auto said = member->Expect(Op::PublicMessageEvent);
        ASSERT_TRUE(said);
        EXPECT_EQ(said->String("text"), "26,Beatrice\nHoi zäme");
    }
    Value stat = Value::MakeObject();
    stat.Set("stat", "away");
    host.connection.SetUserVariables(stat);
    for (Client* member : {&bea, &cla}) {
        auto changed = member->Expect(Op::UserVariablesUpdated);
        ASSERT_TRUE(changed);
        EXPECT_EQ(changed->ObjectAt("user")->ObjectAt("vars")->String("stat"), "away");
    }
    cla.connection.LeaveRoom();
    for (Client* member : {&host, &bea}) {
        auto left = member->Expect(Op::UserLeft);
        ASSERT_TRUE(left);
        EXPECT_EQ(left->ObjectAt("user")->String("name"), "Cla");
    }
    // The moves lost, doubled and reordered nothing, and the owners saw no reconnection.
    for (Client* member : {&bea, &cla}) {
        const auto counts = member->connection.Counts();
        EXPECT_EQ(counts.lost + counts.duplicated + counts.reordered, 0u);
        for (auto k : member->events) EXPECT_NE(k, Event::Kind::Reconnecting);
        EXPECT_EQ(std::count(member->events.begin(), member->events.end(), Event::Kind::Resumed), 0);
    }
    // b and c let the names go with the sessions: nobody may take them there, and the old
    // sessions ended, so the records name a.
    Client& late = NewClient({b.Address()});
    late.connection.Login("Bea");
    auto taken = late.Expect(Op::LoginError);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->Int("code"), online::ERROR_NAME_TAKEN);
    EXPECT_EQ(b.server->Stats().sessions, 1u);  // `late`'s connection only
}

TEST_F(CrossNodeTest, AClientThatCannotFollowARedirectIsToldTheRoomIsElsewhere) {
    Node& a = StartNode("a");
    Node& b = StartNode("b");
    Client& host = NewClient({a.Address()});
    ASSERT_TRUE(host.LoggedIn("Host"));
    host.connection.CreateRoom("Tisch", "", "Varnok", "varnok", SchieberVariables());
    ASSERT_TRUE(host.Expect(Op::RoomJoined));
    Client& old = NewClient({b.Address()});
    // A login without `redirects`, as an older client sends it.
    Value login = Value::MakeObject();
    login.Set("zone", "Varnok");
    login.Set("name", "Old");
    old.connection.SendRequest(Op::Login, login);
    ASSERT_TRUE(old.Expect(Op::LoginOk));
    AwaitListed(old, "Varnok", "Tisch");
    old.connection.JoinRoom("Tisch", "");
    auto refused = old.ExpectAny({Op::RoomJoinError, Op::Redirect, Op::RoomJoined});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Int("op"), static_cast<int>(Op::RoomJoinError));
    EXPECT_EQ(refused->String("text"), "The room \"Tisch\" is on another server");
    EXPECT_EQ(refused->Int("code"), online::ROOM_ELSEWHERE);
    EXPECT_EQ(old.connection.CurrentAddress(), b.Address());
}

TEST_F(CrossNodeTest, AResumeOnAnotherNodeIsRefusedForUnknownAndEndedSessions) {
    Node& a = StartNode("a");
    Node& b = StartNode("b");
    Client& gone = NewClient({a.Address()});
    gone.connection.Login("Gone");
    auto ok = gone.Expect(Op::LoginOk);
    ASSERT_TRUE(ok);
    const std::string endedToken = ok->String("resume").value_or("");
    gone.connection.Logout();
    ASSERT_TRUE(gone.Expect(Op::LoggedOut));
    // The logout deleted the record; wait for a to finish it.
    auto bucket = Sessions();
    for (int i = 0; i < 100 && bucket->Get(server::SessionKey(endedToken)).ok(); ++i) std::this_thread::sleep_for(10ms);

    struct Case {
        const char* what;
        std::string token;
        std::int64_t last;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"a token nobody issued", std::string(64, 'f'), 0, "no such session"},
        {"a session that logged out", endedToken, 0, "no such session"},
        {"an empty token", "", 0, "no such session"},
    };
    for (const auto& c : cases) {
        // A raw resume on b, as the library sends it after a drop.
        Client& probe = NewClient({b.Address()});
        for (int i = 0; i < 100 && probe.connection.State() != online::ConnectionState::Connected; ++i)
            std::this_thread::sleep_for(10ms);
        Value resume = Value::MakeObject();
        resume.Set("token", c.token);
        resume.Set("last", c.last);
        probe.connection.SendRequest(Op::Resume, resume);
        // The library turns a ResumeError into a lost connection with its text.
        std::optional<std::string> lost;
        const auto until = std::chrono::steady_clock::now() + 3s;
        while (!lost && std::chrono::steady_clock::now() < until) {
            probe.connection.Poll([&](const Event& e) {
                if (e.kind == Event::Kind::ConnectionLost) lost = e.text;
                EXPECT_FALSE(e.kind == Event::Kind::Message && e.message.Int("op") == static_cast<int>(Op::Resumed))
                    << c.what;
            });
            if (!lost) probe.connection.Wait(20ms);
        }
        EXPECT_EQ(lost.value_or("(still connected)"), c.text) << c.what;
    }
    // Nobody took a session on b.
    EXPECT_EQ(b.server->Stats().rooms, 0u);
}

TEST_F(CrossNodeTest, AResumeRefusedWhileTheStoreIsDownIsRetriedUntilTheSessionIsReady) {
    Node& a = StartNode("a");
    Node& b = StartNode("b");
    Client& anna = NewClient({a.Address(), b.Address()});
    ASSERT_TRUE(anna.LoggedIn("Anna"));
    anna.connection.Subscribe("Varnok");
    ASSERT_TRUE(anna.Expect(Op::GroupSubscribed));
    // The store goes, then Anna's node: b cannot read her record for now.
    const int natsPort = nats_->Port();
    nats_->Stop();
    const auto refusedBefore = b.server->Stats().refused;
    a.server->Stop();
    for (int i = 0; i < 500 && b.server->Stats().refused < refusedBefore + 2; ++i) std::this_thread::sleep_for(20ms);
    ASSERT_GE(b.server->Stats().refused, refusedBefore + 2) << "b never refused a resume while the store was down";
    EXPECT_EQ(anna.connection.State(), online::ConnectionState::Reconnecting);
    // The store is back with what it held: the next resume on b takes the session.
    std::string error;
    nats_ = std::make_unique<test::NatsServerProcess>(folder_.Path(), error, natsPort);
    ASSERT_EQ(error, "");
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < until &&
           std::find(anna.events.begin(), anna.events.end(), Event::Kind::Resumed) == anna.events.end()) {
        anna.Expect(Op::Warning, 50ms);
        ASSERT_EQ(std::find(anna.events.begin(), anna.events.end(), Event::Kind::ConnectionLost), anna.events.end());
    }
    ASSERT_NE(std::find(anna.events.begin(), anna.events.end(), Event::Kind::Resumed), anna.events.end());
    EXPECT_EQ(anna.connection.CurrentAddress(), b.Address());
    // The same session: its name, and it is served on b.
    anna.connection.Subscribe("Varnok");
    EXPECT_TRUE(anna.Expect(Op::GroupSubscribed));
    EXPECT_EQ(anna.name, "Anna");
}

TEST_F(CrossNodeTest, OnlyTheSessionsOfAGoneNodeNotResumedForTheKeepingTimeAreRemoved) {
    Node& a = StartNode("a");
    Node& b = StartNode("b");
    Client& anna = NewClient({a.Address()});
    ASSERT_TRUE(anna.LoggedIn("Anna"));
    Client& bert = NewClient({b.Address()});
    ASSERT_TRUE(bert.LoggedIn("Bert"));
    auto bucket = Sessions();
    std::string annaKey, bertKey;
    for (int i = 0; i < 100 && (annaKey.empty() || bertKey.empty()); ++i) {
        // The keys are hashes of tokens the test never sees: found by the records' names.
        std::vector<std::pair<std::string, std::string>> found;
        auto w = bucket->Watch("session.>", [&](const KvEntry& e) {
            if (auto r = server::SessionRecord::FromJson(e.value)) found.emplace_back(e.key, r->name);
        });
        std::this_thread::sleep_for(50ms);
        w.value = KvWatch();
        for (const auto& [key, name] : found) {
            if (name == "Anna") annaKey = key;
            if (name == "Bert") bertKey = key;
        }
    }
    ASSERT_FALSE(annaKey.empty());
    ASSERT_FALSE(bertKey.empty());
    // Anna's node goes (its lease key with it) and her client cannot reach another one.
    a.server->Stop();
    a.server.reset();
    ConnectOptions options;
    options.servers = {nats_->Url()};
    auto sweeper = NatsSessionDirectory::Open(options, "sweeper", "127.0.0.1:1");
    ASSERT_TRUE(sweeper.ok()) << sweeper.status.message;
    struct Case {
        double keepSeconds;
        bool annaKept, bertKept;
    };
    // Young records stay; then only the one whose node is gone goes; Bert's node is alive.
    for (const Case c : {Case{3600, true, true}, Case{0, false, true}, Case{0, false, true}}) {
        SCOPED_TRACE(c.keepSeconds);
        sweeper.value->RemoveAbandoned(c.keepSeconds);
        EXPECT_EQ(bucket->Get(annaKey).ok(), c.annaKept);
        EXPECT_EQ(bucket->Get(bertKey).ok(), c.bertKept);
    }
    // Bert's session is still his.
    bert.connection.Subscribe("Varnok");
    EXPECT_TRUE(bert.Expect(Op::GroupSubscribed));
}

TEST_F(CrossNodeTest, EveryNodeListsTheSameRooms) {
    std::vector<Node*> nodes = {&StartNode("a"), &StartNode("b"), &StartNode("c")};
    std::vector<Client*> creators;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        Client& c = NewClient({nodes[k]->Address()});
        ASSERT_TRUE(c.LoggedIn("Creator" + std::to_string(k)));
        c.connection.CreateRoom("Raum " + std::to_string(k), k == 1 ? "secret" : "", "Varnok", "varnok",
                                SchieberVariables());
        ASSERT_TRUE(c.Expect(Op::RoomJoined));
        creators.push_back(&c);
    }
    const std::vector<std::string> all = {"Raum 0", "Raum 1", "Raum 2"};
    for (Node* n : nodes) {
        Client& viewer = NewClient({n->Address()});
        ASSERT_TRUE(viewer.LoggedIn("Viewer" + n->id));
        std::optional<Value> list;
        for (int i = 0; i < 100; ++i) {
            viewer.connection.Subscribe("Varnok");
            list = viewer.Expect(Op::GroupSubscribed);
            ASSERT_TRUE(list);
            if (RoomNames(*list) == all) break;
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_EQ(RoomNames(*list), all) << "on node " << n->id;
        for (const auto& r : list->ListAt("rooms")->AsList()) {
            EXPECT_EQ(r.Bool("password"), r.String("name") == "Raum 1") << n->id;
            EXPECT_EQ(r.Int("users"), 1) << n->id;
        }
    }
}

TEST_F(CrossNodeTest, AWholeGameWhoseFourPlayersStartedOnFourNodes) {
    std::vector<Node*> nodes = {&StartNode("a"), &StartNode("b"), &StartNode("c"), &StartNode("d")};
    const std::string tool = std::string(VARNOK_BINARY_DIR) + "/src/app/varnok-tool";
    std::array<std::string, 4> outputs;
    std::vector<std::thread> seats;
    for (int k = 0; k < 4; ++k)
        seats.emplace_back([&, k] {
            // Each seat's own node first, then the others.
            std::string list;
            for (int n = 0; n < 4; ++n) list += (n ? "," : "") + nodes[(k + n) % 4]->Address();
            // One seat drops on its first card: it resumes on the room's node it moved to.
            outputs[k] = RunCommand(tool + " online-join " + list + " --room Quer --name Q" + std::to_string(k) +
                                    (k == 0 ? " --create" : "") + (k == 2 ? " --drop-on card" : "") +
                                    " --timeout 120 2>/dev/null");
        });
    for (auto& t : seats) t.join();
    std::string first;
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(outputs[k]);
        const auto out = nlohmann::json::parse(outputs[k], nullptr, false);
        ASSERT_TRUE(out.is_object() && !out.contains("error"));
        // Every seat reports the same game but for its seat and name.
        std::string line = outputs[k].substr(outputs[k].find("\"scene\""));
        line = line.substr(0, line.find(",\"reconnections\""));
        if (first.empty()) first = line;
        EXPECT_EQ(line, first);
        EXPECT_EQ(out["lost"], 0);
        EXPECT_EQ(out["duplicated"], 0);
        // All play where the room is; the joiners went there once.
        EXPECT_EQ(out["node"], nodes[0]->Address());
        EXPECT_EQ(out["moves"], k == 0 ? 0 : 1);
        EXPECT_EQ(out["resumes"], k == 2 ? 1 : 0);
    }
    std::ifstream results(folder_.Path() / "results.jsonl");
    std::string line;
    ASSERT_TRUE(std::getline(results, line));
    const auto game = nlohmann::json::parse(line);
    for (const auto& p : game["people"]) EXPECT_FALSE(p["name"].is_null()) << line;
    EXPECT_FALSE(std::getline(results, line)) << "one game, recorded once";
}

TEST_F(CrossNodeTest, ServerLoadSpreadsItsClientsAndPutsTheAskedShareOfRoomsAcrossNodes) {
    Node& a = StartNode("a");
    Node& b = StartNode("b");
    const std::string tool = std::string(VARNOK_BINARY_DIR) + "/src/app/varnok-tool";
    // Four rooms, half of them across the two nodes: in those the seats that start on the other
    // node (two per room) are sent to the room's.
    const std::string output = RunCommand(tool + " server-load --connections 16 --nodes " + a.Address() + "," +
                                          b.Address() + " --cross-rooms 0.5 --seconds 100 2>&1");
    const auto out = nlohmann::json::parse(output, nullptr, false);
    ASSERT_TRUE(out.is_object()) << output;
    EXPECT_EQ(out["nodes"], 2);
    EXPECT_EQ(out["roomsAcrossNodes"], 2);
    EXPECT_EQ(out["gamesFinished"], 4);
    EXPECT_EQ(out["redirects"], 4);
    EXPECT_EQ(out["failures"], 0);
    EXPECT_EQ(out["lost"], 0);
    EXPECT_EQ(out["reordered"], 0);
    EXPECT_EQ(out["duplicated"], 0);
    // Rooms alternate between the nodes and everybody ends on his room's.
    EXPECT_EQ(out["connectionsPerNode"][a.Address()], 8);
    EXPECT_EQ(out["connectionsPerNode"][b.Address()], 8);
}

TEST(CrossNodeTools, BadNodeListsAndSharesAreClearErrors) {
    const std::string tool = std::string(VARNOK_BINARY_DIR) + "/src/app/varnok-tool";
    struct Case {
        std::string args, message;
    };
    const std::vector<Case> cases = {
        {"server-load --connections 8 --nodes 127.0.0.1:1,nowhere", "--nodes takes numeric addresses, not \"nowhere\""},
        {"server-load --connections 8 --nodes 127.0.0.1:99999", "not an address: \"127.0.0.1:99999\""},
        {"server-load --connections 8 --nodes 127.0.0.1:1 --port 9933", "--port and --nodes exclude each other"},
        {"server-load --connections 8 --nodes 127.0.0.1:1 --cross-rooms 1.5", "--cross-rooms needs the share"},
        {"server-load --connections 8 --nodes 127.0.0.1:1 --cross-rooms x", "--cross-rooms needs the share"},
        {"server-load --connections 8 --think-ms 70000", "--think-ms needs 0 to 60000"},
        {"online-join 127.0.0.1:1,,127.0.0.1:2", "not an address: \"\""},
        {"relay-probe --front nats://127.0.0.1:1", "--front and --host are needed"},
    };
    for (const auto& c : cases) {
        const std::string output = RunCommand(tool + " " + c.args + " 2>&1; echo \"exit $?\"");
        EXPECT_NE(output.find(c.message), std::string::npos) << c.args << "\n" << output;
        EXPECT_NE(output.find("exit 2"), std::string::npos) << c.args << "\n" << output;
    }
}

}  // namespace
}  // namespace varnok::cluster
