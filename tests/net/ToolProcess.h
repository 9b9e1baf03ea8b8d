// Runs varnok-tool as a child process with its output in files, for the multi-process tests.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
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

inline std::string ToolPath() { return std::string(VARNOK_BINARY_DIR) + "/src/app/varnok-tool"; }

inline std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// One child; killed when dropped while still running.
class ToolProcess {
public:
    ToolProcess(const std::vector<std::string>& arguments, const std::filesystem::path& directory,
                const std::string& name)
        : out(directory / (name + ".out")), err(directory / (name + ".err")) {
        std::vector<std::string> all = {ToolPath()};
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
    ~ToolProcess() {
        if (pid > 0 && !status) {
            kill(pid, SIGKILL);
            int ignored = 0;
            waitpid(pid, &ignored, 0);
        }
    }
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    bool Started() const { return pid > 0; }
    // The exit status, or nothing when it is still running after `timeout`. A child killed by
    // a signal gives 128 + the signal.
    std::optional<int> Wait(std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!status) {
            int raw = 0;
            const pid_t done = waitpid(pid, &raw, WNOHANG);
            if (done == pid) {
                status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
                break;
            }
            if (std::chrono::steady_clock::now() > end) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return status;
    }
    void Signal(int signal) {
        if (pid > 0 && !status) kill(pid, signal);
    }
    std::string Stdout() const { return ReadWhole(out); }
    std::string Stderr() const { return ReadWhole(err); }
    // Waits until stderr holds a line matching `pattern`; its first group.
    std::optional<std::string> AwaitStderr(const std::regex& pattern, std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            std::smatch m;
            const std::string text = Stderr();
            if (std::regex_search(text, m, pattern)) return m.size() > 1 ? m[1].str() : m[0].str();
            if (Wait(std::chrono::milliseconds(0))) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::nullopt;
    }

private:
    std::filesystem::path out;
    std::filesystem::path err;
    pid_t pid = -1;
    std::optional<int> status;
};

// A fresh folder per test under the build tree.
inline std::filesystem::path TestFolder(const std::string& name) {
    auto folder = std::filesystem::path(VARNOK_BINARY_DIR) / "lan-tests" / (name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace varnok::test
