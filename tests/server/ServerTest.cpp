// The server in this process on a free loopback port, spoken to by the client library, raw
// sockets and the headless clients of varnok-tool.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include "online/Connection.h"
#include "server/GameServer.h"
#include "server/GameTableRoomGame.h"
#include "support/OnlineTestClient.h"

namespace varnok::server {
namespace {

using online::Event;
using online::Op;
using wire::Value;
using namespace std::chrono_literals;

std::filesystem::path TempFolder(const std::string& suffix = "") {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("varnok-server-") + info->test_suite_name() + "-" + info->name() + "-" +
                       std::to_string(::getpid()) + suffix;
    for (char& c : name)
        if (c == '/') c = '_';
    auto path = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

class ServerTest : public ::testing::Test {
protected:
    void StartServer(ServerConfig config = {}) {
        folder = TempFolder();
        config.port = 0;
        config.dataDir = folder.string();
        config.threads = 2;
        config.games = GameTableRoomGame::Factory(0.02);
        config.logLine = [](const std::string&) {};
        server = std::make_unique<GameServer>(config);
        std::string error;
        ASSERT_TRUE(server->Start(error)) << error;
    }
    void TearDown() override {
        clients.clear();
        if (server) server->Stop();
        std::filesystem::remove_all(folder);
    }

    using Client = test::OnlineTestClient;

    Client& NewClient() {
        clients.push_back(std::make_unique<Client>(server->Port()));
        return *clients.back();
    }

    static Value SchieberVariables() { return test::SchieberVariables(); }

    std::filesystem::path folder;
    std::unique_ptr<GameServer> server;
    std::vector<std::unique_ptr<Client>> clients;
};

TEST_F(ServerTest, GuestNamesAndANameLoggedInTwice) {
    StartServer();
    Client& a = NewClient();
    ASSERT_TRUE(a.LoggedIn("Anna"));
    Client& b = NewClient();
    b.connection.Login("anna");
    auto error = b.Expect(Op::LoginError);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Int("code"), online::ERROR_NAME_TAKEN);
    // An empty name gets a guest name, a different one each time.
    ASSERT_TRUE(b.LoggedIn(""));
    Client& c = NewClient();
    ASSERT_TRUE(c.LoggedIn(""));
    EXPECT_EQ(b.name.rfind("Guest#", 0), 0u);
    EXPECT_NE(b.name, c.name);
    Client& d = NewClient();
    for (const char* reserved : {"Admin", "admin", "Comp3"}) {
        d.connection.Login(reserved);
        auto refused = d.Expect(Op::LoginError);
        ASSERT_TRUE(refused) << reserved;
        EXPECT_EQ(refused->Int("code"), online::ERROR_BAD_NAME) << reserved;
    }
}

TEST_F(ServerTest, SignedInPlayersTakeTheirIdFromTheToken) {
    ServerConfig config;
    const std::string key(40, 'q');
    config.tokens = std::make_shared<HmacTokenVerifier>(key);
    StartServer(config);
    Client& a = NewClient();
    const auto exp = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count() + 600;
    a.connection.Login("Mallory", HmacTokenVerifier::Sign(key, {77, "Vreni", exp}));
    auto ok = a.Expect(Op::LoginOk);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->Int("pid"), 77);
    EXPECT_EQ(ok->String("name"), "Vreni");
    Client& b = NewClient();
    b.connection.Login("x", HmacTokenVerifier::Sign(std::string(40, 'z'), {1, "Admin", exp}));
    auto refused = b.Expect(Op::LoginError);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Int("code"), online::ERROR_BAD_TOKEN);
    b.connection.Login("x", HmacTokenVerifier::Sign(key, {77, "Vreni", exp}));
    auto twice = b.Expect(Op::LoginError);
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->Int("code"), online::ERROR_NAME_TAKEN);
}

