// The client's side of the web service: every request goes through one HttpWorker, with the
// session token as a bearer header, and answers come back on the frame loop's thread (Poll).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "http/HttpWorker.h"

namespace varnok {

struct WebResult {
    bool ok = false;
    long status = 0;
    // The service's own reason ({"error":"..."}) when it gave one, else the transfer's.
    std::string error;
    std::string body;
    // The body read as JSON; null when it is not JSON.
    nlohmann::json json;
};

// Answers arrive later, on Poll: an owner that may be gone by then wraps its callbacks so they
// run only while its `life` does.
using Life = std::shared_ptr<int>;
inline Life NewLife() { return std::make_shared<int>(0); }
template <typename F>
std::function<void(const WebResult&)> Guarded(const Life& life, F callback) {
    return [alive = std::weak_ptr<int>(life), callback = std::move(callback)](const WebResult& result) mutable {
        if (alive.lock()) callback(result);
    };
}

class WebService {
public:
    using Callback = std::function<void(const WebResult&)>;
    static constexpr std::chrono::milliseconds TIMEOUT{10000};
    static constexpr std::size_t MAX_ANSWER = 1 << 20;

    // The worker must outlive the service. `baseUrl` without a trailing slash is fine either way.
    WebService(HttpWorker& worker, std::string baseUrl);

    const std::string& BaseUrl() const { return baseUrl; }
    void SetToken(std::string sessionToken) { token = std::move(sessionToken); }
    const std::string& Token() const { return token; }
    bool SignedIn() const { return !token.empty(); }
    // "/photos/1.png" -> the whole address; an address that is whole already stays.
    std::string Url(const std::string& path) const;

    void Get(const std::string& path, Callback done, std::chrono::milliseconds timeout = TIMEOUT);
    void PostForm(const std::string& path, FormFields form, Callback done,
                  std::chrono::milliseconds timeout = TIMEOUT);
    void PostBody(const std::string& path, std::string body, std::string contentType, Callback done,
                  HttpWorker::Progress progress = {}, std::chrono::milliseconds timeout = TIMEOUT);
    // A picture or other file, as raw bytes, up to maxBytes.
    void Fetch(const std::string& url, std::size_t maxBytes, Callback done);

    HttpWorker& Worker() const { return worker; }

private:
    void Send(HttpRequest request, Callback done, HttpWorker::Progress progress);

    HttpWorker& worker;
    std::string baseUrl;
    std::string token;
};

}  // namespace varnok
