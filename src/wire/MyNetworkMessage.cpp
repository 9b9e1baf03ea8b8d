// The body of one local-network game message and the packed integers and texts it is made of.
#include "wire/MyNetworkMessage.h"

namespace varnok {

namespace {

void Put(std::string& out, std::uint32_t byte) { out.push_back(static_cast<char>(byte & 0xFF)); }

}  // namespace

void WritePackedUInt32(std::string& out, std::uint32_t value) {
    if (value <= 240) {
        Put(out, value);
    } else if (value <= 2287) {
        Put(out, (value - 240) / 256 + 241);
        Put(out, (value - 240) % 256);
    } else if (value <= 67823) {
        Put(out, 249);
        Put(out, (value - 2288) / 256);
        Put(out, (value - 2288) % 256);
    } else if (value <= 16777215) {
        Put(out, 250);
        for (int k = 0; k < 3; ++k) Put(out, value >> (8 * k));
    } else {
        Put(out, 251);
        for (int k = 0; k < 4; ++k) Put(out, value >> (8 * k));
    }
}

std::optional<std::uint32_t> ReadPackedUInt32(std::span<const std::uint8_t> data, std::size_t& offset) {
    if (offset >= data.size()) return std::nullopt;
    const std::uint32_t lead = data[offset];
    const std::size_t left = data.size() - offset - 1;
    const auto at = [&](std::size_t k) { return static_cast<std::uint32_t>(data[offset + 1 + k]); };
    std::uint32_t value = 0;
    std::size_t used = 0;
    if (lead <= 240) {
        value = lead;
    } else if (lead <= 248) {
        if (left < 1) return std::nullopt;
        value = (lead - 241) * 256 + at(0) + 240;
        used = 1;
    } else if (lead == 249) {
        if (left < 2) return std::nullopt;
        value = at(0) * 256 + at(1) + 2288;
        used = 2;
    } else if (lead == 250) {
        if (left < 3) return std::nullopt;
        value = at(0) | (at(1) << 8) | (at(2) << 16);
        used = 3;
    } else if (lead == 251) {
        if (left < 4) return std::nullopt;
        value = at(0) | (at(1) << 8) | (at(2) << 16) | (at(3) << 24);
        used = 4;
    } else {
        return std::nullopt;
    }
    offset += 1 + used;
    return value;
}

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        if (byte < 0x80) {
            ++i;
            continue;
        } else if ((byte & 0xE0) == 0xC0) {
            length = 2;
            code = byte & 0x1F;
        } else if ((byte & 0xF0) == 0xE0) {
            length = 3;
            code = byte & 0x0F;
        } else if ((byte & 0xF8) == 0xF0) {
            length = 4;
            code = byte & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        const std::uint32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

bool MyNetworkMessage::Serialize(std::string& out) const {
    if (message.size() > MAX_TEXT_BYTES || messageType < 0 || playerNumber < 0) return false;
    WritePackedUInt32(out, static_cast<std::uint32_t>(messageType));
    const auto count = static_cast<std::uint32_t>(message.size());
    Put(out, count);
    Put(out, count >> 8);
    out += message;
    WritePackedUInt32(out, static_cast<std::uint32_t>(playerNumber));
    return true;
}

std::optional<MyNetworkMessage> MyNetworkMessage::Deserialize(std::span<const std::uint8_t> body,
                                                              std::string* error) {
    const auto refuse = [&](const char* why) -> std::optional<MyNetworkMessage> {
        if (error) *error = why;
        return std::nullopt;
    };
    std::size_t offset = 0;
    MyNetworkMessage read;
    auto type = ReadPackedUInt32(body, offset);
    if (!type) return refuse("the message type is cut off or badly packed");
    if (*type > 0x7FFFFFFF) return refuse("the message type is out of range");
    read.messageType = static_cast<int>(*type);
    if (body.size() - offset < 2) return refuse("the text count is cut off");
    const std::size_t count = body[offset] | (static_cast<std::size_t>(body[offset + 1]) << 8);
    offset += 2;
    if (count > MAX_TEXT_BYTES) return refuse("the text count is too large");
    if (body.size() - offset < count) return refuse("the text is cut off");
    read.message.assign(reinterpret_cast<const char*>(body.data() + offset), count);
    offset += count;
    if (!IsValidUtf8(read.message)) return refuse("the text is not UTF-8");
    auto player = ReadPackedUInt32(body, offset);
    if (!player) return refuse("the player number is cut off or badly packed");
    if (*player > 0x7FFFFFFF) return refuse("the player number is out of range");
    read.playerNumber = static_cast<int>(*player);
    if (offset != body.size()) return refuse("bytes follow the message");
    return read;
}

}  // namespace varnok
