// Game-server nodes sharing one lobby through a nats-server of the test's own: nodes in this
// process for the lobby and the names, two varnok-server processes for the command line.
#include <gtest/gtest.h>

#include <future>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "NatsServerProcess.h"
#include "cluster/NatsRoomDirectory.h"
#include "cluster/NatsRoomJournal.h"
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

const Value* FindRoom(const Value& subscribed, const std::string& name) {
    const Value* rooms = subscribed.ListAt("rooms");
    if (!rooms) return nullptr;
    for (const auto& r : rooms->AsList())
        if (r.String("name") == name) return &r;
    return nullptr;
}

class ClusterTest : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        nats_ = std::make_unique<test::NatsServerProcess>(folder_.Path(), error);
        if (error == "nats-server is not installed") GTEST_SKIP() << "nats-server is not on PATH: skipping the cluster tests";
        ASSERT_EQ(error, "");
    }
    void TearDown() override {
        clients_.clear();
        for (auto& n : nodes_) n->Stop();
    }

    std::shared_ptr<NatsRoomJournal> OpenJournal(const std::string& id) {
        ConnectOptions options;
        options.servers = {nats_->Url()};
        auto journal = NatsRoomJournal::Open(options, id);
        EXPECT_TRUE(journal.ok()) << journal.status.message;
        return journal.value;
    }

    server::GameServer& StartNode(const std::string& id, std::shared_ptr<NatsRoomJournal> journal = {}) {
        ConnectOptions options;
        options.servers = {nats_->Url()};
        auto directory = NatsRoomDirectory::Open(options, id, "");
        EXPECT_TRUE(directory.ok()) << directory.status.message;
        server::ServerConfig config;
        config.port = 0;
        config.dataDir = folder_.Path().string();
        config.threads = 2;
        config.games = server::GameTableRoomGame::Factory(0.02);
        config.logLine = [](const std::string&) {};
        config.directory = directory.value;
        config.journal = journal;
        nodes_.push_back(std::make_unique<server::GameServer>(config));
        std::string error;
        EXPECT_TRUE(nodes_.back()->Start(error)) << error;
        return *nodes_.back();
    }
    Client& NewClient(server::GameServer& node) {
        clients_.push_back(std::make_unique<Client>(node.Port()));
        return *clients_.back();
    }

    test::TempFolder folder_{"cluster"};
    std::unique_ptr<test::NatsServerProcess> nats_;
    std::vector<std::unique_ptr<server::GameServer>> nodes_;
    std::vector<std::unique_ptr<Client>> clients_;
};

