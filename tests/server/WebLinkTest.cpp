// The game server and the web service together: each test starts its own varnok-web (SQLite) in
// its own folder, and either the sink in this process or varnok-server with four headless seats.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "web/WebProcess.h"
#include "server/WebResultSink.h"
#include "web/HttpClient.h"

namespace varnok::server {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;
using test::Child;
using test::Slurp;
using test::WebProcess;

const std::string SERVICE_KEY = "service-key-for-the-tests-0123456789abcdef";
const std::string TOKEN_KEY = "token-key-for-the-tests-0123456789abcdefgh";

std::filesystem::path TempFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("varnok-weblink-") + info->test_suite_name() + "-" + info->name() + "-" +
                       std::to_string(::getpid());
    for (char& c : name)
        if (c == '/') c = '_';
    auto path = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path / "data");
    return path;
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::vector<Json> JsonLines(const std::filesystem::path& path) {
    std::vector<Json> lines;
    std::ifstream in(path);
    std::string text;
    while (std::getline(in, text))
        if (!text.empty()) lines.push_back(Json::parse(text));
    return lines;
}

std::string RunCommand(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

class WebLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = TempFolder();
        WriteFile(folder / "service.key", SERVICE_KEY + "\n");
        WriteFile(folder / "token.key", TOKEN_KEY + "\n");
    }
    void TearDown() override {
        web.reset();
        std::filesystem::remove_all(folder);
    }
    // The same data folder each time, so a restarted service keeps its rows.
    void StartWeb(int port = 0) {
        web.reset();
        web = std::make_unique<WebProcess>(
            folder, "web", std::vector<std::string>{"--port", std::to_string(port), "--service-key-file",
                                                    (folder / "service.key").string(), "--token-key-file",
                                                    (folder / "token.key").string()});
        ASSERT_GT(web->port, 0) << web->Err();
        webPort = web->port;
    }
    void StopWeb() {
        web->Signal(SIGTERM);
        ASSERT_TRUE(web->Wait(10s));
        web.reset();
    }
    web::Response Ask(const std::string& method, const std::string& target, const std::string& body = "",
                      const std::string& authorization = "") {
        web::HttpClient client("127.0.0.1", std::to_string(webPort));
        return client.Send(method, target, body, "application/x-www-form-urlencoded", authorization);
    }

    struct Player {
        std::int64_t pid = 0;
        std::string session;
        std::filesystem::path tokenFile;  // the game token for varnok-server
    };
    Player Register(const std::string& name) {
        Player p;
        const auto r = Ask("POST", "/api/register", "name=" + name + "&email=" + name + "%40example.org&password=pass-" + name);
        EXPECT_EQ(r.status, 201) << r.body;
        const Json j = Json::parse(r.body);
        p.pid = j["pid"];
        p.session = j["token"];
        const auto t = Ask("POST", "/api/game-token", "", "Bearer " + p.session);
        EXPECT_EQ(t.status, 200) << t.body;
        p.tokenFile = folder / (name + ".token");
        WriteFile(p.tokenFile, Json::parse(t.body)["token"].get<std::string>() + "\n");
        return p;
    }
    // The player's online whole-time row of a variant; null without one.
    Json Online(const Player& p, int variant = 0) {
        const auto r = Ask("POST", "/android/getuserinfo.php",
                           "pid=" + std::to_string(p.pid) + "&year=0&month=0&gameType=" + std::to_string(variant) +
                               "&mpType=3",
                           "Bearer " + p.session);
        EXPECT_EQ(r.status, 200) << r.body;
        return r.body.size() > 10 ? Json::parse(r.body)[0] : Json();
    }
    // Waits until the row shows `games` (the server posts in the background).
    Json OnlineAfter(const Player& p, int games, std::chrono::seconds timeout = 30s) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        Json row;
        while (std::chrono::steady_clock::now() < until) {
            row = Online(p);
            if (!row.is_null() && row["games"] == games) break;
            std::this_thread::sleep_for(100ms);
        }
        return row;
    }

    std::filesystem::path folder;
    std::unique_ptr<WebProcess> web;
    int webPort = 0;
};

// ---- The translation of a results.jsonl line into the service's result.

