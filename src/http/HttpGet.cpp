#include "http/HttpGet.h"

#include <curl/curl.h>

#include <mutex>

namespace varnok {

namespace {

struct Collected {
    std::string body;
    std::size_t maxBytes = 0;
    bool tooLong = false;
};

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* target) {
    auto* collected = static_cast<Collected*>(target);
    const std::size_t bytes = size * count;
    if (collected->body.size() + bytes > collected->maxBytes) {
        collected->tooLong = true;
        return 0;  // less than given: curl stops with a write error
    }
    collected->body.append(data, bytes);
    return bytes;
}

}  // namespace

HttpAnswer HttpGet(const std::string& url, std::chrono::milliseconds timeout, std::size_t maxBytes) {
    // Not thread-safe itself, so it runs once before any thread's first transfer.
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    HttpAnswer answer;
    CURL* curl = curl_easy_init();
    if (!curl) {
        answer.problem = "curl could not start";
        return answer;
    }
    Collected collected;
    collected.maxBytes = maxBytes;
    char message[CURL_ERROR_SIZE] = {};
    const long ms = static_cast<long>(timeout.count());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, ms);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, ms);
    // A declared length beyond the limit is refused before any of the body arrives.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    // Signals would reach the game's thread; the timeouts work without them.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &collected);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);

    if (collected.tooLong || result == CURLE_FILESIZE_EXCEEDED) {
        answer.problem = "the answer is longer than " + std::to_string(maxBytes) + " bytes";
    } else if (result != CURLE_OK) {
        answer.problem = *message ? message : curl_easy_strerror(result);
    } else if (status < 200 || status > 299) {
        answer.problem = "the server answered with status " + std::to_string(status);
    } else {
        answer.ok = true;
        answer.body = std::move(collected.body);
    }
    return answer;
}

}  // namespace varnok
