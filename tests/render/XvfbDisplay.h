// A private X server for window tests: started on a free display, stopped at the end.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "render/SdlWindow.h"

extern char** environ;

namespace varnok::test {

// The window the window tests draw in: SDL's software renderer (the same pixels everywhere) and
// no vsync; `hidden` for shapes nobody needs to see.
inline WindowOptions TestWindowOptions(int width = 1280, int height = 720, bool hidden = false) {
    WindowOptions options;
    options.vsync = false;
    options.software = true;
    options.hidden = hidden;
    options.width = width;
    options.height = height;
    return options;
}

class XvfbDisplay {
public:
    // Xvfb picks the first free display itself and writes its number to our pipe once ready.
    XvfbDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24",
                              "-nolisten", "tcp", "-noreset", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            pid_ = -1;
            close(fds[0]);
            return;
        }
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        while (poll(&wait, 1, 10000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            Stop();
            return;
        }
        display_ = ":" + number;
        setenv("DISPLAY", display_.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    ~XvfbDisplay() { Stop(); }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool Running() const { return !display_.empty(); }
    const std::string& Display() const { return display_; }

private:
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        display_.clear();
    }
    pid_t pid_ = -1;
    std::string display_;
};

// A test suite that starts one Xvfb for all its tests and stops it after the last.
template <typename Base = ::testing::Test>
class XvfbSuite : public Base {
protected:
    static void SetUpTestSuite() {
        // Tables that play sounds use SDL's silent device, as on a machine without one (unless
        // the run names another).
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        xvfb_ = new XvfbDisplay();
    }
    static void TearDownTestSuite() {
        delete xvfb_;
        xvfb_ = nullptr;
    }
    static bool XvfbRunning() { return xvfb_ && xvfb_->Running(); }

private:
    static inline XvfbDisplay* xvfb_ = nullptr;
};

}  // namespace varnok::test
