// Fetches pictures (avatars) without holding up the frame loop.
#include "app/game/PictureFetcher.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/Debug.h"
#include "http/HttpGet.h"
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
        std::thread([request, uri] {
            HttpAnswer answer = HttpGet(uri, TIMEOUT, MAX_BYTES);
            std::lock_guard lock(request->mutex);
            request->finished = true;
            request->ok = answer.ok;
            request->bytes = std::move(answer.body);
            request->problem = std::move(answer.problem);
        }).detach();
        return;
    }
    const std::string path = uri.rfind("file://", 0) == 0 ? uri.substr(7) : uri;
    std::ifstream file(path, std::ios::binary);
    // One byte past the limit tells a picture that is too large without reading all of it.
    std::string bytes(file ? MAX_BYTES + 1 : 0, '\0');
    if (file) file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(file ? bytes.size() : static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
    std::lock_guard lock(request->mutex);
    request->finished = true;
    if (!file && !file.eof()) {
        request->problem = "cannot read " + path;
    } else if (bytes.size() > MAX_BYTES) {
        request->problem = path + " is larger than " + std::to_string(MAX_BYTES) + " bytes";
    } else {
        request->ok = true;
        request->bytes = std::move(bytes);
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
