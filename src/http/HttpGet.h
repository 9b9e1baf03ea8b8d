// One HTTP(S) GET with a time limit, a size limit and a status check, for the small documents
// and pictures the game fetches. It blocks: call it from a thread of its own.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace varnok {

struct HttpAnswer {
    bool ok = false;
    std::string body;
    // Empty when ok; else a line a person can read ("the server answered with status 404").
    std::string problem;
};

// Only http and https are followed, redirects only to https. A body beyond `maxBytes` is
// refused, as is any status outside 200..299.
HttpAnswer HttpGet(const std::string& url, std::chrono::milliseconds timeout, std::size_t maxBytes);

}  // namespace varnok