TEST_F(ClusterTest, ARoomOnOneNodeIsListedOnTheOtherWithItsChangesAndItsEnd) {
    auto& a = StartNode("a");
    auto& b = StartNode("b");
    Client& watcher = NewClient(b);
    ASSERT_TRUE(watcher.LoggedIn("Watcher"));
    watcher.connection.Subscribe("Varnok");
    ASSERT_TRUE(watcher.Expect(Op::GroupSubscribed));

    Client& owner = NewClient(a);
    ASSERT_TRUE(owner.LoggedIn("Owner"));
    owner.connection.CreateRoom("Stube", "geheim", "Varnok", "varnok", SchieberVariables());
    ASSERT_TRUE(owner.Expect(Op::RoomJoined));

    // The creator's join may reach the bucket before or after the listing itself.
    std::optional<Value> added = watcher.Expect(Op::RoomAdded);
    ASSERT_TRUE(added);
    const Value* room = added->ObjectAt("room");
    ASSERT_TRUE(room);
    EXPECT_EQ(room->String("name"), "Stube");
    EXPECT_EQ(room->String("group"), "Varnok");
    EXPECT_TRUE(room->Bool("password").value_or(false));
    EXPECT_EQ(room->ObjectAt("vars")->Int("end_points"), 1000);
    EXPECT_EQ(room->Int("capacity"), 4);
    const auto id = room->Int("id");

    Client& guest = NewClient(a);
    ASSERT_TRUE(guest.LoggedIn("Guest"));
    guest.connection.JoinRoom("Stube", "geheim");
    ASSERT_TRUE(guest.Expect(Op::RoomJoined));
    bool sawTwo = false;
    while (auto updated = watcher.Expect(Op::RoomUpdated, 3s)) {
        EXPECT_EQ(updated->ObjectAt("room")->Int("id"), id);
        if (updated->ObjectAt("room")->Int("users") == 2) {
            sawTwo = true;
            break;
        }
    }
    EXPECT_TRUE(sawTwo);

    // A late subscriber on the other node gets it in the group's list.
    Client& late = NewClient(b);
    ASSERT_TRUE(late.LoggedIn("Late"));
    late.connection.Subscribe("Varnok");
    auto list = late.Expect(Op::GroupSubscribed);
    ASSERT_TRUE(list);
    const Value* listed = FindRoom(*list, "Stube");
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->Int("users"), 2);

    // Its name is taken on the other node too.
    late.connection.CreateRoom("Stube", "", "Varnok", "varnok", SchieberVariables());
    auto refused = late.Expect(Op::RoomCreateError);
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->String("text")->find("already exists"), std::string::npos);

    owner.connection.LeaveRoom();
    guest.connection.LeaveRoom();
    auto removed = watcher.Expect(Op::RoomRemoved);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->String("name"), "Stube");
    EXPECT_EQ(removed->Int("id"), id);

    // And free again once the room is gone.
    late.connection.CreateRoom("Stube", "", "Varnok", "varnok", SchieberVariables());
    EXPECT_TRUE(late.Expect(Op::RoomJoined));
}

TEST_F(ClusterTest, OneRoomNameOrLoginNameOnBothNodesAtOnceExactlyOneWins) {
    auto& a = StartNode("a");
    auto& b = StartNode("b");
    for (int round = 0; round < 4; ++round) {
        const std::string name = "Anna" + std::to_string(round);
        Client& x = NewClient(a);
        Client& y = NewClient(b);
        x.connection.Login(name);
        y.connection.Login(name);
        auto ax = x.ExpectEither(Op::LoginOk, Op::LoginError);
        auto ay = y.ExpectEither(Op::LoginOk, Op::LoginError);
        ASSERT_TRUE(ax && ay);
        const bool xWon = ax->Int("op") == static_cast<int>(Op::LoginOk);
        const bool yWon = ay->Int("op") == static_cast<int>(Op::LoginOk);
        ASSERT_NE(xWon, yWon) << name;
        EXPECT_EQ((xWon ? ay : ax)->Int("code"), online::ERROR_NAME_TAKEN);

        Client& loser = xWon ? y : x;
        ASSERT_TRUE(loser.LoggedIn(name + "b"));
        Client& winner = xWon ? x : y;
        const std::string room = "Tisch" + std::to_string(round);
        winner.connection.CreateRoom(room, "", "Varnok", "varnok", SchieberVariables());
        loser.connection.CreateRoom(room, "", "Varnok", "varnok", SchieberVariables());
        auto rw = winner.ExpectEither(Op::RoomJoined, Op::RoomCreateError);
        auto rl = loser.ExpectEither(Op::RoomJoined, Op::RoomCreateError);
        ASSERT_TRUE(rw && rl);
        const int joined = (rw->Int("op") == static_cast<int>(Op::RoomJoined)) +
                           (rl->Int("op") == static_cast<int>(Op::RoomJoined));
        EXPECT_EQ(joined, 1) << room;
    }
}

