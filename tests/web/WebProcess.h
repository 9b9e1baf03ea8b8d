// varnok-web as a child process in a test's own folder, on a free port it reports.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace varnok::test {

inline std::string WebPath() { return std::string(VARNOK_BINARY_DIR) + "/src/app/varnok-web"; }
inline std::string ToolBinary() { return std::string(VARNOK_BINARY_DIR) + "/src/app/varnok-tool"; }

inline std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class Child {
public:
    Child(const std::string& program, const std::vector<std::string>& arguments, const std::filesystem::path& out,
          const std::filesystem::path& err)
        : out(out), err(err) {
        std::vector<std::string> all = {program};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (pid > 0 && !status) {
            kill(pid, SIGKILL);
            Wait(std::chrono::seconds(10));
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    void Signal(int signal) const { kill(pid, signal); }
    std::optional<int> Wait(std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!status) {
            int raw = 0;
            if (waitpid(pid, &raw, WNOHANG) == pid) {
                status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
                break;
            }
            if (std::chrono::steady_clock::now() > end) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return status;
    }
    std::string Out() const { return Slurp(out); }
    std::string Err() const { return Slurp(err); }

private:
    pid_t pid = -1;
    std::optional<int> status;
    std::filesystem::path out, err;
};

// Starts varnok-web on port 0 and waits for the line that names its port.
class WebProcess : public Child {
public:
    WebProcess(const std::filesystem::path& folder, const std::string& name, std::vector<std::string> extra = {})
        : Child(WebPath(), Arguments(folder, extra), folder / (name + ".out"), folder / (name + ".err")) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        const std::regex line(R"(listening on https?://[^ ]*:(\d+))");
        while (std::chrono::steady_clock::now() < end) {
            std::smatch match;
            const std::string text = Out();
            if (std::regex_search(text, match, line)) {
                port = std::stoi(match[1]);
                return;
            }
            if (Wait(std::chrono::milliseconds(20))) return;
        }
    }
    int port = 0;

private:
    static std::vector<std::string> Arguments(const std::filesystem::path& folder, std::vector<std::string> extra) {
        std::vector<std::string> all = {"--port", "0", "--data-dir", (folder / "data").string(), "--threads", "4",
                                        "--argon-ops", "1", "--argon-mem-mib", "1"};
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    }
};

}  // namespace varnok::test