TEST_F(ServerTest, RoomsRefuseWrongPasswordsFullAndRunningRoomsAndBadVariables) {
    StartServer();
    Client& owner = NewClient();
    ASSERT_TRUE(owner.LoggedIn("Owner"));
    Client& watcher = NewClient();
    ASSERT_TRUE(watcher.LoggedIn("Watcher"));
    watcher.connection.Subscribe("Varnok");
    ASSERT_TRUE(watcher.Expect(Op::GroupSubscribed));

    Value bad = SchieberVariables();
    bad.Set("game_type", 9);
    owner.connection.CreateRoom("Stube", "geheim", "Varnok", "varnok", bad);
    auto badError = owner.Expect(Op::RoomCreateError);
    ASSERT_TRUE(badError);
    EXPECT_NE(badError->String("text")->find("game_type"), std::string::npos);
    owner.connection.CreateRoom("", "", "Varnok", "varnok", SchieberVariables());
    auto missing = owner.Expect(Op::Warning);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->String("text"), "Missing room name");

    owner.connection.CreateRoom("Stube", "geheim", "Varnok", "varnok", SchieberVariables());
    auto joined = owner.Expect(Op::RoomJoined);
    ASSERT_TRUE(joined);
    EXPECT_TRUE(joined->ObjectAt("room")->Bool("password").value_or(false));
    // Subscribers see the new room with its variables, user count and password flag.
    auto added = watcher.Expect(Op::RoomAdded);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->ObjectAt("room")->ObjectAt("vars")->Int("end_points"), 1000);

    Client& other = NewClient();
    ASSERT_TRUE(other.LoggedIn("Other"));
    other.connection.CreateRoom("Stube", "", "Varnok", "varnok", SchieberVariables());
    auto taken = other.Expect(Op::RoomCreateError);
    ASSERT_TRUE(taken);
    EXPECT_NE(taken->String("text")->find("already exists"), std::string::npos);
    other.connection.JoinRoom("Stube", "falsch");
    auto wrong = other.Expect(Op::RoomJoinError);
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->String("text"), "Wrong password");
    other.connection.JoinRoom("stube", "geheim");
    auto exact = other.Expect(Op::RoomJoinError);
    ASSERT_TRUE(exact);

    std::vector<Client*> members;
    for (int k = 0; k < 3; ++k) {
        Client& c = NewClient();
        ASSERT_TRUE(c.LoggedIn("Member" + std::to_string(k)));
        c.connection.JoinRoom("Stube", "geheim");
        auto ok = c.Expect(Op::RoomJoined);
        ASSERT_TRUE(ok);
        members.push_back(&c);
    }
    other.connection.JoinRoom("Stube", "geheim");
    auto full = other.Expect(Op::RoomJoinError);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->String("text"), "The room is full");

    // Only the owner starts; then the room is hidden and closed to joiners.
    members[0]->connection.SendExtension("GAME_START", "27,", 1);
    auto refused = members[0]->Expect(Op::ExtensionResponse);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->String("cmd"), "request_refused");
    owner.connection.SendExtension("GAME_START", "27,", 1);
    ASSERT_TRUE(owner.Expect(Op::ExtensionResponse));
    members[2]->connection.LeaveRoom();
    ASSERT_TRUE(members[2]->Expect(Op::UserLeft));
    other.connection.JoinRoom("Stube", "geheim");
    auto running = other.Expect(Op::RoomJoinError);
    ASSERT_TRUE(running);
    EXPECT_EQ(running->String("text"), "The game is already running");
    bool hidden = false;
    for (int k = 0; k < 5 && !hidden; ++k)
        if (auto updated = watcher.Expect(Op::RoomUpdated, 1s)) hidden = updated->ObjectAt("room")->Bool("hidden").value_or(false);
    EXPECT_TRUE(hidden);
}

