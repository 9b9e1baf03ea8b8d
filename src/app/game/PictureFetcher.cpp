// Fetches pictures (avatars) without holding up the frame loop.
#include "app/game/PictureFetcher.h"

#include <curl/curl.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/Debug.h"
#include "render/ImageFiles.h"

namespace varnok {

// Shared by the loop's thread and the fetching thread.
struct PictureFetcher::Request {
    std::mutex mutex;
    bool finished = false;
    bool ok = false;
    std::string bytes;
    std::string problem;
    std::string uri;
    Done done;
};

namespace {

std::once_flag curlReady;

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    const std::size_t n = size * count;
    // Returning less than given makes curl stop with an error.
    if (body->size() + n > PictureFetcher::MAX_BYTES) return 0;
    body->append(data, n);
    return n;
}

void Download(const std::shared_ptr<PictureFetcher::Request>& request, std::string url);

}  // namespace

PictureFetcher::~PictureFetcher() = default;

void PictureFetcher::Fetch(const std::string& uri, Done done) {
    auto request = std::make_shared<Request>();
    request->uri = uri;
    request->done = std::move(done);
    pending.push_back(request);
    if (uri.rfind("http://", 0) == 0 || uri.rfind("https://", 0) == 0) {
        std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        std::thread([request, uri] { Download(request, uri); }).detach();
        return;
    }
    const std::string path = uri.rfind("file://", 0) == 0 ? uri.substr(7) : uri;
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    if (file) bytes << file.rdbuf();
    std::lock_guard lock(request->mutex);
    request->finished = true;
    request->ok = file.good() || file.eof();
    request->bytes = bytes.str();
    if (!request->ok || request->bytes.size() > MAX_BYTES) {
        request->ok = false;
        request->problem = "cannot read " + path;
    }
}

void PictureFetcher::Poll() {
    for (std::size_t i = 0; i < pending.size();) {
        std::shared_ptr<Request> request = pending[i];
        bool ok = false;
        std::string bytes, problem;
        {
            std::lock_guard lock(request->mutex);
            if (!request->finished) {
                ++i;
                continue;
            }
            ok = request->ok;
            bytes.swap(request->bytes);
            problem = request->problem;
        }
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
        std::optional<RgbaImage> image;
        if (ok) image = LoadImageBytes(bytes, &problem);
        if (!image || image->Empty()) {
            Debug::Log("Picture " + request->uri + " not shown: " + (problem.empty() ? "empty image" : problem));
            image.reset();
        }
        if (request->done) request->done(std::move(image));
    }
}

namespace {

void Download(const std::shared_ptr<PictureFetcher::Request>& request, std::string url) {
    std::string body, problem;
    bool ok = false;
    char message[CURL_ERROR_SIZE] = {};
    if (CURL* curl = curl_easy_init()) {
        const long timeoutMs = static_cast<long>(PictureFetcher::TIMEOUT.count());
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
        const CURLcode result = curl_easy_perform(curl);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(curl);
        if (result != CURLE_OK) problem = *message ? message : curl_easy_strerror(result);
        else if (status >= 400) problem = "status " + std::to_string(status);
        else ok = true;
    } else {
        problem = "curl could not start";
    }
    std::lock_guard lock(request->mutex);
    request->finished = true;
    request->ok = ok;
    request->bytes = std::move(body);
    request->problem = std::move(problem);
}

}  // namespace

}  // namespace varnok
