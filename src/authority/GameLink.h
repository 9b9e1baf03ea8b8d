// The two directions between the game authority and the table clients. Offline both are direct
// calls; the local and online transports implement them for other devices.
#pragma once

#include <string>

namespace varnok {

// A message on its way out of the authority: its number with its decoded form, its text
// composed only when a receiver asks for it. A receiver at the same table reads the decoded
// form and nobody pays for writing and parsing the text; a transport or a log takes the text.
// It lives for the one call that hands it on: keep neither it nor what it points to.
class OutgoingMessage {
public:
    // A message that exists only as text.
    OutgoingMessage(int messageType, const std::string& message) : type(messageType), given(&message) {}
    // A decoded message; its text comes from `Codec::Compose()` on first use.
    template <typename Codec>
    static OutgoingMessage Of(int messageType, const Codec& decoded) {
        return OutgoingMessage(messageType, &decoded, &TagOf<Codec>,
                               [](const void* form) { return static_cast<const Codec*>(form)->Compose(); });
    }

    int Type() const { return type; }
    const std::string& Text() const {
        if (given) return *given;
        if (!composed) {
            composedText = compose(decoded);
            composed = true;
        }
        return composedText;
    }
    // The decoded form when the message was handed on as a Codec; nullptr otherwise (then read
    // the text).
    template <typename Codec>
    const Codec* As() const {
        return tag == &TagOf<Codec> ? static_cast<const Codec*>(decoded) : nullptr;
    }

private:
    using Compose = std::string (*)(const void*);
    template <typename Codec>
    static constexpr char TagOf = 0;

    OutgoingMessage(int messageType, const void* form, const char* formTag, Compose composeForm)
        : type(messageType), decoded(form), tag(formTag), compose(composeForm) {}

    int type;
    const std::string* given = nullptr;
    const void* decoded = nullptr;
    const char* tag = nullptr;
    Compose compose = nullptr;
    mutable bool composed = false;
    mutable std::string composedText;
};

// Authority -> every table client: a numbered message with its comma-separated payload.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void ProcessServerRequest(int messageType, const std::string& message) = 0;
    // The same message, decoded where the authority had it so; a sink that reads the decoded
    // forms overrides this, every other one gets the text.
    virtual void ProcessServerMessage(const OutgoingMessage& message) {
        ProcessServerRequest(message.Type(), message.Text());
    }
};

// Table client -> authority: a numbered request with its payload.
class RequestSink {
public:
    virtual ~RequestSink() = default;
    virtual void HandleGameRequest(int messageId, const std::string& message) = 0;
};

}  // namespace varnok