// A room's target is checked as the kind its variant and "end_type" make of "end_points". A
// Coiffeur table passes on its creator's Schieber target, which may be a number of rounds.
TEST_F(ServerTest, ARoomsTargetIsCheckedAsItsKind) {
    StartServer();
    struct Case {
        const char* group;
        int gameType, endType, endPoints;
        const char* refusal;  // empty: the room is made
    };
    const Case cases[] = {
        {"Varnok", 0, 0, 100, ""},
        {"Varnok", 0, 0, 99, "end_points must be 100 to 100000 points"},
        {"Varnok", 3, 1, 4, ""},
        {"Varnok", 3, 1, 1001, "end_points must be 4 to 1000 rounds"},
        {"Coiffeur", 5, 1, 4, ""},
        {"Coiffeur", 5, 1, 3, "end_points must be 4 to 1000 rounds"},
        {"Coiffeur", 5, 0, 1000, ""},
        {"Coiffeur", 5, 0, 99, "end_points must be 100 to 100000 points"},
        {"Differenzler", 6, 1, 2, ""},
        {"Differenzler", 6, 0, 1, "end_points must be 2 to 1000 games"},
    };
    int room = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.group) + " " + std::to_string(c.endType) + " " + std::to_string(c.endPoints));
        Client& owner = NewClient();
        ASSERT_TRUE(owner.LoggedIn("Owner" + std::to_string(room)));
        Value vars = SchieberVariables();
        vars.Set("game_type", c.gameType);
        vars.Set("end_type", c.endType);
        vars.Set("end_points", c.endPoints);
        if (c.gameType == 6) vars.Set("color_factors", "");
        owner.connection.CreateRoom("Stube" + std::to_string(room++), "", c.group,
                                    c.gameType == 6 ? "varnokDifferenzler" : "varnok", vars);
        if (*c.refusal) {
            auto refused = owner.Expect(Op::RoomCreateError);
            ASSERT_TRUE(refused);
            EXPECT_EQ(refused->String("text"), c.refusal);
        } else {
            auto joined = owner.Expect(Op::RoomJoined);
            ASSERT_TRUE(joined);
            EXPECT_EQ(joined->ObjectAt("room")->ObjectAt("vars")->Int("end_points"), c.endPoints);
        }
    }
}

TEST_F(ServerTest, ChatCarriesTheSenderTheServerKnowsAndRequestsForAnotherSeatAreRefused) {
    StartServer();
    Client& a = NewClient();
    ASSERT_TRUE(a.LoggedIn("Anna"));
    a.connection.CreateRoom("Chat", "", "Varnok", "varnok", SchieberVariables());
    ASSERT_TRUE(a.Expect(Op::RoomJoined));
    Client& b = NewClient();
    ASSERT_TRUE(b.LoggedIn("Beat"));
    b.connection.JoinRoom("Chat", "");
    ASSERT_TRUE(b.Expect(Op::RoomJoined));
    b.connection.SendPublicMessage("26,Admin\nich bin der Chef", 1);
    auto chat = a.Expect(Op::PublicMessageEvent);
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->String("text"), "26,Beat\nich bin der Chef");
    EXPECT_EQ(chat->ObjectAt("sender")->String("name"), "Beat");
    // Too long a text is refused, not cut.
    b.connection.SendPublicMessage("26,Beat\n" + std::string(600, 'x'), 1);
    ASSERT_TRUE(b.Expect(Op::Warning));

    a.connection.SendExtension("GAME_START", "27,", 1);
    // Beat (seat 1) plays for seat 0, names a card number as a command it is not, and pretends.
    for (const auto& [cmd, message] : std::vector<std::pair<std::string, std::string>>{
             {"CLIENT_CARD", "52,0,0"}, {"CLIENT_CARD", "53,0"}, {"CLIENT_ANSAGE", "57,1,50"}, {"FOO", "52,0,1"},
             {"GAME_STOP", "60,"}}) {
        b.connection.SendExtension(cmd, message, 1);
        std::optional<Value> refused;
        for (int k = 0; k < 200 && !refused; ++k) {
            auto r = b.Expect(Op::ExtensionResponse);
            ASSERT_TRUE(r) << cmd << " " << message;
            if (r->String("cmd") == "request_refused") refused = r;
        }
        ASSERT_TRUE(refused) << cmd << " " << message;
        EXPECT_EQ(refused->ObjectAt("params")->String("message"), message);
    }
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

int RawConnect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return fd;
}

// True when the server closes the connection within the receive timeout.
bool ClosedByServer(int fd) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n == 0) return true;
        if (n < 0) return errno == ECONNRESET;
    }
}

TEST_F(ServerTest, RawBadInputClosesTheConnectionAndTheServerGoesOn) {
    ServerConfig config;
    config.loginTimeoutSeconds = 0.5;
    StartServer(config);
    std::string oversized = "\x01\x7f\xff\xff\xff";
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"garbage", "GET / HTTP/1.1\r\n\r\n"},
        {"oversized", oversized},
        {"half a frame, then silence", std::string("\x01\x00\x00\x00\x10\x04", 6)},
        {"nothing at all", ""},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        const int fd = RawConnect(server->Port());
        ASSERT_GE(fd, 0);
        if (!bytes.empty()) ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
        EXPECT_TRUE(ClosedByServer(fd));
        ::close(fd);
    }
    Client& after = NewClient();
    EXPECT_TRUE(after.LoggedIn("StillHere"));
}

