#include "http/HttpGet.h"

#include <curl/curl.h>

#include <memory>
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

struct Progress {
    const HttpRequest* request = nullptr;
    curl_off_t lastSent = -1;
    bool cancelled = false;
};

int OnProgress(void* target, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded) {
    auto* progress = static_cast<Progress*>(target);
    if (!progress->request->progress) return 0;
    // curl calls this often while nothing moves; the listener hears only of new bytes.
    if (uploaded == progress->lastSent && uploaded != 0) return 0;
    progress->lastSent = uploaded;
    if (!progress->request->progress(static_cast<std::uint64_t>(uploaded), static_cast<std::uint64_t>(uploadTotal))) {
        progress->cancelled = true;
        return 1;
    }
    return 0;
}

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~';
}

void Escape(std::string& out, const std::string& text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    for (const unsigned char c : text) {
        if (Unreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
}

}  // namespace

std::string FormEncode(const FormFields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out += '&';
        Escape(out, name);
        out += '=';
        Escape(out, value);
    }
    return out;
}

HttpAnswer HttpFetch(const HttpRequest& request) {
    // Not thread-safe itself, so it runs once before any thread's first transfer.
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    HttpAnswer answer;
    std::unique_ptr<CURL, void (*)(CURL*)> handle(curl_easy_init(), curl_easy_cleanup);
    CURL* curl = handle.get();
    if (!curl) {
        answer.problem = "curl could not start";
        return answer;
    }
    Collected collected;
    collected.maxBytes = request.maxBytes;
    Progress progress{&request};
    char message[CURL_ERROR_SIZE] = {};
    const long ms = static_cast<long>(request.timeout.count());
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, ms);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, ms);
    // A declared length beyond the limit is refused before any of the body arrives.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBytes));
    // Signals would reach the game's thread; the timeouts work without them.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &collected);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &progress);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, request.progress ? 0L : 1L);
    if (!request.trustFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, request.trustFile.c_str());

    std::string posted;
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(nullptr, curl_slist_free_all);
    auto addHeader = [&](const std::string& line) { headers.reset(curl_slist_append(headers.release(), line.c_str())); };
    if (request.form) {
        posted = FormEncode(*request.form);
        addHeader("Content-Type: application/x-www-form-urlencoded");
    } else if (request.body) {
        posted = *request.body;
        addHeader("Content-Type: " + request.contentType);
    }
    if (request.form || request.body) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, posted.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(posted.size()));
        addHeader("Expect:");  // no wait for a 100 Continue the service never sends
    }
    if (!request.bearer.empty()) addHeader("Authorization: Bearer " + request.bearer);
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());

    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    answer.status = status;

    if (collected.tooLong || result == CURLE_FILESIZE_EXCEEDED) {
        answer.problem = "the answer is longer than " + std::to_string(request.maxBytes) + " bytes";
    } else if (progress.cancelled) {
        answer.problem = "the transfer was cancelled";
    } else if (result != CURLE_OK) {
        answer.problem = *message ? message : curl_easy_strerror(result);
    } else if (status < 200 || status > 299) {
        answer.problem = "the server answered with status " + std::to_string(status);
        answer.body = std::move(collected.body);
    } else {
        answer.ok = true;
        answer.body = std::move(collected.body);
    }
    return answer;
}

HttpAnswer HttpGet(const std::string& url, std::chrono::milliseconds timeout, std::size_t maxBytes,
                   const std::string& trustFile) {
    HttpRequest request;
    request.url = url;
    request.trustFile = trustFile;
    request.timeout = timeout;
    request.maxBytes = maxBytes;
    HttpAnswer answer = HttpFetch(request);
    if (!answer.ok) answer.body.clear();
    return answer;
}

}  // namespace varnok
