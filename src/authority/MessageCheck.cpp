// Dispatch of a received message number to the reader of its codec.
#include "authority/MessageCheck.h"

#include "authority/MessageCodecs.h"

namespace varnok {
namespace {

// The first form that reads wins; otherwise the first form's error is reported.
template <typename First, typename... Others>
std::string ReadError(const std::string& payload) {
    auto first = First::Read(payload);
    if (first) return {};
    if ((Others::Read(payload).IsOk() || ...)) return {};
    return first.Error();
}

std::string ReadToClients(MessageType type, const std::string& payload) {
    using namespace msg;
    switch (type) {
        case MessageType::DealtHand:
        case MessageType::DealtHandOnline:
            return ReadError<DealtHand>(payload);
        case MessageType::CardPlayed:
        case MessageType::CardPlayedOnline:
            return ReadError<CardPlayed>(payload);
        case MessageType::TrumpfSet:
            return ReadError<TrumpfSet, TrumpfSetDifferenzler>(payload);
        case MessageType::PartieStichPoints:
            return ReadError<PartieStichPoints>(payload);
        case MessageType::ClearStich:
            return ReadError<ClearStich>(payload);
        case MessageType::StichPoints:
            return ReadError<StichPoints>(payload);
        case MessageType::TargetPoints:
            return ReadError<TargetPoints>(payload);
        case MessageType::ColorFactors:
            return ReadError<ColorFactors>(payload);
        case MessageType::GameType:
            return ReadError<msg::GameType>(payload);
        case MessageType::ShowWeis:
            return ReadError<ShowWeis>(payload);
        case MessageType::RemoveWeis:
            return ReadError<RemoveWeis>(payload);
        case MessageType::SpielResult:
            return ReadError<SpielResult, SpielResultDifferenzler>(payload);
        case MessageType::NewSpiel:
            return ReadError<NewSpiel>(payload);
        case MessageType::CloseEndDialog:
            return ReadError<CloseEndDialog>(payload);
        case MessageType::PartieResult:
            return ReadError<PartieResult, PartieResultCoiffeur, PartieResultDifferenzler>(payload);
        case MessageType::AskCard:
            return ReadError<AskCard>(payload);
        case MessageType::AskTrumpf:
            return ReadError<AskTrumpf>(payload);
        case MessageType::NewStich:
            return ReadError<NewStich>(payload);
        case MessageType::WaitForTouch:
            return ReadError<WaitForTouch>(payload);
        case MessageType::NewPartie:
            return ReadError<NewPartie>(payload);
        case MessageType::AskAnsage:
            return ReadError<AskAnsage>(payload);
        case MessageType::Ansagen:
            return ReadError<Ansagen>(payload);
        case MessageType::NewPartieOnline:
            return ReadError<NewPartieOnline>(payload);
        case MessageType::PlayerNames:
            return ReadError<PlayerNames>(payload);
        case MessageType::RestoreScore:
            return ReadError<RestoreScore, RestoreScoreCoiffeur, RestoreScoreDifferenzler>(payload);
        case MessageType::ChooseSeat:
            return ReadError<ChooseSeat>(payload);
        case MessageType::YourSeat:
            return ReadError<YourSeat>(payload);
        default:
            return "no reader";
    }
}

std::string ReadToAuthority(MessageType type, const std::string& payload) {
    using namespace msg;
    switch (type) {
        case MessageType::PlayOn:
            return ReadError<PlayOn>(payload);
        case MessageType::Chat:
            return ReadError<Chat>(payload);
        case MessageType::Start:
            return ReadError<Start>(payload);
        case MessageType::ClientCard:
            return ReadError<ClientCard, ClientCardOnline>(payload);
        case MessageType::ClientTrumpf:
            return ReadError<ClientTrumpf>(payload);
        case MessageType::Touch:
            return ReadError<Touch>(payload);
        case MessageType::Receipt:
            return ReadError<Receipt>(payload);
        case MessageType::Heartbeat:
            return ReadError<Heartbeat>(payload);
        case MessageType::ClientAnsage:
            return ReadError<ClientAnsage>(payload);
        case MessageType::MyName:
            return ReadError<MyName>(payload);
        case MessageType::StopGame:
            return ReadError<StopGame>(payload);
        case MessageType::ContinueGame:
            return ReadError<ContinueGame>(payload);
        case MessageType::TakeSeat:
            return ReadError<TakeSeat>(payload);
        default:
            return "no reader";
    }
}

}  // namespace

MessageCheck CheckMessage(MessageDirection direction, const GameMessage& message) {
    MessageCheck check;
    check.info = FindMessage(message.messageType, direction);
    if (!check.info) return check;
    check.error = direction == MessageDirection::ToClients
                      ? ReadToClients(check.info->type, message.message)
                      : ReadToAuthority(check.info->type, message.message);
    check.status =
        check.error.empty() ? MessageCheck::Status::Valid : MessageCheck::Status::Malformed;
    return check;
}

std::string DescribeMessage(MessageDirection direction, const GameMessage& message) {
    MessageCheck check = CheckMessage(direction, message);
    std::string line = std::to_string(message.messageType);
    line += ' ';
    line += check.info ? check.info->name : std::string_view("unknown");
    if (!message.message.empty()) line += ' ' + message.message;
    if (check.status == MessageCheck::Status::Malformed) line += "  malformed: " + check.error;
    return line;
}

}  // namespace varnok