TEST_F(ServerTest, FloodsOfLoginsAreRefused) {
    ServerConfig config;
    config.loginsPerAddressPerMinute = 3;
    StartServer(config);
    for (int k = 0; k < 3; ++k) {
        Client& c = NewClient();
        ASSERT_TRUE(c.LoggedIn("L" + std::to_string(k)));
    }
    Client& late = NewClient();
    late.connection.Login("L9");
    auto refused = late.Expect(Op::LoginError);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Int("code"), online::ERROR_TOO_MANY_LOGINS);
}

TEST_F(ServerTest, RequestsOverTheRateWaitAndAreAllCarriedOutInOrder) {
    StartServer();  // the default rate, as for people
    Client& fast = NewClient();
    ASSERT_TRUE(fast.LoggedIn("Fast"));
    // Well past the burst, sent at once as headless seats do.
    const int requests = ServerConfig{}.requestsPerSecond * 2 + 40;
    for (int k = 0; k < requests; ++k) {
        if (k % 2 == 0) fast.connection.Subscribe("Varnok");
        else fast.connection.Unsubscribe("Varnok");
    }
    std::vector<int> answers;
    bool warned = false;
    const auto until = std::chrono::steady_clock::now() + 15s;
    while (static_cast<int>(answers.size()) < requests && !warned && std::chrono::steady_clock::now() < until) {
        fast.connection.Poll([&](const Event& e) {
            if (e.kind != Event::Kind::Message) return;
            const int op = e.message.Int("op").value_or(0);
            if (op == static_cast<int>(Op::GroupSubscribed) || op == static_cast<int>(Op::GroupUnsubscribed)) answers.push_back(op);
            if (op == static_cast<int>(Op::Warning)) warned = true;
        });
        fast.connection.Wait(10ms);
    }
    EXPECT_FALSE(warned);
    ASSERT_EQ(static_cast<int>(answers.size()), requests);
    for (int k = 0; k < requests; ++k)
        ASSERT_EQ(answers[static_cast<std::size_t>(k)],
                  static_cast<int>(k % 2 == 0 ? Op::GroupSubscribed : Op::GroupUnsubscribed)) << "answer " << k;
    EXPECT_EQ(fast.connection.State(), online::ConnectionState::Connected);
}

TEST_F(ServerTest, ADroppedConnectionResumesWithNothingLostOrRepeated) {
    StartServer();
    Client& a = NewClient();
    ASSERT_TRUE(a.LoggedIn("Anna"));
    a.connection.CreateRoom("Resume", "", "Varnok", "varnok", SchieberVariables());
    ASSERT_TRUE(a.Expect(Op::RoomJoined));
    Client& b = NewClient();
    ASSERT_TRUE(b.LoggedIn("Beat"));
    b.connection.JoinRoom("Resume", "");
    ASSERT_TRUE(b.Expect(Op::RoomJoined));
    b.connection.DropForTest(0.3);
    // What Anna says and what Beat sends while he is away both arrive, once.
    for (int k = 0; k < 5; ++k) a.connection.SendPublicMessage("26,Anna\n" + std::to_string(k), 1);
    b.connection.SendPublicMessage("26,Beat\nzurueck", 1);
    for (int k = 0; k < 5; ++k) {
        auto chat = b.Expect(Op::PublicMessageEvent);
        ASSERT_TRUE(chat) << k;
        EXPECT_EQ(chat->String("text"), "26,Anna\n" + std::to_string(k));
    }
    auto back = a.Expect(Op::PublicMessageEvent);
    for (int k = 0; k < 5 && back && back->String("text") != "26,Beat\nzurueck"; ++k) back = a.Expect(Op::PublicMessageEvent);
    ASSERT_TRUE(back);
    EXPECT_FALSE(a.Expect(Op::PublicMessageEvent, 300ms));
    EXPECT_EQ(b.connection.Counts().lost, 0u);
    EXPECT_EQ(b.connection.Counts().duplicated, 0u);
    EXPECT_NE(std::find(b.events.begin(), b.events.end(), Event::Kind::Resumed), b.events.end());
}

