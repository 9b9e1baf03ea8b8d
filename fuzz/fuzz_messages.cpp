// Feeds arbitrary (number, payload) pairs to every message reader.
//
// Input: two bytes select the number (mostly a known one), the rest is the payload. Besides not
// crashing, every payload a reader accepts must compose back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "authority/MessageCheck.h"
#include "authority/MessageCodecs.h"

namespace {

using namespace varnok;
using namespace varnok::msg;

template <typename Codec>
void ReadAndCompose(const std::string& payload) {
    Result<Codec> read = Codec::Read(payload);
    if (!read) {
        if (read.Error().empty()) std::abort();  // a refusal must say why
        return;
    }
    if (read->Compose() != payload) {
        std::fprintf(stderr, "round trip broke: \"%s\" -> \"%s\"\n", payload.c_str(),
                     read->Compose().c_str());
        std::abort();
    }
    Result<Codec> again = Codec::Read(read->Compose());
    if (!again || !(again.Value() == read.Value())) std::abort();
}

// Touches and receipts drop their payload, so only reading is checked.
template <typename Codec>
void ReadOnly(const std::string& payload) {
    if (!Codec::Read(payload)) std::abort();
}

void EveryReader(const std::string& p) {
    ReadAndCompose<WeisText>(p);
    ReadAndCompose<DealtHand>(p);
    ReadAndCompose<CardPlayed>(p);
    ReadAndCompose<TrumpfSet>(p);
    ReadAndCompose<TrumpfSetDifferenzler>(p);
    ReadAndCompose<PartieStichPoints>(p);
    ReadAndCompose<ClearStich>(p);
    ReadAndCompose<StichPoints>(p);
    ReadAndCompose<TargetPoints>(p);
    ReadAndCompose<ColorFactors>(p);
    ReadAndCompose<GameType>(p);
    ReadAndCompose<ShowWeis>(p);
    ReadAndCompose<RemoveWeis>(p);
    ReadAndCompose<SpielResult>(p);
    ReadAndCompose<SpielResultDifferenzler>(p);
    ReadAndCompose<NewSpiel>(p);
    ReadAndCompose<CloseEndDialog>(p);
    ReadAndCompose<PartieResult>(p);
    ReadAndCompose<PartieResultCoiffeur>(p);
    ReadAndCompose<PartieResultDifferenzler>(p);
    ReadAndCompose<AskCard>(p);
    ReadAndCompose<AskTrumpf>(p);
    ReadAndCompose<NewStich>(p);
    ReadAndCompose<WaitForTouch>(p);
    ReadAndCompose<NewPartie>(p);
    ReadAndCompose<AskAnsage>(p);
    ReadAndCompose<Ansagen>(p);
    ReadAndCompose<NewPartieOnline>(p);
    ReadAndCompose<PlayerNames>(p);
    ReadAndCompose<RestoreScore>(p);
    ReadAndCompose<RestoreScoreCoiffeur>(p);
    ReadAndCompose<RestoreScoreDifferenzler>(p);
    ReadAndCompose<ChooseSeat>(p);
    ReadAndCompose<YourSeat>(p);
    ReadAndCompose<PlayOn>(p);
    ReadAndCompose<Chat>(p);
    ReadAndCompose<OnlineChat>(p);
    ReadAndCompose<Start>(p);
    ReadAndCompose<ClientCard>(p);
    ReadAndCompose<ClientCardOnline>(p);
    ReadAndCompose<ClientTrumpf>(p);
    ReadOnly<Touch>(p);
    ReadOnly<Receipt>(p);
    ReadAndCompose<Heartbeat>(p);
    ReadAndCompose<ClientAnsage>(p);
    ReadAndCompose<MyName>(p);
    ReadAndCompose<StopGame>(p);
    ReadAndCompose<ContinueGame>(p);
    ReadAndCompose<TakeSeat>(p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::span<const MessageInfo> all = AllMessages();
    int number;
    // Mostly a known number so the dispatch is exercised; otherwise any number at all.
    if (data[0] < 224)
        number = all[data[1] % all.size()].number;
    else
        number = static_cast<int>(static_cast<std::int8_t>(data[1])) * 8 + (data[0] & 7);
    GameMessage message{number, std::string(reinterpret_cast<const char*>(data + 2), size - 2)};

    for (MessageDirection direction :
         {MessageDirection::ToClients, MessageDirection::ToAuthority}) {
        MessageCheck check = CheckMessage(direction, message);
        if ((check.info == nullptr) != (check.status == MessageCheck::Status::Unknown))
            std::abort();
        if (check.status == MessageCheck::Status::Malformed && check.error.empty()) std::abort();
        (void)DescribeMessage(direction, message);
    }
    EveryReader(message.message);
    return 0;
}