Json TeamLine() {
    return Json::parse(R"({"variant":"Schieber","gameType":0,"rounds":9,"winnerTeam":2,"teamPoints":[812,1034],
        "seats":[{"seat":0,"name":"Anna","computer":false},{"seat":1,"name":"Comp2","computer":true},
                 {"seat":2,"name":"Beat","computer":false},{"seat":3,"name":"Guest3","computer":false}],
        "room":"Tisch","group":"Varnok","people":[{"seat":0,"name":"Anna","pid":12},{"seat":1,"name":null,"pid":0},
                 {"seat":2,"name":"Beat","pid":15},{"seat":3,"name":"Guest3","pid":0}],
        "roomId":7,"game":2,"left":[{"seat":1,"pid":31,"name":"Cla"}],"gameId":"node1-1-r7-2"})");
}

TEST(ServiceResult, ATeamGameNamesEverySeatWithItsTeamsPointsAndWhoLeft) {
    const auto body = ServiceResult(TeamLine());
    ASSERT_TRUE(body);
    EXPECT_EQ((*body)["gameId"], "node1-1-r7-2");
    EXPECT_EQ((*body)["variant"], 0);
    EXPECT_EQ((*body)["rounds"], 9);
    struct Seat {
        std::int64_t pid;
        const char* name;
        int points;
        bool winner;
    };
    // Seat 1 ended with the computer: the person who left it is counted, as one who left.
    const std::array<Seat, 4> expected{{{12, "Anna", 812, false}, {31, "Cla", 1034, true}, {15, "Beat", 812, false},
                                        {0, "Guest3", 1034, true}}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const Json& s = (*body)["seats"][k];
        EXPECT_EQ(s["seat"], k);
        EXPECT_EQ(s["pid"], expected[k].pid);
        EXPECT_EQ(s["name"], expected[k].name);
        EXPECT_EQ(s["points"], expected[k].points);
        EXPECT_EQ(s["winner"], expected[k].winner);
    }
    EXPECT_EQ((*body)["left"], Json::array({1}));
}

TEST(ServiceResult, DifferenzlerWinnersHaveTheLowestDifference) {
    Json line = TeamLine();
    line["variant"] = "Differenzler";
    line["gameType"] = 6;
    line.erase("teamPoints");
    line.erase("winnerTeam");
    line["winnerSeat"] = 2;
    line["seatDifferences"] = {40, 17, 17, 90};
    line["left"] = Json::array();
    const auto body = ServiceResult(line);
    ASSERT_TRUE(body);
    EXPECT_EQ((*body)["variant"], 6);
    const std::array<bool, 4> winners{false, true, true, false};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ((*body)["seats"][k]["points"], line["seatDifferences"][k]);
        EXPECT_EQ((*body)["seats"][k]["winner"], winners[k]) << k;
    }
    // Seat 1 ended with the computer and nobody left it: a computer seat.
    EXPECT_EQ((*body)["seats"][1]["pid"], 0);
    EXPECT_TRUE((*body)["left"].empty());
}

TEST(ServiceResult, LinesTheServiceCannotTakeGiveNothing) {
    const std::vector<std::pair<const char*, std::function<void(Json&)>>> cases = {
        {"no game id (written without the service)", [](Json& l) { l.erase("gameId"); }},
        {"unknown variant", [](Json& l) { l["variant"] = "Jass"; }},
        {"three seats", [](Json& l) { l["seats"].erase(3); }},
        {"points not numbers", [](Json& l) { l["teamPoints"] = {"a", "b"}; }},
    };
    for (const auto& [name, change] : cases) {
        Json line = TeamLine();
        change(line);
        EXPECT_FALSE(ServiceResult(line)) << name;
    }
    // A player sits once: a second seat of the same pid goes as a computer seat.
    Json twice = TeamLine();
    twice["people"][2]["pid"] = 12;
    const auto body = ServiceResult(twice);
    ASSERT_TRUE(body);
    EXPECT_EQ((*body)["seats"][0]["pid"], 12);
    EXPECT_EQ((*body)["seats"][2]["pid"], 0);
}

TEST(WebUrl, OnlyPlainHttpWithHostAndPort) {
    const auto url = ParseWebUrl("http://127.0.0.1:8080/jass/");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->host, "127.0.0.1");
    EXPECT_EQ(url->port, "8080");
    EXPECT_EQ(url->base, "/jass");
    for (const char* bad : {"https://127.0.0.1:8080", "127.0.0.1:8080", "http://127.0.0.1", "http://:80", "http://h:8x"})
        EXPECT_FALSE(ParseWebUrl(bad)) << bad;
    // Only a service on this machine: the key would otherwise cross a network in the clear.
    for (const char* host : {"127.0.0.1", "127.8.9.1", "::1", "localhost"}) EXPECT_TRUE(IsLoopbackHost(host)) << host;
    for (const char* host : {"10.0.0.5", "192.168.1.2", "example.org", "0.0.0.0", ""})
        EXPECT_FALSE(IsLoopbackHost(host)) << host;
}

