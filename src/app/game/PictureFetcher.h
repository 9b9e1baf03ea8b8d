// Fetches pictures (avatars) without holding up the frame loop: http(s) on a thread of its own,
// files at once; results are handed over on the loop's thread by Poll().
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "render/RgbaImage.h"

namespace varnok {

class PictureFetcher {
public:
    static constexpr std::chrono::milliseconds TIMEOUT{5000};
    // A larger answer is no avatar.
    static constexpr std::size_t MAX_BYTES = 4 * 1024 * 1024;

    using Done = std::function<void(std::optional<RgbaImage>)>;

    PictureFetcher() = default;
    // Fetches still under way are dropped; their threads end on their own.
    ~PictureFetcher();
    PictureFetcher(const PictureFetcher&) = delete;
    PictureFetcher& operator=(const PictureFetcher&) = delete;

    // `uri`: "http://", "https://", "file://" or a plain path. `done` gets nothing on any
    // failure (no such file, a network error, an error status, not an image), once, in Poll().
    void Fetch(const std::string& uri, Done done);
    // https addresses are checked against these certificates instead of the system's.
    void SetTrustFile(std::string pemFile) { trustFile = std::move(pemFile); }
    // Hands over what has arrived.
    void Poll();
    bool Pending() const { return !pending.empty(); }

    // One fetch, shared with its thread.
    struct Request;

private:
    std::vector<std::shared_ptr<Request>> pending;
    std::string trustFile;
};

}  // namespace varnok
