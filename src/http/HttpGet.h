// HTTP(S) requests with a time limit, a size limit and a status check: GET for the small
// documents and pictures the game fetches, POST for forms and uploads to the web service.
// HttpFetch blocks: call it from a thread of its own (HttpWorker runs one for the window).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace varnok {

struct HttpAnswer {
    bool ok = false;
    // The server's status; 0 when none arrived.
    long status = 0;
    // The body when ok; on a refusal with a status, what the server said (its error text).
    std::string body;
    // Empty when ok; else a line a person can read ("the server answered with status 404").
    std::string problem;
};

using FormFields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string url;
    // With neither form nor body the request is a GET.
    std::optional<FormFields> form;
    std::optional<std::string> body;
    std::string contentType = "application/octet-stream";
    // Sent as "Authorization: Bearer ..."; never written anywhere.
    std::string bearer;
    std::chrono::milliseconds timeout{10000};
    std::size_t maxBytes = 1 << 20;
    // The certificates https servers are checked against instead of the system's (a PEM file);
    // empty: the system's. Certificates are always checked.
    std::string trustFile;
    // Bytes of the request body sent so far and in all, on the transfer's thread; returning
    // false cancels the transfer.
    std::function<bool(std::uint64_t sent, std::uint64_t total)> progress;
};

// "a=1&b=x%20y": every byte but the unreserved ones escaped.
std::string FormEncode(const FormFields& fields);

// Only http and https are followed, redirects only to https. A body beyond `maxBytes` is
// refused, as is any status outside 200..299.
HttpAnswer HttpFetch(const HttpRequest& request);
HttpAnswer HttpGet(const std::string& url, std::chrono::milliseconds timeout, std::size_t maxBytes,
                   const std::string& trustFile = {});

}  // namespace varnok
