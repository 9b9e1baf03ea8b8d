// Frames on a game connection: a four-byte header (body length, library message id) and the
// body of one MyNetworkMessage; the reader takes bytes as they arrive and refuses bad frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "wire/MyNetworkMessage.h"

namespace varnok {

class FrameReader {
public:
    // The library message id of every game message.
    static constexpr std::uint16_t MESSAGE_ID = 1000;
    // Little-endian 16-bit body length, then little-endian 16-bit message id.
    static constexpr std::size_t HEADER_BYTES = 4;
    static constexpr std::size_t MAX_BODY_BYTES = MyNetworkMessage::MAX_BODY_BYTES;

    // Appends one framed message; false (nothing appended) when it cannot be sent.
    static bool AppendFrame(std::string& out, const MyNetworkMessage& message);

    // Takes the bytes that arrived and appends every message they complete to `out`. Stops at
    // the first bad frame: returns false, and every later call does nothing and returns false.
    bool Feed(std::span<const std::uint8_t> bytes, std::vector<MyNetworkMessage>& out);
    // The stream has ended; false when it ended inside a frame (the frame is truncated).
    bool Finish();

    bool Refused() const { return !error.empty(); }
    // Why the stream was refused; empty while it is not.
    const std::string& Error() const { return error; }
    // Bytes of an unfinished frame are waiting.
    bool InsideFrame() const { return !pending.empty(); }

private:
    bool Refuse(std::string why);

    std::vector<std::uint8_t> pending;  // at most one frame: header and body
    std::string error;
};

}  // namespace varnok
