// Things that stand where a program expects a plain file: a FIFO, a folder, a device. And a way
// to run a step that must not block on them, which frees a step stuck in open() so the test
// fails instead of hanging.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <ostream>
#include <string>

namespace varnok::test {

struct OddFile {
    const char* kind;  // as the program names it: "a FIFO", "a folder", "a device"
    const char* name;  // for test names
};

inline void PrintTo(const OddFile& odd, std::ostream* out) { *out << odd.name; }

inline const OddFile ODD_FILES[] = {{"a FIFO", "Fifo"}, {"a folder", "Folder"}, {"a device", "Device"}};

inline std::string OddFileName(const testing::TestParamInfo<OddFile>& info) { return info.param.name; }

// Puts the odd thing at `file`: a device is reached through a link to /dev/null, as a link to a
// file would be.
inline void MakeOddFile(const OddFile& odd, const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    const std::string kind = odd.kind;
    if (kind == "a FIFO") ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0) << file;
    else if (kind == "a folder") std::filesystem::create_directories(file);
    else std::filesystem::create_symlink("/dev/null", file);
}

// Runs `step` and answers whether it finished within a few seconds. When it does not, the FIFO
// at `fifo` is served from both ends until it does: a reader is held open (and drained) for a
// step stuck opening it to write, and a writer comes and goes for one stuck opening it to read.
inline bool FinishesWithoutBlocking(const std::function<void()>& step, const std::filesystem::path& fifo) {
    auto running = std::async(std::launch::async, step);
    if (running.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return true;
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    char drain[4096];
    while (running.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
        if (reader >= 0)
            while (::read(reader, drain, sizeof drain) > 0) {
            }
    }
    if (reader >= 0) ::close(reader);
    return false;
}

// Root may read and write any file, so a check of what a user may not do runs as nobody: in a
// child process (a death test), before the check. False when that could not be done.
inline bool BecomeNobodyIfRoot() {
    if (::geteuid() != 0) return true;
    return ::setgid(65534) == 0 && ::setuid(65534) == 0;
}

// A folder of its own under the test's temporary folder, named after the running test.
inline std::filesystem::path OwnTestFolder(const std::string& prefix) {
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
    name += std::string("-") + testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
        if (c == '/') c = '_';
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / (prefix + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace varnok::test
