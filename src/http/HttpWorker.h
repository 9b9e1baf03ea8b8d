// Requests for the window: a thread of its own runs them one after the other, and what they
// report (progress, the answer) waits in a queue until the frame loop calls Poll, so the frame
// loop never waits for the network and every callback runs on its thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "http/HttpGet.h"

namespace varnok {

class HttpWorker {
public:
    using Done = std::function<void(const HttpAnswer&)>;
    using Progress = std::function<void(std::uint64_t sent, std::uint64_t total)>;

    HttpWorker();
    // Cancels what is under way, drops what waits, and reports nothing more.
    ~HttpWorker();
    HttpWorker(const HttpWorker&) = delete;
    HttpWorker& operator=(const HttpWorker&) = delete;

    // Queued behind what was submitted before; `done` and `progress` run inside Poll.
    void Submit(HttpRequest request, Done done, Progress progress = {});
    // Runs the callbacks of what has happened since; the number run.
    int Poll();
    // Requests submitted whose answer Poll has not delivered yet.
    int Pending() const;

private:
    struct Job {
        HttpRequest request;
        Done done;
        Progress progress;
    };
    void Run();

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    std::deque<std::function<void()>> reports;
    int pending = 0;
    bool stopping = false;
    std::thread thread;
};

}  // namespace varnok
