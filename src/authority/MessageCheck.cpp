// Checking a received message with the codecs of its number, for receivers and transcripts.
#include "authority/MessageCheck.h"

#include "authority/MessageDispatcher.h"

namespace varnok {

MessageCheck CheckMessage(MessageDirection direction, const GameMessage& message) {
    static const MessageDispatcher toClients = MessageDispatcher::Checker(MessageDirection::ToClients);
    static const MessageDispatcher toAuthority =
        MessageDispatcher::Checker(MessageDirection::ToAuthority);
    const MessageDispatcher& checker =
        direction == MessageDirection::ToClients ? toClients : toAuthority;
    const MessageDispatcher::Result read = checker.Dispatch(message);
    MessageCheck check;
    check.info = read.info;
    check.error = read.error;
    switch (read.outcome) {
        case MessageDispatcher::Outcome::Handled: check.status = MessageCheck::Status::Valid; break;
        case MessageDispatcher::Outcome::Refused: check.status = MessageCheck::Status::Malformed; break;
        case MessageDispatcher::Outcome::Unhandled: check.status = MessageCheck::Status::Unknown; break;
    }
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
