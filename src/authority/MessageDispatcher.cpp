// One receiver's message dispatch: the route of each number and the one place that tells.
#include "authority/MessageDispatcher.h"

#include "platform/Debug.h"

namespace varnok {

// Routes each received number to the codec forms registered for it and reports whatever no handler
// took. Registration first checks that the codec belongs to the number, then files the form under
// it. Dispatch finds the route by array lookup, tries its forms in order, and calls the reporter
// once at the end unless one of them read the payload. Register everything before dispatching,
// since a running Dispatch holds references into the route vectors.
MessageDispatcher::MessageDispatcher(MessageDirection messageDirection, std::string receiverName)
    : direction(messageDirection), receiver(std::move(receiverName)) {}

void MessageDispatcher::Require(bool isForm, int number) const {
    if (isForm) return;
    throw std::logic_error(receiver + ": that codec is no form of message " + std::to_string(number) + " " +
                           std::string(DirectionName(direction)));
}

// The number is used as an index unchecked, so it must lie in 0..999.
void MessageDispatcher::Add(int number, Form form) {
    short& slot = routeOf[static_cast<std::size_t>(number)];
    if (slot == 0) {
        Route route;
        route.info = FindMessage(number, direction);
        routes.push_back(std::move(route));
        // Stored as position plus one, because the zero-filled array uses 0 for no route: the
        // first number registered gets 1 and lives in routes[0].
        slot = static_cast<short>(routes.size());
    }
    routes[static_cast<std::size_t>(slot - 1)].forms.push_back(std::move(form));
}

bool MessageDispatcher::Handles(int number) const {
    return number >= 0 && number < NUMBER_LIMIT && routeOf[static_cast<std::size_t>(number)] != 0;
}

MessageDispatcher::Result MessageDispatcher::Dispatch(int number, std::string_view payload) const {
    Result result;
    if (Handles(number)) {
        const Route& route = routes[static_cast<std::size_t>(routeOf[number] - 1)];
        result.info = route.info;
        bool tried = false;
        std::string error;
        for (const Form& form : route.forms) {
            if (form.when && !form.when()) continue;
            // Only the first tried form writes to result.error; later ones fill the scratch
            // string. If TrumpfSet and then TrumpfSetDifferenzler refuse, the caller sees
            // TrumpfSet's reason.
            if (form.run(payload, tried ? error : result.error)) {
                result.outcome = Outcome::Handled;
                result.error.clear();
                return result;
            }
            tried = true;
        }
        // If every condition was false, nothing was tried and the outcome stays Unhandled.
        if (tried) result.outcome = Outcome::Refused;
    } else {
        result.info = FindMessage(number, direction);
    }
    if (reporter) reporter(*this, number, payload, result);
    return result;
}

void MessageDispatcher::ReportToDebug(const MessageDispatcher& dispatcher, int number,
                                      std::string_view payload, const Result& result) {
    const std::string_view name = result.info ? result.info->name : std::string_view("unknown");
    if (result.outcome == Outcome::Refused)
        Debug::LogError(dispatcher.Receiver() + ": message " + std::to_string(number) + " " +
                        std::string(name) + " refused: " + result.error + " (payload \"" +
                        std::string(payload) + "\")");
    else if (result.outcome == Outcome::Unhandled)
        Debug::LogFormat("{}: message {} {} ignored", dispatcher.Receiver(), number, name);
}

MessageDispatcher MessageDispatcher::Checker(MessageDirection direction) {
    MessageDispatcher checker(direction, "MessageCheck");
    checker.SetReporter({});
    msg::ForEachForm(direction, [&]<typename Codec>(MessageType number) {
        // Captures nothing, so the stored handlers hold no reference to the local checker after it
        // is returned.
        checker.On<Codec>(number, [](const Codec&) {});
    });
    return checker;
}

}  // namespace varnok
