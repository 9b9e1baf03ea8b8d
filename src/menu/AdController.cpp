// The app-wide holder of the remote properties: read from the shipped file, optionally fetched.
#include "menu/AdController.h"

#include <mutex>
#include <thread>

#include "platform/Debug.h"
#include "http/HttpGet.h"
#include "platform/RegularFile.h"

namespace varnok {

// Shared by the loop's thread and the fetching thread; the thread is detached so that a slow
// server never holds up quitting.
struct AdController::PendingFetch {
    std::mutex mutex;
    bool done = false;
    std::string body;
    std::string problem;
};

AdController::AdController() = default;

AdController::~AdController() = default;

void AdController::Use(std::optional<Properties> read, const std::string& problem, const std::string& source) {
    if (read) {
        properties = *read;
        lastProblem.clear();
        return;
    }
    properties = Properties{};
    lastProblem = problem;
    Debug::LogError("Properties: " + source + ": " + problem + "; the defaults are used");
}

bool AdController::LoadFile(const std::filesystem::path& file) {
    // A FIFO in the resources would block the start in open().
    const FileText text = ReadRegularFile(file, MAX_DOCUMENT_BYTES);
    std::string problem;
    std::optional<Properties> read;
    if (!text.Ok()) problem = "cannot be read (" + text.why + ")";
    else read = Properties::FromJson(text.text, &problem);
    Use(read, problem, file.string());
    return read.has_value();
}

void AdController::Fetch(const std::string& url, std::chrono::milliseconds timeout) {
    fetch = std::make_shared<PendingFetch>();
    std::thread([state = fetch, url, timeout] {
        HttpAnswer answer = HttpGet(url, timeout, MAX_DOCUMENT_BYTES);
        const std::lock_guard<std::mutex> lock(state->mutex);
        state->body = std::move(answer.body);
        state->problem = std::move(answer.problem);
        state->done = true;
    }).detach();
    fetchUrl = url;
}

bool AdController::Fetching() const {
    if (!fetch) return false;
    const std::lock_guard<std::mutex> lock(fetch->mutex);
    return !fetch->done;
}

bool AdController::Poll() {
    if (!fetch) return false;
    std::string body, problem;
    {
        const std::lock_guard<std::mutex> lock(fetch->mutex);
        if (!fetch->done) return false;
        body = std::move(fetch->body);
        problem = std::move(fetch->problem);
    }
    fetch.reset();
    std::optional<Properties> read;
    if (problem.empty()) read = Properties::FromJson(body, &problem);
    Use(read, problem, fetchUrl);
    return true;
}

}  // namespace varnok
