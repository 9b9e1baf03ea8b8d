// The two directions between the game authority and the table clients. Offline both are direct
// calls; the local and online transports implement them for other devices.
#pragma once

#include <string>

namespace varnok {

// Authority -> every table client: a numbered message with its comma-separated payload.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void ProcessServerRequest(int messageType, const std::string& message) = 0;
};

// Table client -> authority: a numbered request with its payload.
class RequestSink {
public:
    virtual ~RequestSink() = default;
    virtual void HandleGameRequest(int messageId, const std::string& message) = 0;
};

}  // namespace varnok
