// The online server's frame and body reader: whatever it accepts encodes back to a frame it
// reads again as the same value, and no input costs more than its limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "online/Wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnok::wire;
    const Limits limits;
    // Fed in two pieces split at a point the input chooses, so every split is tried.
    const std::size_t split = size ? data[0] % (size + 1) : 0;
    FrameReader reader(limits);
    std::vector<Value> values;
    const std::span<const std::uint8_t> all(data, size);
    if (reader.Feed(all.subspan(0, split), values)) reader.Feed(all.subspan(split), values);
    for (const Value& v : values) {
        std::string frame;
        if (!AppendFrame(v, frame, limits.maxBodyBytes)) std::abort();
        FrameReader again(limits);
        std::vector<Value> back;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(frame.data());
        if (!again.Feed(std::span(bytes, frame.size()), back) || back.size() != 1 || !(back[0] == v)) std::abort();
    }
    // The body alone, as a datagram would bring it.
    std::string error;
    (void)DecodeBody(all, limits, error);
    return 0;
}
