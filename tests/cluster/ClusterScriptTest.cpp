// scripts/cluster.sh: three routed nats-servers and N game nodes on the loopback, one line per
// node, "ready", and a clean stop on SIGTERM.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "NatsServerProcess.h"
#include "online/Connection.h"
#include "support/OnlineTestClient.h"

namespace varnok::test {
namespace {

using namespace std::chrono_literals;
using online::Op;

class ScriptProcess {
public:
    explicit ScriptProcess(std::vector<std::string> args) {
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::string build = std::string("VARNOK_BUILD_DIR=") + VARNOK_BINARY_DIR;
        std::vector<char*> env;
        for (char** e = environ; *e; ++e) env.push_back(*e);
        env.push_back(build.data());
        env.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), env.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        fd_ = out[0];
    }
    ~ScriptProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        if (fd_ >= 0) ::close(fd_);
    }
    // The next line of its output; nothing when none comes in time or the output ends.
    std::optional<std::string> Line(std::chrono::milliseconds timeout) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (true) {
            const auto nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char chunk[512];
            const ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }
    void Signal(int signal) { ::kill(pid_, signal); }
    // The exit status, or -1 when it has not ended in time.
    int Wait(std::chrono::milliseconds timeout) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string buffer_;
};

TEST(ClusterScript, StartsNodesOnOneClusterSaysWhereAndStopsThemAllOnSigterm) {
    if (FindOnPath("nats-server").empty()) GTEST_SKIP() << "nats-server is not on PATH";
    ScriptProcess script({std::string(VARNOK_SOURCE_DIR) + "/scripts/cluster.sh", "2", "--threads", "1"});
    const std::regex nodeLine(R"(^node (\S+) 127\.0\.0\.1:(\d+) pid (\d+)$)");
    std::vector<int> ports, pids;
    std::set<std::string> ids;
    std::optional<std::string> line;
    while ((line = script.Line(60s)) && *line != "ready") {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(*line, m, nodeLine)) << *line;
        ids.insert(m[1]);
        ports.push_back(std::stoi(m[2]));
        pids.push_back(std::stoi(m[3]));
    }
    ASSERT_EQ(line, "ready");
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ids.size(), 2u);
    for (int pid : pids) EXPECT_EQ(::kill(pid, 0), 0) << pid;

    // One cluster: a room made on the first node is listed on the second and its player can
    // join it from there.
    OnlineTestClient maker(ports[0]), joiner(ports[1]);
    ASSERT_TRUE(maker.LoggedIn("Maker"));
    ASSERT_TRUE(joiner.LoggedIn("Joiner"));
    wire::Value vars = wire::Value::MakeObject();
    vars.Set("game_type", 0);
    vars.Set("end_points", 1000);
    vars.Set("color_factors", "1,1,1,1,1,1,1,1");
    maker.connection.CreateRoom("Über Nacht", "", "Varnok", "varnok", vars);
    ASSERT_TRUE(maker.Expect(Op::RoomJoined));
    std::optional<wire::Value> joined;
    for (int i = 0; i < 100 && !joined; ++i) {
        joiner.connection.JoinRoom("Über Nacht", "");
        auto answer = joiner.ExpectEither(Op::RoomJoined, Op::RoomJoinError);
        ASSERT_TRUE(answer);
        if (answer->Int("op") == static_cast<int>(Op::RoomJoined)) joined = answer;
        else std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(joined);
    EXPECT_EQ(joiner.connection.CurrentAddress(), "127.0.0.1:" + std::to_string(ports[0]));

    script.Signal(SIGTERM);
    EXPECT_EQ(script.Wait(30s), 0);
    // Every process it started is gone (reaped by the script).
    for (int pid : pids) EXPECT_NE(::kill(pid, 0), 0) << pid;
    for (int port : ports) EXPECT_FALSE(Accepts(port)) << port;
}

TEST(ClusterScript, CtrlCStopsItAsCleanlyAndABadCountIsRefused) {
    if (FindOnPath("nats-server").empty()) GTEST_SKIP() << "nats-server is not on PATH";
    const std::string script = std::string(VARNOK_SOURCE_DIR) + "/scripts/cluster.sh";
    {
        ScriptProcess cluster({script, "1", "--threads", "1"});
        std::optional<std::string> line, node;
        while ((line = cluster.Line(60s)) && *line != "ready") node = line;
        ASSERT_EQ(line, "ready");
        ASSERT_TRUE(node);
        const int pid = std::stoi(node->substr(node->rfind(' ') + 1));
        cluster.Signal(SIGINT);
        EXPECT_EQ(cluster.Wait(30s), 0);
        EXPECT_NE(::kill(pid, 0), 0);
    }
    for (const char* count : {"0", "x", "65"}) {
        ScriptProcess bad({script, count});
        EXPECT_EQ(bad.Line(10s), std::nullopt) << count;  // nothing on stdout, the usage on stderr
        EXPECT_EQ(bad.Wait(10s), 2) << count;
    }
}

}  // namespace
}  // namespace varnok::test
