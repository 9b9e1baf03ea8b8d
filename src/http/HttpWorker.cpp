#include "http/HttpWorker.h"

#include <memory>

namespace varnok {

HttpWorker::HttpWorker() : thread([this] { Run(); }) {}

HttpWorker::~HttpWorker() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
        jobs.clear();
    }
    wake.notify_all();
    thread.join();
}

void HttpWorker::Submit(HttpRequest request, Done done, Progress progress) {
    {
        std::lock_guard lock(mutex);
        jobs.push_back({std::move(request), std::move(done), std::move(progress)});
        ++pending;
    }
    wake.notify_all();
}

int HttpWorker::Poll() {
    std::deque<std::function<void()>> ready;
    {
        std::lock_guard lock(mutex);
        ready.swap(reports);
    }
    for (auto& report : ready) report();
    return static_cast<int>(ready.size());
}

int HttpWorker::Pending() const {
    std::lock_guard lock(mutex);
    return pending;
}

void HttpWorker::Run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            if (stopping) return;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        auto progress = std::make_shared<Progress>(std::move(job.progress));
        job.request.progress = [this, progress](std::uint64_t sent, std::uint64_t total) {
            std::lock_guard lock(mutex);
            if (stopping) return false;
            if (*progress) reports.push_back([progress, sent, total] { (*progress)(sent, total); });
            return true;
        };
        HttpAnswer answer = HttpFetch(job.request);
        std::lock_guard lock(mutex);
        if (stopping) return;
        reports.push_back([this, done = std::move(job.done), answer = std::move(answer)] {
            {
                std::lock_guard inner(mutex);
                --pending;
            }
            if (done) done(answer);
        });
    }
}

}  // namespace varnok
