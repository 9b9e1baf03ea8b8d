// Checking received messages by number: valid, unknown and malformed, and transcript lines.
#include <gtest/gtest.h>

#include "authority/MessageCheck.h"

namespace varnok {
namespace {

constexpr MessageDirection OUT = MessageDirection::ToClients;
constexpr MessageDirection IN = MessageDirection::ToAuthority;

TEST(MessageCheckTest, AcceptsEveryFormOfAMessage) {
    const struct {
        MessageDirection direction;
        GameMessage message;
    } valid[] = {
        {OUT, {0, "a06,a20,b07,b30,c09,c50,d08,d10,d40,2,3"}},
        {OUT, {66, "a06,a20,b07,b30,c09,c50,d08,d10,d40,2,3"}},
        {OUT, {1, "c20,3"}},
        {OUT, {65, "c20,3"}},
        {OUT, {4, "us,3,4,1,3,1"}},
        {OUT, {4, "a,0,1,-1,1"}},
        {OUT, {4, "d,0"}},
        {OUT, {5, "312,0"}},
        {OUT, {6, "2"}},
        {OUT, {8, "1,125"}},
        {OUT, {10, "1000"}},
        {OUT, {11, "1,1,1,1,0,0,0,0"}},
        {OUT, {12, "5"}},
        {OUT, {13, "2,50,4,b07,0,b07,b08,b09,b10"}},
        {OUT, {14, "2,50,4,b07,0,b07,b08,b09,b10,3"}},
        {OUT, {15, "57,100,50,0,3,6,2"}},
        {OUT, {15, "3,0,12,40,1"}},
        {OUT, {16, ""}},
        {OUT, {17, ""}},
        {OUT, {18, "500,20,20,300,0,16,510,50,21,290,0,15,1"}},
        {OUT, {18, "2"}},
        {OUT, {18, "10,25,3,0,"}},
        {OUT, {19, "1"}},
        {OUT, {20, "-1,1,1"}},
        {OUT, {21, "3"}},
        {OUT, {24, "0"}},
        {OUT, {25, ""}},
        {OUT, {29, "2"}},
        {OUT, {30, "40,35,0,82,1"}},
        {OUT, {33, ""}},
        {OUT, {59, "Anna,Beat,Chris,Dora"}},
        {OUT, {62, "1,5,9,2,6,10,3,7,11,4,8,12,13,17,14,18,15,19,16,20"}},
        {OUT, {62, "0,1,2,3,10,11,12,13,20,21,22,23,30,31,32,33,4"}},
        {OUT, {63, ""}},
        {OUT, {999, "1"}},
        {IN, {17, ""}},
        {IN, {26, "hi, there"}},
        {IN, {27, ""}},
        {IN, {52, "b50,0"}},
        {IN, {52, "3,0"}},
        {IN, {53, "10,-"}},
        {IN, {54, ""}},
        {IN, {55, "whatever"}},
        {IN, {56, ""}},
        {IN, {57, "0,80"}},
        {IN, {58, "Hans"}},
        {IN, {60, ""}},
        {IN, {61, ""}},
        {IN, {64, ""}},
    };
    for (const auto& v : valid) {
        MessageCheck check = CheckMessage(v.direction, v.message);
        EXPECT_TRUE(check.IsValid())
            << v.message.messageType << " \"" << v.message.message << "\": " << check.error;
        ASSERT_NE(check.info, nullptr);
        EXPECT_EQ(check.info->number, v.message.messageType);
    }
    // The Coiffeur restore form: 32 numbers.
    std::string coiffeur = "0";
    for (int i = 1; i < 32; ++i) coiffeur += ",0";
    EXPECT_TRUE(CheckMessage(OUT, {62, coiffeur}).IsValid());
}

TEST(MessageCheckTest, ReportsUnknownNumbersAsUnknown) {
    for (const GameMessage& message : std::initializer_list<GameMessage>{
             {2, ""}, {7, "1"}, {22, ""}, {1000, "x"}, {-5, ""}, {52, "b50,0"}}) {
        MessageCheck check = CheckMessage(OUT, message);
        EXPECT_EQ(check.status, MessageCheck::Status::Unknown) << message.messageType;
        EXPECT_EQ(check.info, nullptr);
    }
    EXPECT_EQ(CheckMessage(IN, {0, "a06,a20,b07,b30,c09,c50,d08,d10,d40,2,3"}).status,
              MessageCheck::Status::Unknown);
    EXPECT_EQ(CheckMessage(IN, {999, "1"}).status, MessageCheck::Status::Unknown);
}

TEST(MessageCheckTest, ReportsMalformedPayloadsWithTheReason) {
    const struct {
        MessageDirection direction;
        GameMessage message;
        const char* reason;
    } cases[] = {
        {OUT, {0, "a06,a20,b07,b30,c09,c50,d08,d10,a06,2,3"}, "holds a06 twice"},
        {OUT, {1, "z20,3"}, "not a card name"},
        {OUT, {4, "a,0,1"}, "TrumpfSet: expected 5 or 6 fields"},
        {OUT, {15, "1,2,3"}, "SpielResult: expected 7 fields"},
        {OUT, {18, "1,2,3"}, "PartieResult: expected 13 fields"},
        {OUT, {62, "1"}, "RestoreScore: expected 20 fields"},
        {OUT, {16, "x"}, "message 16: expected an empty payload"},
        {OUT, {17, "x"}, "message 17"},
        {OUT, {999, "4"}, "YourSeat: field 0 (seat) \"4\" is not in 0..3"},
        {IN, {52, "9,0"}, "ClientCard: field 0 (card) \"9\" is not a card name"},
        {IN, {53, "11,-"}, "ClientTrumpf"},
        {IN, {57, "0"}, "ClientAnsage: expected 2 fields"},
        {IN, {27, "1"}, "message 27"},
    };
    for (const auto& c : cases) {
        MessageCheck check = CheckMessage(c.direction, c.message);
        EXPECT_EQ(check.status, MessageCheck::Status::Malformed)
            << c.message.messageType << " " << c.message.message;
        EXPECT_NE(check.error.find(c.reason), std::string::npos) << check.error;
    }
}

TEST(MessageCheckTest, DescribesMessagesForTheTranscript) {
    EXPECT_EQ(DescribeMessage(OUT, {13, "2,50,4,b07,0,b07,b08,b09,b10"}),
              "13 ShowWeis 2,50,4,b07,0,b07,b08,b09,b10");
    EXPECT_EQ(DescribeMessage(OUT, {16, ""}), "16 NewSpiel");
    EXPECT_EQ(DescribeMessage(IN, {17, ""}), "17 PlayOn");
    EXPECT_EQ(DescribeMessage(OUT, {7, "1"}), "7 unknown 1");
    EXPECT_EQ(DescribeMessage(OUT, {6, "9"}),
              "6 ClearStich 9  malformed: ClearStich: field 0 (winnerPlayer) \"9\" is not in 0..3");
}

}  // namespace
}  // namespace varnok
