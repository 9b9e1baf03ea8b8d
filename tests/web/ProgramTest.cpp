// varnok-web as a program: its options, its end on SIGTERM, HTTP limits, and posts that
// survive a SIGKILL without being counted twice.
#include <gtest/gtest.h>

#include <atomic>

#include "WebFixture.h"
#include "WebProcess.h"
#include "web/HttpClient.h"

namespace varnok::test {
namespace {

// Sends `request` on a fresh connection and returns what comes back until the other side closes.
std::string RawExchange(int port, const std::string& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        timeval wait{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        char buffer[4096];
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return answer;
}

class WebProgram : public testing::Test {
protected:
    void SetUp() override { folder = UniqueTempDir("web-program"); }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
};

TEST_F(WebProgram, RefusesBadOptionsWithAReason) {
    const std::vector<std::vector<std::string>> cases = {
        {"--port", "70000"}, {"--port"}, {"--threads", "0"}, {"--database", "mysql://x"},
        {"--cert", "only-a-cert.pem"}, {"--bind", "not-an-address"}, {"--frobnicate", "1"},
        {"--token-key-file", "/nonexistent/key"}, {"--properties-name", "../etc/passwd"}};
    for (const auto& arguments : cases) {
        Child child(WebPath(), arguments, folder / "bad.out", folder / "bad.err");
        EXPECT_EQ(child.Wait(std::chrono::seconds(10)), 2) << arguments[0];
        EXPECT_NE(child.Err().find("varnok-web: "), std::string::npos) << arguments[0];
    }
    Child help(WebPath(), {"--help"}, folder / "help.out", folder / "help.err");
    EXPECT_EQ(help.Wait(std::chrono::seconds(10)), 0);
    EXPECT_NE(help.Out().find("--database sqlite:PATH|postgresql://"), std::string::npos);
}

TEST_F(WebProgram, ShortKeysAreRefusedAndNeverPrinted) {
    std::ofstream(folder / "short.key") << "tooshort-secret\n";
    Child child(WebPath(), {"--token-key-file", (folder / "short.key").string()}, folder / "k.out", folder / "k.err");
    EXPECT_EQ(child.Wait(std::chrono::seconds(10)), 2);
    EXPECT_EQ(child.Err().find("tooshort-secret"), std::string::npos);
}

TEST_F(WebProgram, ServesOnTheLoopbackAndEndsOnSigterm) {
    WebProcess web(folder, "web", {"--bind", "0.0.0.0"});
    ASSERT_GT(web.port, 0) << web.Err();
    EXPECT_NE(web.Err().find("loopback only"), std::string::npos);
    web::HttpClient client("127.0.0.1", std::to_string(web.port));
    EXPECT_EQ(client.Send("GET", "/health").body, "OK");
    // Limits of the transport: a body over the limit is refused on its header, before it is sent.
    const std::string answer = RawExchange(web.port, "POST /api/log HTTP/1.1\r\nHost: x\r\nContent-Length: 2097152\r\n\r\n");
    EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer;
    EXPECT_EQ(RawExchange(web.port, "NOT HTTP\r\n\r\n").rfind("HTTP/1.1 400", 0), 0u);
    web::HttpClient other("127.0.0.1", std::to_string(web.port));
    EXPECT_EQ(other.Send("GET", "/android/getuserinfo.php").status, 404);
    web.Signal(SIGTERM);
    EXPECT_EQ(web.Wait(std::chrono::seconds(10)), 0);
    EXPECT_NE(web.Out().find("stopped"), std::string::npos);
}

TEST_F(WebProgram, SpeaksTlsWithACertificate) {
    if (std::system("command -v openssl >/dev/null && command -v curl >/dev/null") != 0)
        GTEST_SKIP() << "openssl and curl are needed to make and check a certificate";
    const std::string cert = (folder / "cert.pem").string(), key = (folder / "key.pem").string();
    ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=localhost -days 1 -keyout " + key +
                           " -out " + cert + " >/dev/null 2>&1")
                              .c_str()),
              0);
    WebProcess web(folder, "tls", {"--cert", cert, "--key", key, "--bind", "127.0.0.1"});
    ASSERT_GT(web.port, 0) << web.Err();
    EXPECT_NE(web.Out().find("https://"), std::string::npos);
    const std::string out = (folder / "curl.out").string();
    const std::string base = "curl -s --max-time 10 --cacert " + cert + " ";
    EXPECT_EQ(std::system((base + "https://localhost:" + std::to_string(web.port) + "/health -o " + out).c_str()), 0);
    EXPECT_EQ(Slurp(out), "OK");
    // Plain HTTP on the TLS port gets nothing served.
    EXPECT_NE(std::system(("curl -s --max-time 10 -o /dev/null -f http://127.0.0.1:" + std::to_string(web.port) + "/health").c_str()), 0);
}

