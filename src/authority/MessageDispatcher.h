// One receiver's message dispatch: each number of the message table, its codec, its handler.
//
// A receiver (the authority, the table client, a transport) registers one handler per codec
// form it handles and passes every received message to Dispatch(). Dispatch reads the payload
// with the codec and hands the decoded struct on; nothing else in the receiver reads payloads or
// names wire numbers. Two outcomes are decided here and only here:
//   - a number that is unknown, or that this receiver has no handler for, is ignored;
//   - a payload that the codec refuses reaches no handler, so it changes nothing.
// Each such message is told to the reporter once (by default a diagnostic line).
//
//     MessageDispatcher requests(MessageDirection::ToAuthority, "Server");
//     requests.On<msg::MyName>([&](const msg::MyName& name) { ... });
//     requests.On<msg::ClientTrumpf>([&](const msg::ClientTrumpf& t) { ... });
//     requests.Dispatch(messageId, payload);
//
// Handlers may send messages that come back into the same dispatcher before Dispatch returns
// (the offline authority and client call each other directly); that is safe. Registering while
// a dispatch is running is not.
#pragma once

#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "authority/MessageForms.h"
#include "authority/MessageTable.h"

namespace varnok {

class MessageDispatcher {
public:
    enum class Outcome {
        Handled,    // a form read the payload and its handler ran
        Unhandled,  // unknown number, no handler here, or no form applies now: ignored
        Refused,    // the payload was refused by the form that applies: nothing ran
    };

    struct Result {
        Outcome outcome = Outcome::Unhandled;
        const MessageInfo* info = nullptr;  // nullptr for a number the table does not know
        std::string error;                  // why the payload was refused

        bool IsHandled() const { return outcome == Outcome::Handled; }
    };

    // Told about every message that was not handled, once per Dispatch.
    using Reporter = std::function<void(const MessageDispatcher& dispatcher, int number,
                                        std::string_view payload, const Result& result)>;
    // When a form may be tried; an empty condition always holds.
    using Condition = std::function<bool()>;

    // `receiver` names this dispatcher in diagnostic lines ("GameController").
    MessageDispatcher(MessageDirection direction, std::string receiver);

    // `handler(const Codec&)` runs for every message of number `Codec::TYPE` that Codec reads.
    // A number with several forms (MessageForms.h) registers one handler per form it expects,
    // each with the condition under which that form applies; at dispatch the forms are tried in
    // the order registered, among those whose condition holds, and the first that reads wins
    // (refused: the first tried form's reason). A codec that is not a form of the number in
    // this direction is a programming error: std::logic_error.
    template <typename Codec, typename Handler>
    MessageDispatcher& On(Handler&& handler, Condition when = {}) {
        return On<Codec>(Codec::TYPE, std::forward<Handler>(handler), std::move(when));
    }

    // The same for a number that shares another number's codec (65, 66).
    template <typename Codec, typename Handler>
    MessageDispatcher& On(MessageType number, Handler&& handler, Condition when = {}) {
        static_assert(std::is_invocable_v<Handler&, const Codec&>, "a handler takes the codec's struct");
        Require(IsFormOf<Codec>(number), MessageNumber(number));
        Form form;
        form.when = std::move(when);
        form.run = [handler = std::forward<Handler>(handler)](std::string_view payload,
                                                              std::string& error) mutable {
            auto read = Codec::Read(payload);
            if (!read) {
                error = read.Error();
                return false;
            }
            handler(read.Value());
            return true;
        };
        Add(MessageNumber(number), std::move(form));
        return *this;
    }

    // A dispatcher that knows every form of every number of the direction, each with a handler
    // that does nothing, and tells nobody: it only tells whether a payload reads.
    static MessageDispatcher Checker(MessageDirection direction);

    // Whether a handler is registered for the number.
    bool Handles(int number) const;

    Result Dispatch(int number, std::string_view payload) const;
    Result Dispatch(const GameMessage& message) const {
        return Dispatch(message.messageType, message.message);
    }

    // Replaces the reporter; an empty one tells nobody.
    void SetReporter(Reporter newReporter) { reporter = std::move(newReporter); }
    // The default: a refused payload is an error line, an unhandled message a plain line.
    static void ReportToDebug(const MessageDispatcher& dispatcher, int number, std::string_view payload,
                              const Result& result);

    MessageDirection Direction() const { return direction; }
    const std::string& Receiver() const { return receiver; }

    // Whether Codec is one of the forms of `number` in `direction`.
    template <typename Codec>
    static bool IsFormOf(MessageDirection direction, MessageType number) {
        bool found = false;
        msg::ForEachForm(direction, [&]<typename Form>(MessageType formNumber) {
            if constexpr (std::is_same_v<Form, Codec>)
                if (formNumber == number) found = true;
        });
        return found;
    }

private:
    // Wire numbers run from 0 to 999.
    static constexpr int NUMBER_LIMIT = 1000;

    struct Form {
        Condition when;
        std::function<bool(std::string_view payload, std::string& error)> run;
    };
    struct Route {
        const MessageInfo* info = nullptr;
        std::vector<Form> forms;
    };

    template <typename Codec>
    bool IsFormOf(MessageType number) const {
        return IsFormOf<Codec>(direction, number);
    }
    void Require(bool isForm, int number) const;
    void Add(int number, Form form);

    MessageDirection direction;
    std::string receiver;
    Reporter reporter = ReportToDebug;
    std::vector<Route> routes;
    std::array<short, NUMBER_LIMIT> routeOf{};  // index into routes + 1; 0 without a route
};

}  // namespace varnok
