// Frames on a game connection and the reader that takes them apart as bytes arrive.
#include "wire/FrameReader.h"

#include <algorithm>

namespace varnok {

bool FrameReader::AppendFrame(std::string& out, const MyNetworkMessage& message) {
    std::string body;
    if (!message.Serialize(body) || body.size() > MAX_BODY_BYTES) return false;
    const auto length = static_cast<std::uint32_t>(body.size());
    out.push_back(static_cast<char>(length & 0xFF));
    out.push_back(static_cast<char>(length >> 8));
    out.push_back(static_cast<char>(MESSAGE_ID & 0xFF));
    out.push_back(static_cast<char>(MESSAGE_ID >> 8));
    out += body;
    return true;
}

bool FrameReader::Refuse(std::string why) {
    error = std::move(why);
    pending.clear();
    pending.shrink_to_fit();
    return false;
}

bool FrameReader::Feed(std::span<const std::uint8_t> bytes, std::vector<MyNetworkMessage>& out) {
    if (Refused()) return false;
    std::size_t used = 0;
    while (used < bytes.size()) {
        // The header first, then exactly the body it announces: never more than one frame.
        std::size_t wanted = HEADER_BYTES;
        if (pending.size() >= HEADER_BYTES) wanted += pending[0] | (std::size_t{pending[1]} << 8);
        const std::size_t take = std::min(wanted - pending.size(), bytes.size() - used);
        pending.insert(pending.end(), bytes.begin() + static_cast<std::ptrdiff_t>(used),
                       bytes.begin() + static_cast<std::ptrdiff_t>(used + take));
        used += take;
        if (pending.size() == HEADER_BYTES) {
            const std::size_t length = pending[0] | (std::size_t{pending[1]} << 8);
            const unsigned id = pending[2] | (unsigned{pending[3]} << 8);
            if (id != MESSAGE_ID)
                return Refuse("frame with message id " + std::to_string(id) + ", not " +
                              std::to_string(MESSAGE_ID));
            if (length > MAX_BODY_BYTES)
                return Refuse("frame of " + std::to_string(length) + " bytes, more than " +
                              std::to_string(MAX_BODY_BYTES));
            if (length == 0) return Refuse("frame without a body");
            continue;
        }
        if (pending.size() < HEADER_BYTES) continue;
        const std::size_t length = pending[0] | (std::size_t{pending[1]} << 8);
        if (pending.size() < HEADER_BYTES + length) continue;
        std::string why;
        auto message = MyNetworkMessage::Deserialize(
            std::span<const std::uint8_t>(pending).subspan(HEADER_BYTES), &why);
        if (!message) return Refuse("malformed message: " + why);
        out.push_back(std::move(*message));
        pending.clear();
    }
    return true;
}

bool FrameReader::Finish() {
    if (Refused()) return false;
    if (!pending.empty())
        return Refuse("the connection ended " + std::to_string(pending.size()) +
                      " bytes into a frame");
    return true;
}

}  // namespace varnok
