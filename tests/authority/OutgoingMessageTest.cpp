// A message on its way out of the authority: decoded for a receiver at the same table, its text
// composed once and only for a receiver that asks for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authority/GameLink.h"
#include "authority/MessageCheck.h"
#include "authority/MessageCodecs.h"

namespace varnok {
namespace {

// Counts how often its text is written.
struct CountedForm {
    static constexpr MessageType TYPE = MessageType::ClearStich;
    int* composed = nullptr;
    std::string Compose() const {
        ++*composed;
        return "2";
    }
};

TEST(OutgoingMessage, TheTextIsComposedOnlyWhenAskedAndThenOnce) {
    int composed = 0;
    const CountedForm form{&composed};
    const OutgoingMessage message = OutgoingMessage::Of(MessageNumber(CountedForm::TYPE), form);
    EXPECT_EQ(message.Type(), MessageNumber(MessageType::ClearStich));
    ASSERT_NE(message.As<CountedForm>(), nullptr);
    EXPECT_EQ(message.As<CountedForm>(), &form) << "the receiver reads the sender's own struct";
    EXPECT_EQ(composed, 0) << "reading the decoded form writes no text";
    EXPECT_EQ(message.Text(), "2");
    EXPECT_EQ(message.Text(), "2");
    EXPECT_EQ(composed, 1);
}

TEST(OutgoingMessage, TheDecodedFormIsOnlyGivenAsTheCodecItWasSentAs) {
    const msg::StichPoints points{3, 57};
    const OutgoingMessage decoded = OutgoingMessage::Of(MessageNumber(msg::StichPoints::TYPE), points);
    EXPECT_EQ(decoded.As<msg::StichPoints>(), &points);
    EXPECT_EQ(decoded.As<msg::ClearStich>(), nullptr) << "another codec of the same shape";
    EXPECT_EQ(decoded.As<msg::CardPlayed>(), nullptr);

    const std::string text = "3,57";
    const OutgoingMessage plain(MessageNumber(msg::StichPoints::TYPE), text);
    EXPECT_EQ(plain.As<msg::StichPoints>(), nullptr) << "a message that came as text is read from it";
    EXPECT_EQ(&plain.Text(), &text) << "a given text is handed on, not copied";
}

// A sink that takes only text, as a transport or a log does.
class TextSink : public MessageSink {
public:
    void ProcessServerRequest(int messageType, const std::string& message) override {
        heard.push_back({messageType, message});
    }
    std::vector<GameMessage> heard;
};

TEST(OutgoingMessage, ASinkThatTakesTextHearsWhatTheComposedMessageSays) {
    msg::DealtHand hand;
    hand.cards = {0, 5, 9, 13, 20, 24, 30, 33, 35};
    hand.seat = 2;
    hand.firstPlayer = 1;
    msg::WeisText weis;
    weis.playerNo = 1;
    weis.value = 50;
    weis.quantity = 4;
    weis.bestCard = 8;
    weis.cards = {5, 6, 7, 8};

    TextSink sink;
    std::vector<GameMessage> expected;
    const auto send = [&](const auto& form) {
        using Form = std::decay_t<decltype(form)>;
        sink.ProcessServerMessage(OutgoingMessage::Of(MessageNumber(Form::TYPE), form));
        expected.push_back(msg::MakeMessage(form));
    };
    send(msg::CardPlayed{17, 3});
    send(msg::StichPoints{0, 157});
    send(hand);
    send(msg::ShowWeis{weis});
    send(msg::NewSpiel{});
    send(msg::WaitForTouch{2});

    EXPECT_EQ(sink.heard, expected);
    for (const GameMessage& heard : sink.heard)
        EXPECT_TRUE(CheckMessage(MessageDirection::ToClients, heard).IsValid()) << heard.messageType << " " << heard.message;
}

}  // namespace
}  // namespace varnok