TEST_F(WebLinkTest, TheServerRefusesAWebLinkWithoutAUsableKeyOrUrl) {
    const std::string program = std::string(VARNOK_BINARY_DIR) + "/src/app/varnok-server --port 0 --data-dir " +
                                (folder / "data").string();
    WriteFile(folder / "short.key", "too-short\n");
    struct Case {
        std::string arguments;
        const char* said;
    };
    for (const Case& c : std::vector<Case>{
             {"--web http://127.0.0.1:1", "--web needs the service key"},
             {"--web http://127.0.0.1:1 --service-key-file " + (folder / "short.key").string(), "at least 32 bytes"},
             {"--web http://127.0.0.1:1 --service-key-file " + (folder / "none.key").string(), "cannot read"},
             {"--web https://127.0.0.1:1 --service-key-file " + (folder / "service.key").string(), "--web needs http://"},
             {"--web http://10.0.0.5:8080 --service-key-file " + (folder / "service.key").string(), "on this machine"},
             {"--service-key-file " + (folder / "service.key").string(), "needs --web"}}) {
        const std::string out = RunCommand("env -u VARNOK_SERVICE_KEY " + program + " " + c.arguments + " 2>&1; echo rc=$?");
        EXPECT_NE(out.find(c.said), std::string::npos) << c.arguments << "\n" << out;
        EXPECT_NE(out.find("rc=2"), std::string::npos) << out;
        EXPECT_EQ(out.find("listening"), std::string::npos) << out;
    }
}

// ---- The sink and the link in this process against a real service.

struct Logged {
    std::mutex mutex;
    std::vector<std::string> lines;
    std::function<void(const std::string&)> Sink() {
        return [this](const std::string& line) {
            std::lock_guard lock(mutex);
            lines.push_back(line);
        };
    }
    std::vector<std::string> Copy() {
        std::lock_guard lock(mutex);
        return lines;
    }
};

Json GameLine(std::int64_t pidA, std::int64_t pidB, int game) {
    Json line = TeamLine();
    line["people"][0]["pid"] = pidA;
    line["people"][2]["pid"] = pidB;
    line["left"] = Json::array();
    line.erase("gameId");
    line["game"] = game;
    return line;
}

