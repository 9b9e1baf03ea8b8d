// Checking any received message against its codec, for receivers and transcripts.
#pragma once

#include <string>

#include "authority/MessageTable.h"

namespace varnok {

struct MessageCheck {
    enum class Status { Valid, Unknown, Malformed };
    Status status = Status::Unknown;
    const MessageInfo* info = nullptr;  // nullptr when the number is unknown
    std::string error;                  // why a malformed payload was refused

    bool IsValid() const { return status == Status::Valid; }
};

// Reads the payload with the codec of its number. Where the layout depends on the variant
// (4, 15, 18, 62) or the carrier (26, 52) any of its forms is accepted.
MessageCheck CheckMessage(MessageDirection direction, const GameMessage& message);

// One transcript line: "13 ShowWeis 2,50,4,b07,0,b07,b08,b09,b10" ("16 NewSpiel" when empty),
// "7 unknown 1" for an unknown number, "malformed: <reason>" appended to a refused payload.
std::string DescribeMessage(MessageDirection direction, const GameMessage& message);

}  // namespace varnok