TEST_F(WebProgram, KilledDuringPostsNothingIsHalfWrittenOrCountedTwice) {
    constexpr int POSTS = 400;
    std::string token;
    std::int64_t pid = 0;
    std::atomic<int> answered{0};
    {
        WebProcess web(folder, "first", {"--rate-per-account", "0", "--rate-per-address", "0"});
        ASSERT_GT(web.port, 0) << web.Err();
        web::HttpClient client("127.0.0.1", std::to_string(web.port));
        const auto r = client.Send("POST", "/api/register", "name=Anna&email=a%40b.ch&password=secret-pass");
        ASSERT_EQ(r.status, 201) << r.body;
        const auto j = nlohmann::json::parse(r.body);
        token = j["token"];
        pid = j["pid"];
        std::thread poster([&] {
            try {
                web::HttpClient c("127.0.0.1", std::to_string(web.port));
                for (int i = 0; i < POSTS; ++i) {
                    c.Send("POST", "/android/rating.php",
                           "pid=" + std::to_string(pid) + "&won=1&lost=2&gametype=0&year=2027&month=1&build=800083&key=g" +
                               std::to_string(i),
                           "application/x-www-form-urlencoded", "Bearer " + token);
                    ++answered;
                }
            } catch (const std::exception&) {
            }
        });
        while (answered < 50) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        web.Signal(SIGKILL);
        poster.join();
        EXPECT_EQ(web.Wait(std::chrono::seconds(10)), 128 + SIGKILL);
    }
    ASSERT_LT(answered.load(), POSTS) << "the kill came too late to test anything";
    WebProcess again(folder, "second", {"--rate-per-account", "0", "--rate-per-address", "0"});
    ASSERT_GT(again.port, 0) << again.Err();
    web::HttpClient client("127.0.0.1", std::to_string(again.port));
    // The client posts every result again whose answer it may have lost.
    for (int i = 0; i < POSTS; ++i) {
        const auto r = client.Send("POST", "/android/rating.php",
                                   "pid=" + std::to_string(pid) + "&won=1&lost=2&gametype=0&year=2027&month=1&build=800083&key=g" +
                                       std::to_string(i),
                                   "application/x-www-form-urlencoded", "Bearer " + token);
        ASSERT_EQ(r.status, 200) << r.body;
    }
    for (const char* period : {"year=0&month=0", "year=2027&month=1"}) {
        const auto r = client.Send("POST", "/android/getuserinfo.php",
                                   "pid=" + std::to_string(pid) + "&" + period + "&gameType=0&mpType=0",
                                   "application/x-www-form-urlencoded", "Bearer " + token);
        const auto row = nlohmann::json::parse(r.body)[0];
        EXPECT_EQ(row["games"], 3 * POSTS) << period;
        EXPECT_EQ(row["won"], POSTS) << period;
        EXPECT_EQ(row["lost"], 2 * POSTS) << period;
    }
}

}  // namespace
}  // namespace varnok::test
