// The body of one local-network game message and the packed integers and texts it is made of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace varnok {

// Body of the transport message: the game message's number and payload, and the sender's seat
// (requests from a device) or 0 (messages of the host).
struct MyNetworkMessage {
    // A text of this many bytes or more has no 16-bit count.
    static constexpr std::size_t MAX_TEXT_BYTES = 32767;
    // Packed number, count, text, packed number.
    static constexpr std::size_t MAX_BODY_BYTES = 5 + 2 + MAX_TEXT_BYTES + 5;

    int messageType = 0;
    std::string message;
    int playerNumber = 0;

    // Appends the body; false (and nothing appended) when the text is too long to count or a
    // number is negative.
    bool Serialize(std::string& out) const;
    // Reads a whole body: every byte must belong to it. Why it is refused, in `error`.
    static std::optional<MyNetworkMessage> Deserialize(std::span<const std::uint8_t> body,
                                                       std::string* error = nullptr);

    bool operator==(const MyNetworkMessage&) const = default;
};

// The packed unsigned 32-bit integer: one to five bytes by size.
void WritePackedUInt32(std::string& out, std::uint32_t value);
// Reads from `data` at `offset` (moved past it); nothing when the bytes end first or the lead
// byte names no form.
std::optional<std::uint32_t> ReadPackedUInt32(std::span<const std::uint8_t> data, std::size_t& offset);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view text);

}  // namespace varnok