TEST_F(ClusterTest, ANameLeftOnOneNodeCanLogInOnTheOther) {
    auto& a = StartNode("a");
    auto& b = StartNode("b");
    auto first = std::make_unique<Client>(a.Port());
    ASSERT_TRUE(first->LoggedIn("Beat"));
    Client& other = NewClient(b);
    other.connection.Login("beat");
    auto taken = other.Expect(Op::LoginError);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->Int("code"), online::ERROR_NAME_TAKEN);
    first->connection.Logout();
    first.reset();
    bool in = false;
    for (int i = 0; i < 50 && !in; ++i) {
        // The release reaches the bucket a moment after the logout.
        Client& again = NewClient(b);
        again.connection.Login("Beat");
        auto answer = again.ExpectEither(Op::LoginOk, Op::LoginError);
        ASSERT_TRUE(answer);
        in = answer->Int("op") == static_cast<int>(Op::LoginOk);
        if (!in) std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(in);
}

std::vector<std::string> Kinds(const std::vector<nlohmann::json>& records) {
    std::vector<std::string> kinds;
    for (const auto& r : records) kinds.push_back(r.value("kind", ""));
    return kinds;
}

TEST_F(ClusterTest, ARoomRecordsItsGameFromItsBeginningOnly) {
    auto journal = OpenJournal("a");
    auto& a = StartNode("a", journal);
    for (int life = 0; life < 2; ++life) {
        Client owner(a.Port());
        ASSERT_TRUE(owner.LoggedIn("Owner" + std::to_string(life)));
        owner.connection.CreateRoom("Buch", "", "Varnok", "varnok", SchieberVariables());
        auto joined = owner.Expect(Op::RoomJoined);
        ASSERT_TRUE(joined);
        const int room = static_cast<int>(joined->ObjectAt("room")->Int("id").value_or(0));
        if (life == 0) {
            owner.connection.SendExtension("GAME_START", "27,", room);
            ASSERT_TRUE(owner.Expect(Op::ExtensionResponse));
        }
        // A room of the same name later starts afresh; the former one's records are not its.
        const std::vector<std::string> expected =
            life == 0 ? std::vector<std::string>{"room", "game", "person", "start"}
                      : std::vector<std::string>{"room", "game", "person"};
        // The game's first messages may reach the client before the room records its start.
        Result<std::vector<nlohmann::json>> records;
        for (int i = 0; i < 50; ++i) {
            records = journal->Records("Buch");
            ASSERT_TRUE(records.ok()) << records.status.message;
            if (records.value.size() >= expected.size()) break;
            std::this_thread::sleep_for(50ms);
        }
        auto kinds = Kinds(records.value);
        ASSERT_GE(kinds.size(), expected.size());
        EXPECT_EQ(std::vector<std::string>(kinds.begin(), kinds.begin() + static_cast<long>(expected.size())), expected);
        EXPECT_EQ(records.value[0].value("node", ""), "a");
        EXPECT_TRUE(records.value[1]["seed"].is_number_unsigned());
        EXPECT_EQ(records.value[1].value("endPoints", 0), 1000);
        EXPECT_EQ(records.value[2].value("name", ""), "Owner" + std::to_string(life));
        EXPECT_EQ(records.value[2].value("seat", -1), 0);
        owner.connection.LeaveRoom();
        std::this_thread::sleep_for(200ms);
    }
}

