// Feeds arbitrary bytes, split into arbitrary pieces, to the frame reader of a game connection.
//
// Input: the first byte picks the piece length (1..64, so frames straddle reads); the rest is the
// stream. Every message the reader accepts must frame again and read back the same, and the
// game message readers run over what it delivers.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "authority/MessageCheck.h"
#include "wire/FrameReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnok;
    if (size < 1) return 0;
    const std::size_t piece = 1 + data[0] % 64;
    const std::span<const std::uint8_t> stream(data + 1, size - 1);

    FrameReader reader;
    std::vector<MyNetworkMessage> messages;
    std::size_t offset = 0;
    bool ok = true;
    while (offset < stream.size() && ok) {
        const std::size_t take = std::min(piece, stream.size() - offset);
        ok = reader.Feed(stream.subspan(offset, take), messages);
        offset += take;
    }
    if (ok != !reader.Refused()) std::abort();
    if (reader.Refused() && reader.Error().empty()) std::abort();  // a refusal says why
    if (ok) reader.Finish();

    // Whatever was accepted frames again, and that frame reads back to the same messages (a
    // number may arrive in a longer form than it needs, so the bytes may differ).
    std::string again;
    for (const MyNetworkMessage& message : messages) {
        if (!FrameReader::AppendFrame(again, message)) std::abort();
        const GameMessage game{message.messageType, message.message};
        (void)CheckMessage(MessageDirection::ToClients, game);
        (void)CheckMessage(MessageDirection::ToAuthority, game);
    }
    if (again.size() > stream.size()) std::abort();
    FrameReader second;
    std::vector<MyNetworkMessage> reread;
    if (!second.Feed(std::span(reinterpret_cast<const std::uint8_t*>(again.data()), again.size()),
                     reread) ||
        reread != messages || second.InsideFrame())
        std::abort();
    return 0;
}
