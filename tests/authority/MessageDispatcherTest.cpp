// The message dispatcher: routes from the table to the codecs, forms by condition, the one path
// for ignored and refused messages, and the forms table against the message table.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "authority/MessageDispatcher.h"

namespace varnok {
namespace {

constexpr MessageDirection OUT = MessageDirection::ToClients;
constexpr MessageDirection IN = MessageDirection::ToAuthority;
using Outcome = MessageDispatcher::Outcome;

// Every report the dispatcher makes, as "number outcome".
struct Reports {
    std::vector<std::string> lines;
    MessageDispatcher::Reporter Reporter() {
        return [this](const MessageDispatcher&, int number, std::string_view payload,
                      const MessageDispatcher::Result& result) {
            lines.push_back(std::to_string(number) + " " +
                            (result.outcome == Outcome::Refused ? "refused" : "unhandled") + " " +
                            std::string(payload));
        };
    }
};

TEST(MessageFormsTest, EveryNumberOfTheTableHasItsFormsAndNoFormIsOutsideIt) {
    for (MessageDirection direction : {OUT, IN}) {
        std::set<int> withForms;
        msg::ForEachForm(direction, [&]<typename Codec>(MessageType number) {
            const MessageInfo* info = FindMessage(MessageNumber(number), direction);
            EXPECT_NE(info, nullptr) << MessageNumber(number) << " has a form but is not listed "
                                     << DirectionName(direction);
            withForms.insert(MessageNumber(number));
            // A codec serves its own number; only the game server's copies borrow one.
            if (Codec::TYPE != number) {
                EXPECT_TRUE(number == MessageType::CardPlayedOnline || number == MessageType::DealtHandOnline)
                    << MessageNumber(number) << " reads with the codec of " << MessageNumber(Codec::TYPE);
            }
        });
        for (const MessageInfo& info : AllMessages())
            if (info.direction == direction)
                EXPECT_TRUE(withForms.count(info.number)) << info.name << " has no codec";
    }
}

TEST(MessageDispatcherTest, HandsTheDecodedMessageToItsHandler) {
    MessageDispatcher dispatcher(OUT, "test");
    std::vector<msg::StichPoints> got;
    dispatcher.On<msg::StichPoints>([&](const msg::StichPoints& points) { got.push_back(points); });
    const auto result = dispatcher.Dispatch(8, "3,125");
    EXPECT_TRUE(result.IsHandled());
    ASSERT_NE(result.info, nullptr);
    EXPECT_EQ(result.info->name, "StichPoints");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (msg::StichPoints{3, 125}));
    EXPECT_TRUE(dispatcher.Handles(8));
    EXPECT_FALSE(dispatcher.Handles(6));
}

TEST(MessageDispatcherTest, IgnoredAndRefusedMessagesReachNoHandlerAndAreToldOnce) {
    MessageDispatcher dispatcher(IN, "test");
    Reports reports;
    dispatcher.SetReporter(reports.Reporter());
    int handled = 0;
    dispatcher.On<msg::ClientCard>([&](const msg::ClientCard&) { ++handled; });
    dispatcher.On<msg::Start>([&](const msg::Start&) { ++handled; });

    const struct {
        int number;
        const char* payload;
        Outcome outcome;
        bool known;  // the table knows the number in this direction
    } cases[] = {
        {52, "a06,4", Outcome::Refused, true},                                     // seat out of range
        {52, "", Outcome::Refused, true},      {27, "x", Outcome::Refused, true},  // start carries nothing
        {53, "1,-", Outcome::Unhandled, true},  // known, but not handled here
        {77, "1", Outcome::Unhandled, false},   // unknown number
        {0, "", Outcome::Unhandled, false},     // a number of the other direction
        {-1, "", Outcome::Unhandled, false},   {5000, "", Outcome::Unhandled, false},
    };
    for (const auto& c : cases) {
        reports.lines.clear();
        const auto result = dispatcher.Dispatch(c.number, c.payload);
        const std::string label = std::to_string(c.number) + " \"" + c.payload + "\"";
        EXPECT_EQ(result.outcome, c.outcome) << label;
        EXPECT_EQ(result.info != nullptr, c.known) << label;
        EXPECT_EQ(result.error.empty(), c.outcome != Outcome::Refused) << label;
        const std::string told = std::to_string(c.number) +
                                 (c.outcome == Outcome::Refused ? " refused " : " unhandled ") + c.payload;
        EXPECT_EQ(reports.lines, std::vector<std::string>{told}) << label;
    }
    EXPECT_EQ(handled, 0);

    reports.lines.clear();
    EXPECT_TRUE(dispatcher.Dispatch(52, "a06,0").IsHandled());
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(reports.lines.empty());
}

TEST(MessageDispatcherTest, TheFormWhoseConditionHoldsReadsAndNoOtherIsTried) {
    bool differenzler = false;
    MessageDispatcher dispatcher(OUT, "test");
    Reports reports;
    dispatcher.SetReporter(reports.Reporter());
    std::vector<std::string> got;
    dispatcher.On<msg::TrumpfSet>([&](const msg::TrumpfSet& t) { got.push_back("S " + t.trumpfColor); },
                                  [&] { return !differenzler; });
    dispatcher.On<msg::TrumpfSetDifferenzler>(
        [&](const msg::TrumpfSetDifferenzler& t) { got.push_back("D " + t.trumpfColor); },
        [&] { return differenzler; });

    EXPECT_TRUE(dispatcher.Dispatch(4, "a,0,1,-1,1,1").IsHandled());
    // The Differenzler form is not tried at a Schieber table, even though it would read.
    EXPECT_EQ(dispatcher.Dispatch(4, "d,0").outcome, Outcome::Refused);
    differenzler = true;
    EXPECT_TRUE(dispatcher.Dispatch(4, "d,0").IsHandled());
    EXPECT_EQ(dispatcher.Dispatch(4, "a,0,1,-1,1,1").outcome, Outcome::Refused);
    EXPECT_EQ(got, (std::vector<std::string>{"S a", "D d"}));
    EXPECT_EQ(reports.lines.size(), 2u);
}

TEST(MessageDispatcherTest, WithoutConditionsTheFirstFormThatReadsWins) {
    MessageDispatcher dispatcher(OUT, "test");
    std::vector<std::string> got;
    dispatcher.On<msg::PartieResult>([&](const msg::PartieResult&) { got.push_back("Schieber"); });
    dispatcher.On<msg::PartieResultCoiffeur>(
        [&](const msg::PartieResultCoiffeur&) { got.push_back("Coiffeur"); });
    dispatcher.On<msg::PartieResultDifferenzler>(
        [&](const msg::PartieResultDifferenzler&) { got.push_back("Differenzler"); });
    EXPECT_TRUE(dispatcher.Dispatch(18, "2").IsHandled());
    EXPECT_TRUE(dispatcher.Dispatch(18, "10,25,3,0,").IsHandled());
    EXPECT_TRUE(dispatcher.Dispatch(18, "500,20,20,300,0,16,510,50,21,290,0,15,1").IsHandled());
    EXPECT_EQ(got, (std::vector<std::string>{"Coiffeur", "Differenzler", "Schieber"}));
    // Refused by all: the reason is the first form's.
    const auto refused = dispatcher.Dispatch(18, "x");
    EXPECT_EQ(refused.outcome, Outcome::Refused);
    EXPECT_EQ(refused.error, msg::PartieResult::Read("x").Error());
}

TEST(MessageDispatcherTest, ANumberSharingACodecIsRoutedApart) {
    MessageDispatcher dispatcher(OUT, "test");
    std::vector<std::string> got;
    dispatcher.On<msg::CardPlayed>([&](const msg::CardPlayed&) { got.push_back("local"); });
    dispatcher.On<msg::CardPlayed>(MessageType::CardPlayedOnline,
                                   [&](const msg::CardPlayed&) { got.push_back("online"); });
    EXPECT_TRUE(dispatcher.Dispatch(65, "c20,3").IsHandled());
    EXPECT_TRUE(dispatcher.Dispatch(1, "c20,3").IsHandled());
    EXPECT_EQ(got, (std::vector<std::string>{"online", "local"}));
}

TEST(MessageDispatcherTest, ACodecThatIsNoFormOfTheNumberIsRefusedAtRegistration) {
    MessageDispatcher clients(OUT, "test");
    MessageDispatcher authority(IN, "test");
    const auto nothing = [](const auto&) {};
    // A request codec on the client side, and a client message at the authority.
    EXPECT_THROW(clients.On<msg::ClientCard>(nothing), std::logic_error);
    EXPECT_THROW(authority.On<msg::AskCard>(nothing), std::logic_error);
    // The right direction but the wrong number.
    EXPECT_THROW(authority.On<msg::ClientCard>(MessageType::ClientTrumpf, nothing), std::logic_error);
    EXPECT_THROW(clients.On<msg::CardPlayed>(MessageType::DealtHandOnline, nothing), std::logic_error);
    // 17 is a form in both directions, with a codec of each.
    EXPECT_NO_THROW(clients.On<msg::CloseEndDialog>(nothing));
    EXPECT_NO_THROW(authority.On<msg::PlayOn>(nothing));
    EXPECT_FALSE(clients.Handles(52));
}

TEST(MessageDispatcherTest, AHandlerMayDispatchAgainBeforeItReturns) {
    // Offline the authority's message makes the client answer at once, and so on.
    MessageDispatcher dispatcher(OUT, "test");
    std::vector<int> order;
    dispatcher.On<msg::NewStich>([&](const msg::NewStich& stich) {
        order.push_back(stich.vorhandPlayer);
        if (stich.vorhandPlayer < 3)
            dispatcher.Dispatch(msg::MakeMessage(msg::NewStich{stich.vorhandPlayer + 1}));
        order.push_back(-stich.vorhandPlayer);
    });
    dispatcher.Dispatch(21, "1");
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, -3, -2, -1}));
}

TEST(MessageDispatcherTest, TheCheckerReadsEveryFormOfBothDirections) {
    const MessageDispatcher toClients = MessageDispatcher::Checker(OUT);
    const MessageDispatcher toAuthority = MessageDispatcher::Checker(IN);
    for (const MessageInfo& info : AllMessages()) {
        const MessageDispatcher& checker = info.direction == OUT ? toClients : toAuthority;
        EXPECT_TRUE(checker.Handles(info.number)) << info.name;
    }
    EXPECT_TRUE(toClients.Dispatch(62, "0,1,2,3,10,11,12,13,20,21,22,23,30,31,32,33,4").IsHandled());
    EXPECT_EQ(toClients.Dispatch(62, "0,1,2").outcome, Outcome::Refused);
    EXPECT_TRUE(toAuthority.Dispatch(52, "3,0").IsHandled());  // the online form
}

}  // namespace
}  // namespace varnok