TEST_F(ServerTest, TlsWithATrustedCertificateAndNotWithoutOne) {
    const auto certs = TempFolder("-certs");
    const std::string cert = (certs / "cert.pem").string(), key = (certs / "key.pem").string();
    ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost -addext "
                           "subjectAltName=DNS:localhost -keyout " + key + " -out " + cert + " 2>/dev/null")
                              .c_str()),
              0);
    ServerConfig config;
    config.certFile = cert;
    config.keyFile = key;
    config.bindAddress = "127.0.0.1";
    StartServer(config);
    ASSERT_TRUE(server->UsesTls());
    const auto connect = [&](const std::string& trust) {
        online::ConnectionSettings s;
        s.host = "localhost";
        s.port = server->Port();
        s.tls = true;
        s.trustFile = trust;
        s.reconnectSeconds = 0;
        return std::make_unique<online::Connection>(s);
    };
    auto trusted = connect(cert);
    trusted->Connect();
    trusted->Login("Sicher");
    std::optional<Value> ok;
    std::vector<Event::Kind> kinds;
    for (int k = 0; k < 300 && !ok; ++k) {
        trusted->Poll([&](const Event& e) {
            kinds.push_back(e.kind);
            if (e.kind == Event::Kind::Message && e.message.Int("op") == static_cast<int>(Op::LoginOk)) ok = e.message;
        });
        trusted->Wait(10ms);
    }
    EXPECT_TRUE(ok);
    // The system's store does not know this certificate: the connection is refused.
    auto untrusted = connect("");
    untrusted->Connect();
    bool failed = false;
    for (int k = 0; k < 300 && !failed; ++k) {
        untrusted->Poll([&](const Event& e) { failed = failed || e.kind == Event::Kind::ConnectionFailed; });
        untrusted->Wait(10ms);
    }
    EXPECT_TRUE(failed);
    std::filesystem::remove_all(certs);
}

TEST_F(ServerTest, WithoutACertificateOnlyTheLoopback) {
    ServerConfig config;
    config.bindAddress = "0.0.0.0";
    config.dataDir = "/tmp";
    GameServer plain(config);
    std::string error;
    EXPECT_FALSE(plain.Start(error));
    EXPECT_NE(error.find("loopback"), std::string::npos) << error;
}

TEST_F(ServerTest, AfterTheGracePeriodTheSessionIsGoneAndTheSeatTheComputers) {
    ServerConfig config;
    config.graceSeconds = 0.3;
    StartServer(config);
    Client& a = NewClient();
    ASSERT_TRUE(a.LoggedIn("Anna"));
    a.connection.CreateRoom("Grace", "", "Varnok", "varnok", SchieberVariables());
    ASSERT_TRUE(a.Expect(Op::RoomJoined));
    Client& b = NewClient();
    ASSERT_TRUE(b.LoggedIn("Beat"));
    b.connection.JoinRoom("Grace", "");
    ASSERT_TRUE(b.Expect(Op::RoomJoined));
    b.connection.DropForTest(1.0);
    auto left = a.Expect(Op::UserLeft);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->ObjectAt("user")->String("name"), "Beat");
    // Beat's library finds the session gone; his name is free again.
    bool lost = false;
    for (int k = 0; k < 300 && !lost; ++k) {
        b.Expect(Op::LoginOk, 10ms);
        lost = std::find(b.events.begin(), b.events.end(), Event::Kind::ConnectionLost) != b.events.end();
    }
    EXPECT_TRUE(lost);
    Client& again = NewClient();
    EXPECT_TRUE(again.LoggedIn("Beat"));
}

