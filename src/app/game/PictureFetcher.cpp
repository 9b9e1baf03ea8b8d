// Fetches pictures (avatars) without holding up the frame loop.
#include "app/game/PictureFetcher.h"

#include <algorithm>
#include <mutex>
#include <thread>

#include "platform/Debug.h"
#include "http/HttpGet.h"
#include "platform/RegularFile.h"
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

PictureFetcher::~PictureFetcher() = default;

void PictureFetcher::Fetch(const std::string& uri, Done done) {
    auto request = std::make_shared<Request>();
    request->uri = uri;
    request->done = std::move(done);
    pending.push_back(request);
    if (uri.rfind("http://", 0) == 0 || uri.rfind("https://", 0) == 0) {
        std::thread([request, uri, trust = trustFile] {
            HttpAnswer answer = HttpGet(uri, TIMEOUT, MAX_BYTES, trust);
            std::lock_guard lock(request->mutex);
            request->finished = true;
            request->ok = answer.ok;
            request->bytes = std::move(answer.body);
            request->problem = std::move(answer.problem);
        }).detach();
        return;
    }
    const std::string path = uri.rfind("file://", 0) == 0 ? uri.substr(7) : uri;
    // Read on the loop's thread: a FIFO would hold the frame in open().
    FileText file = ReadRegularFile(path, MAX_BYTES);
    std::lock_guard lock(request->mutex);
    request->finished = true;
    if (file.result == FileRead::TooLarge) {
        request->problem = path + " is larger than " + std::to_string(MAX_BYTES) + " bytes";
    } else if (!file.Ok()) {
        request->problem = "cannot read " + path + " (" + file.why + ")";
    } else {
        request->ok = true;
        request->bytes = std::move(file.text);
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

}  // namespace varnok
