// A varnok-server of the test's own, on a free loopback port in the test's folder.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "../net/ToolProcess.h"
#include "online/Connection.h"

// Runs a varnok-server as a child process for one test and offers a small client whose state
// follows the server's messages. ServerProcess waits in its constructor until the child has
// written its port to stderr, and its destructor ends the child. OnlinePeer only starts connecting
// by itself; the test has to keep calling Poll, which logs in and notes the login, the room and
// refusals.
extern char** environ;

namespace varnok::test {

class ServerProcess {
public:
    ServerProcess(const std::filesystem::path& folder, std::vector<std::string> extra = {})
        : err(folder / "server.err") {
        // Port 0 lets the system choose a free one; the number comes back through the listening
        // line on stderr, read below.
        std::vector<std::string> all = {std::string(VARNOK_BINARY_DIR) + "/src/app/varnok-server", "--port", "0",
                                        "--data-dir", folder.string(), "--threads", "2"};
        all.insert(all.end(), extra.begin(), extra.end());
        // The pointers go into the strings of all, so all must not change from here until the
        // child is spawned; the null pointer ends the list.
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // "listening on port 4711" gives port 4711. If no such line appears within ten seconds, or
        // the spawn failed, port stays 0 and the test has to check for it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (pid > 0 && std::chrono::steady_clock::now() < end) {
            std::smatch m;
            const std::string text = ReadWhole(err);
            static const std::regex listening("listening on port (\\d+)");
            if (std::regex_search(text, m, listening)) {
                port = std::stoi(m[1].str());
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ~ServerProcess() { Stop(); }
    // A copy would signal and wait for the same child a second time.
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // 0 when the server did not start.
    int Port() const { return port; }
    std::string Stderr() const { return ReadWhole(err); }
    // Waits until the child has ended, so its port is no longer served on return. Setting pid to
    // -1 makes the destructor's later call do nothing; Port() keeps the old number.
    void Stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        int ignored = 0;
        waitpid(pid, &ignored, 0);
        pid = -1;
    }

private:
    std::filesystem::path err;
    pid_t pid = -1;
    int port = 0;
};

// A person of the test's own at the server: logs in, joins a room, publishes user variables
// (an avatar address, say) once in it, leaves.
class OnlinePeer {
public:
    OnlinePeer(int port, std::string name, wire::Value variables = wire::Value::MakeObject())
        : connection(Settings(port)), name(std::move(name)), variables(std::move(variables)) {
        connection.Connect();
    }
    static online::ConnectionSettings Settings(int port) {
        online::ConnectionSettings s;
        s.port = port;
        return s;
    }
    void Poll() {
        connection.Poll([this](const online::Event& e) {
            if (e.kind == online::Event::Kind::Connected) connection.Login(name);
            if (e.kind != online::Event::Kind::Message) return;
            const auto op = static_cast<online::Op>(e.message.Int("op").value_or(0));
            if (op == online::Op::LoginOk) loggedIn = true;
            if (op == online::Op::RoomJoinError || op == online::Op::LoginError || op == online::Op::Warning)
                refusal = e.message.String("text").value_or("");
            if (op == online::Op::RoomJoined) {
                if (const wire::Value* r = e.message.ObjectAt("room")) roomId = static_cast<int>(r->Int("id").value_or(0));
                if (!variables.AsObject().empty()) connection.SetUserVariables(variables);
            }
        });
    }
    online::Connection connection;
    std::string name;
    wire::Value variables;
    bool loggedIn = false;
    // Taken from the latest RoomJoined; 0 before the first one.
    int roomId = 0;
    // The server's last refusal.
    std::string refusal;
};

}  // namespace varnok::test
