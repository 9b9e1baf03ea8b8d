// The app-wide holder of the remote properties: read from the shipped file, optionally fetched.
#include "menu/AdController.h"

#include <curl/curl.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/Debug.h"

namespace varnok {

// Shared by the loop's thread and the fetching thread; the thread is detached so that a slow
// server never holds up quitting.
struct AdController::PendingFetch {
    std::mutex mutex;
    bool done = false;
    std::string body;
    std::string problem;
};

namespace {

std::once_flag curlReady;

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* target) {
    auto* body = static_cast<std::string*>(target);
    const std::size_t bytes = size * count;
    // Returning less than given makes curl stop with an error.
    if (body->size() + bytes > AdController::MAX_DOCUMENT_BYTES) return 0;
    body->append(data, bytes);
    return bytes;
}

void Download(const std::string& url, long timeoutMs, std::string& body, std::string& problem) {
    CURL* curl = curl_easy_init();
    if (!curl) {
        problem = "curl could not start";
        return;
    }
    char message[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    // Signals would reach the game's thread; timeouts work without them.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (result == CURLE_WRITE_ERROR) {
        problem = "the answer is longer than " + std::to_string(AdController::MAX_DOCUMENT_BYTES) + " bytes";
    } else if (result != CURLE_OK) {
        problem = *message ? message : curl_easy_strerror(result);
    } else if (status < 200 || status > 299) {
        problem = "the server answered with status " + std::to_string(status);
    }
}

}  // namespace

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
    std::ifstream in(file, std::ios::binary);
    std::string problem;
    std::optional<Properties> read;
    if (!in) {
        problem = "cannot be read";
    } else {
        std::ostringstream text;
        text << in.rdbuf();
        read = Properties::FromJson(text.str(), &problem);
    }
    Use(read, problem, file.string());
    return read.has_value();
}

void AdController::Fetch(const std::string& url, std::chrono::milliseconds timeout) {
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    fetch = std::make_shared<PendingFetch>();
    std::thread([state = fetch, url, ms = static_cast<long>(timeout.count())] {
        std::string body, problem;
        Download(url, ms, body, problem);
        const std::lock_guard<std::mutex> lock(state->mutex);
        state->body = std::move(body);
        state->problem = std::move(problem);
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