TEST(ServerProgram, SigtermEndsItCleanlyAndTheHelpListsEveryOption) {
    const std::string program = std::string(VARNOK_BINARY_DIR) + "/src/app/varnok-server";
    const std::string help = RunCommand(program + " --help");
    for (const char* option : {"--port", "--bind", "--data-dir", "--threads", "--max-connections", "--grace-seconds",
                               "--cert", "--key", "--token-key-file", "--log"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    EXPECT_NE(RunCommand(program + " --port 70000 2>&1").find("--port needs"), std::string::npos);
    int err[2];
    ASSERT_EQ(::pipe(err), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(err[1], 2);
        ::execl(program.c_str(), program.c_str(), "--port", "0", "--data-dir", "/tmp", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(err[1]);
    std::string line;
    char c = 0;
    while (::read(err[0], &c, 1) == 1 && c != '\n') line += c;
    EXPECT_NE(line.find("loopback only"), std::string::npos) << line;
    const int port = std::atoi(line.c_str() + line.find("port ") + 5);
    const int fd = RawConnect(port);
    EXPECT_GE(fd, 0);
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    if (fd >= 0) {
        EXPECT_TRUE(ClosedByServer(fd));
        ::close(fd);
    }
    ::close(err[0]);
}

// ---- Whole games by four headless clients of varnok-tool.


struct GameCase {
    const char* name;
    const char* group;
    std::array<const char*, 4> extra;  // per seat, the creator first
    bool expectDrops;
};

void PrintTo(const GameCase& c, std::ostream* out) { *out << c.name; }

class WholeGameTest : public ServerTest, public ::testing::WithParamInterface<GameCase> {};

TEST_P(WholeGameTest, FourClientsPlayToTheEnd) {
    ServerConfig config;
    // Longer than a drop's pause (2 s), so every drop resumes.
    config.graceSeconds = 5;
    // Longer than a drop's pause too: a resumed seat's own answer is the one that counts.
    config.timeLimitSeconds = 3;
    config.timeMarginSeconds = 0.5;
    StartServer(config);
    const GameCase& c = GetParam();
    const std::string tool = std::string(VARNOK_BINARY_DIR) + "/src/app/varnok-tool";
    std::array<std::string, 4> outputs;
    std::vector<std::thread> seats;
    for (int k = 0; k < 4; ++k)
        seats.emplace_back([&, k] {
            outputs[k] = RunCommand(tool + " online-join --port " + std::to_string(server->Port()) + " --group " + c.group +
                             " --room Tisch --name P" + std::to_string(k) + (k == 0 ? " --create " : " ") + c.extra[k] +
                             " --timeout 120 2>/dev/null");
        });
    for (auto& t : seats) t.join();
    std::string first;
    int finished = 0;
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(outputs[k]);
        if (outputs[k].find("\"error\"") != std::string::npos || outputs[k].empty()) continue;  // killed
        ++finished;
        // Every seat reports the same game but for its seat and name.
        std::string line = outputs[k].substr(outputs[k].find("\"scene\""));
        line = line.substr(0, line.find(",\"reconnections\""));
        if (first.empty()) first = line;
        EXPECT_EQ(line, first);
        EXPECT_NE(outputs[k].find("\"lost\":0,\"duplicated\":0"), std::string::npos);
    }
    EXPECT_GE(finished, 3);
    std::ifstream results(folder / "results.jsonl");
    std::string line;
    ASSERT_TRUE(std::getline(results, line));
    EXPECT_NE(line.find(std::string("\"group\":\"") + c.group + "\""), std::string::npos);
    if (c.expectDrops) {
        int resumed = 0;
        for (const auto& o : outputs) resumed += o.find("\"resumes\":1,\"restores\":1") != std::string::npos;
        EXPECT_GE(resumed, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Variants, WholeGameTest,
    ::testing::Values(GameCase{"Schieber", "Varnok", {"", "", "", ""}, false},
                      GameCase{"Coiffeur", "Coiffeur", {"", "", "", ""}, false},
                      GameCase{"Differenzler", "Differenzler", {"", "", "", ""}, false},
                      GameCase{"SchieberDrops", "Varnok", {"--drop-on trumpf", "--drop-on card", "", "--drop-on round"}, true},
                      GameCase{"DifferenzlerDropOnAnsage", "Differenzler", {"", "--drop-on ansage", "", ""}, true},
                      GameCase{"CoiffeurDropOnTrumpf", "Coiffeur", {"", "--drop-on trumpf", "", ""}, true},
                      GameCase{"SchieberKilledOnCard", "Varnok", {"", "--die-on card", "", ""}, false},
                      GameCase{"CoiffeurKilledOnTrumpf", "Coiffeur", {"", "", "--die-on trumpf", ""}, false},
                      GameCase{"DifferenzlerKilledOnAnsage", "Differenzler", {"", "", "", "--die-on ansage"}, false}),
    [](const ::testing::TestParamInfo<GameCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varnok::server