TEST_F(WebLinkTest, AWrongKeyIsSaidOnceWithoutItAndTheResultsWaitForTheRightOne) {
    StartWeb();
    const Player a = Register("Anna"), b = Register("Beat");
    const auto file = std::make_shared<JsonLinesResultSink>((folder / "results.jsonl").string());
    const std::string posted = (folder / "results.posted").string();
    WebLinkOptions options;
    options.url = *ParseWebUrl("http://127.0.0.1:" + std::to_string(webPort));
    options.retryMinSeconds = 0.05;
    options.retryMaxSeconds = 0.1;
    const std::string wrongKey = "not-the-service-key-but-long-enough-0123456789";
    {
        Logged log;
        options.serviceKey = wrongKey;
        options.logLine = log.Sink();
        auto link = std::make_shared<WebLink>(options);
        WebResultSink sink(file, link, posted);
        EXPECT_TRUE(sink.Record(GameLine(a.pid, b.pid, 1)));
        EXPECT_TRUE(sink.Record(GameLine(a.pid, b.pid, 2)));
        link->ReportRoom(a.pid, "Tisch");
        std::promise<int> trust;
        link->LookUpTrust(a.pid, 0, [&](int t) { trust.set_value(t); });
        EXPECT_EQ(trust.get_future().get(), 100);
        std::this_thread::sleep_for(500ms);  // several refused tries
        EXPECT_FALSE(sink.WaitUntilPosted(0.01));
        int said = 0;
        for (const auto& line : log.Copy()) {
            EXPECT_EQ(line.find(wrongKey), std::string::npos) << line;
            said += line.find("refused the service key") != std::string::npos;
        }
        EXPECT_EQ(said, 1);
    }
    // Both games are in the file; the service has none.
    const auto lines = JsonLines(folder / "results.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0]["gameId"], lines[1]["gameId"]);
    EXPECT_TRUE(Online(a).is_null());
    // Started again with the right key, the server posts what the file holds, each game once; a
    // third start posts nothing more.
    for (int start = 0; start < 2; ++start) {
        Logged log;
        options.serviceKey = SERVICE_KEY;
        options.logLine = log.Sink();
        auto link = std::make_shared<WebLink>(options);
        WebResultSink sink(file, link, posted);
        ASSERT_TRUE(sink.WaitUntilPosted(20));
        for (const Player& p : {a, b}) {
            const Json row = Online(p);
            ASSERT_FALSE(row.is_null());
            EXPECT_EQ(row["games"], 2);
        }
        EXPECT_EQ(JsonLines(folder / "results.jsonl").size(), 2u);
    }
}

TEST_F(WebLinkTest, TrustComesFromTheServiceAndIsOneHundredWhenItCannotSay) {
    StartWeb();
    const Player a = Register("Anna");
    // One game left early of two in Coiffeur.
    for (int g = 0; g < 2; ++g) {
        Json body = *ServiceResult([&] {
            Json line = GameLine(a.pid, 0, g);
            line["gameId"] = "seed-" + std::to_string(g);
            line["variant"] = "Coiffeur";
            return line;
        }());
        if (g == 0) body["left"] = {0};
        ASSERT_EQ(Ask("POST", "/api/server/results", body.dump(), "Bearer " + SERVICE_KEY).status, 200);
    }
    WebLinkOptions options;
    options.url = *ParseWebUrl("http://127.0.0.1:" + std::to_string(webPort));
    options.serviceKey = SERVICE_KEY;
    options.logLine = [](const std::string&) {};
    auto ask = [](WebLink& link, std::int64_t pid, int variant) {
        std::promise<int> trust;
        link.LookUpTrust(pid, variant, [&](int t) { trust.set_value(t); });
        return trust.get_future().get();
    };
    {
        WebLink link(options);
        EXPECT_EQ(ask(link, a.pid, 5), 50);
        EXPECT_EQ(ask(link, a.pid, 0), 100);  // no Schieber games
    }
    StopWeb();
    options.timeoutSeconds = 1;
    WebLink link(options);
    EXPECT_EQ(ask(link, a.pid, 5), 100);
}

// ---- varnok-server with --web and four headless seats.

class ServerProcess : public Child {
public:
    ServerProcess(const std::filesystem::path& folder, const std::string& name, std::vector<std::string> arguments)
        : Child(std::string(VARNOK_BINARY_DIR) + "/src/app/varnok-server", arguments, folder / (name + ".out"),
                folder / (name + ".err")) {
        const auto until = std::chrono::steady_clock::now() + 20s;
        const std::regex line(R"(listening on port (\d+))");
        while (std::chrono::steady_clock::now() < until) {
            std::smatch match;
            const std::string text = Err();
            if (std::regex_search(text, match, line)) {
                port = std::stoi(match[1]);
                return;
            }
            if (Wait(20ms)) return;
        }
    }
    int port = 0;
};

class WebGameTest : public WebLinkTest {
protected:
    std::unique_ptr<ServerProcess> StartServer(const std::string& name) {
        auto server = std::make_unique<ServerProcess>(
            folder, name,
            std::vector<std::string>{"--port", "0", "--data-dir", (folder / "data").string(), "--threads", "2",
                                     "--token-key-file", (folder / "token.key").string(), "--web",
                                     "http://127.0.0.1:" + std::to_string(webPort), "--service-key-file",
                                     (folder / "service.key").string(), "--web-retry-max", "0.2", "--step-seconds",
                                     "0.02", "--time-limit", "3", "--time-margin", "0.5"});
        EXPECT_GT(server->port, 0) << server->Err();
        return server;
    }
    // Seats 0 (the creator) and 2 signed in, 1 and 3 guests; each seat's output.
    std::array<Json, 4> PlaySchieber(int port, const Player& a, const Player& c) {
        const std::string tool = std::string(VARNOK_BINARY_DIR) + "/src/app/varnok-tool";
        std::array<std::string, 4> outputs;
        std::vector<std::thread> seats;
        for (int k = 0; k < 4; ++k)
            seats.emplace_back([&, k] {
                std::string extra = k == 0 ? " --create --token-file " + a.tokenFile.string()
                                  : k == 2 ? " --token-file " + c.tokenFile.string()
                                           : "";
                outputs[k] = RunCommand(tool + " online-join --port " + std::to_string(port) +
                                        " --group Varnok --room Tisch --name P" + std::to_string(k) + extra +
                                        " --timeout 120 2>/dev/null");
            });
        for (auto& t : seats) t.join();
        std::array<Json, 4> results;
        for (int k = 0; k < 4; ++k) {
            results[k] = Json::parse(outputs[k], nullptr, false);
            EXPECT_TRUE(results[k].is_object() && !results[k].contains("error")) << outputs[k];
        }
        return results;
    }
};

TEST_F(WebGameTest, ASchieberGameCountsOnceForTheSignedInPlayersAndTheirTrustIsSent) {
    StartWeb();
    const Player a = Register("Anna"), c = Register("Cla");
    // Anna left one Schieber game of two before: trust 50.
    for (int g = 0; g < 2; ++g) {
        Json body = *ServiceResult([&] {
            Json line = GameLine(a.pid, 0, g);
            line["gameId"] = "before-" + std::to_string(g);
            return line;
        }());
        if (g == 0) body["left"] = {0};
        ASSERT_EQ(Ask("POST", "/api/server/results", body.dump(), "Bearer " + SERVICE_KEY).status, 200);
    }
    const auto invite = [&](const Player& p) {
        return Ask("POST", "/android/gcmServerPlus.php", "action=invite&message=&regid=", "Bearer " + p.session).status;
    };
    EXPECT_EQ(invite(a), 409);  // no room of hers yet
    auto server = StartServer("server");
    ASSERT_GT(server->port, 0);
    const auto seats = PlaySchieber(server->port, a, c);
    // The server told the service of Anna's room, so she may invite to it; Cla created none.
    EXPECT_EQ(invite(a), 200);
    EXPECT_EQ(invite(c), 409);
    // Every seat saw the service's levels: Anna's 50, Cla's 100, the guests' 100.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(seats[k]["trust"], Json::array({50, 100, 100, 100})) << k;
    const Json rowA = OnlineAfter(a, 3), rowC = OnlineAfter(c, 1);
    ASSERT_FALSE(rowA.is_null());
    ASSERT_FALSE(rowC.is_null());
    EXPECT_EQ(rowA["games"], 3);
    EXPECT_EQ(rowC["games"], 1);
    EXPECT_EQ(rowC["won"].get<int>() + rowC["lost"].get<int>(), 1);
    EXPECT_EQ(rowC["aborted"], 0);
    const auto lines = JsonLines(folder / "data" / "results.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0]["gameId"].is_string());
    // The joiners take the free seats in the order they come: find Cla's.
    int seatC = -1;
    for (const auto& p : lines[0]["people"])
        if (p["pid"] == c.pid) seatC = p["seat"];
    ASSERT_GT(seatC, 0);
    // Anna's game is Cla's as partner (seat 2), the other side's otherwise; on top of it her
    // earlier left and lost games.
    const bool annaWon = seatC == 2 ? rowC["won"] == 1 : rowC["lost"] == 1;
    EXPECT_EQ(rowA["won"], annaWon ? 1 : 0);
    EXPECT_EQ(rowA["lost"], annaWon ? 1 : 2);
    EXPECT_EQ(rowA["aborted"], 1);
    EXPECT_EQ(annaWon, lines[0]["winnerTeam"] == 1);
    // A restart of the server posts nothing again.
    server->Signal(SIGTERM);
    EXPECT_EQ(server->Wait(10s), 0) << server->Err();
    server = StartServer("server2");
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(Online(c)["games"], 1);
    EXPECT_EQ(Online(a)["games"], 3);
    // The service key is never in the log.
    EXPECT_EQ(server->Err().find(SERVICE_KEY), std::string::npos);
}

TEST_F(WebGameTest, WithTheServiceDownTheResultIsKeptAndPostedOnceItIsBack) {
    StartWeb();
    const Player a = Register("Anna"), c = Register("Cla");
    const int port = webPort;
    StopWeb();
    auto server = StartServer("server");
    ASSERT_GT(server->port, 0);
    const auto seats = PlaySchieber(server->port, a, c);
    // Without the service everybody keeps 100.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(seats[k]["trust"], Json::array({100, 100, 100, 100})) << k;
    const auto lines = JsonLines(folder / "data" / "results.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["people"][0]["pid"], a.pid);
    StartWeb(port);
    ASSERT_EQ(webPort, port);
    const Json row = OnlineAfter(a, 1);
    ASSERT_FALSE(row.is_null());
    EXPECT_EQ(row["games"], 1);
    EXPECT_EQ(OnlineAfter(c, 1)["games"], 1);
    const std::string log = server->Err();
    EXPECT_NE(log.find("cannot be reached"), std::string::npos) << log;
    EXPECT_EQ(log.find(SERVICE_KEY), std::string::npos);
}

}  // namespace
}  // namespace varnok::server