TEST_F(ClusterTest, AJournalThatLostItsRoomToAnotherNodeWritesNoMore) {
    auto slow = OpenJournal("slow");
    auto other = OpenJournal("other");
    // Writes are queued: each step waits for the one it follows, as the nodes' order in time.
    auto appended = [](server::RoomJournal& journal, int n) {
        auto written = std::make_shared<std::promise<bool>>();
        auto result = written->get_future();
        journal.Append("Tisch", {{"kind", "request"}, {"n", n}}, [written](bool ok) { written->set_value(ok); });
        if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return std::optional<bool>{};
        return std::optional<bool>{result.get()};
    };
    slow->Begin("Tisch");
    ASSERT_EQ(appended(*slow, 1), true);
    // The other node takes the room over and goes on from where it stands.
    other->Begin("Tisch");
    ASSERT_EQ(appended(*other, 2), true);
    EXPECT_EQ(appended(*slow, 99), false);
    EXPECT_EQ(appended(*slow, 98), false);
    ASSERT_EQ(appended(*other, 3), true);
    auto records = other->Records("Tisch");
    ASSERT_TRUE(records.ok()) << records.status.message;
    std::vector<int> numbers;
    for (const auto& r : records.value) numbers.push_back(r.value("n", 0));
    EXPECT_EQ(numbers, (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(records.value[0].value("node", ""), "other");
}

// ---- The program

std::string ReadLine(int fd) {
    std::string line;
    char c = 0;
    while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

struct ServerProcess {
    pid_t pid = -1;
    int err = -1;
    std::string firstLine;
    explicit ServerProcess(std::vector<std::string> args) {
        const std::string program = std::string(VARNOK_BINARY_DIR) + "/src/app/varnok-server";
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (auto& s : args) argv.push_back(s.data());
        argv.push_back(nullptr);
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::dup2(fds[1], 2);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        err = fds[0];
        firstLine = ReadLine(err);
    }
    int Port() const {
        auto at = firstLine.find("port ");
        return at == std::string::npos ? 0 : std::atoi(firstLine.c_str() + at + 5);
    }
    int Wait() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ~ServerProcess() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            Wait();
        }
        if (err >= 0) ::close(err);
    }
};

TEST_F(ClusterTest, TwoProgramNodesShareTheLobby) {
    const std::string data = folder_.Path().string();
    ServerProcess a({"--port", "0", "--data-dir", data, "--nats", nats_->Url(), "--node-id", "a"});
    ServerProcess b({"--port", "0", "--data-dir", data, "--nats", "127.0.0.1:" + std::to_string(nats_->Port()),
                     "--node-id", "b"});
    ASSERT_NE(a.firstLine.find("cluster node a"), std::string::npos) << a.firstLine;
    ASSERT_NE(b.firstLine.find("cluster node b"), std::string::npos) << b.firstLine;
    Client owner(a.Port());
    ASSERT_TRUE(owner.LoggedIn("Owner"));
    owner.connection.CreateRoom("Weit", "", "Varnok", "varnok", SchieberVariables());
    ASSERT_TRUE(owner.Expect(Op::RoomJoined));
    Client watcher(b.Port());
    ASSERT_TRUE(watcher.LoggedIn("Watcher"));
    const Value* found = nullptr;
    std::optional<Value> list;
    for (int i = 0; i < 50 && !found; ++i) {
        watcher.connection.Subscribe("Varnok");
        list = watcher.Expect(Op::GroupSubscribed);
        ASSERT_TRUE(list);
        found = FindRoom(*list, "Weit");
        if (!found) std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(found);
    Client twin(b.Port());
    twin.connection.Login("owner");
    auto taken = twin.Expect(Op::LoginError);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->Int("code"), online::ERROR_NAME_TAKEN);
}

TEST(ClusterProgram, BadClusterOptionsAndAnUnreachableNatsAreClearErrors) {
    test::TempFolder folder("cluster-program");
    const std::string data = folder.Path().string();
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    } cases[] = {
        {{"--node-id", "a"}, "--node-id and --advertise need --nats"},
        {{"--nats", " , "}, "--nats needs"},
        {{"--nats", "127.0.0.1:1", "--node-id", "a b"}, "--node-id needs"},
        {{"--nats", "127.0.0.1:1", "--advertise", "nohost"}, "--advertise needs"},
        {{"--nats", "127.0.0.1:" + std::to_string(test::FreeLoopbackPort())}, "cannot connect to NATS"},
    };
    for (auto& c : cases) {
        std::vector<std::string> args = {"--port", "0", "--data-dir", data};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ServerProcess p(args);
        EXPECT_NE(p.firstLine.find(c.expected), std::string::npos) << p.firstLine;
        EXPECT_NE(p.Wait(), 0) << c.expected;
    }
}

}  // namespace
}  // namespace varnok::cluster
