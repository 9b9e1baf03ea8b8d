// Field splitting and number parsing shared by the message codecs.
#include <gtest/gtest.h>

#include "authority/MessageFields.h"

namespace varnok {
namespace {

TEST(MessageFieldsTest, ParsesOnlyTheShortestDecimalForm) {
    const struct {
        const char* text;
        bool ok;
        int value;
        bool outOfRange;
    } cases[] = {
        {"0", true, 0, false},
        {"7", true, 7, false},
        {"-1", true, -1, false},
        {"157", true, 157, false},
        {"2147483647", true, 2147483647, false},
        {"-2147483648", true, -2147483647 - 1, false},
        {"2147483648", false, 0, true},
        {"-2147483649", false, 0, true},
        {"99999999999999999999", false, 0, true},
        {"", false, 0, false},
        {"-", false, 0, false},
        {"+1", false, 0, false},
        {"01", false, 0, false},
        {"-0", false, 0, false},
        {"-01", false, 0, false},
        {" 1", false, 0, false},
        {"1 ", false, 0, false},
        {"1e3", false, 0, false},
        {"0x1", false, 0, false},
        {"--1", false, 0, false},
        {"1-", false, 0, false},
    };
    for (const auto& c : cases) {
        int value = 12345;
        bool outOfRange = false;
        EXPECT_EQ(ParseMessageInt(c.text, value, outOfRange), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(outOfRange, c.outOfRange) << '"' << c.text << '"';
        if (c.ok) EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(MessageFieldsTest, SplitsKeepingEmptyFields) {
    MessageFields empty("X", "");
    EXPECT_EQ(empty.Count(), 1u);
    EXPECT_TRUE(empty.ExpectEmpty());

    MessageFields fields("X", ",a,,b,");
    ASSERT_EQ(fields.Count(), 5u);
    EXPECT_EQ(fields.Text(0), "");
    EXPECT_EQ(fields.Text(1), "a");
    EXPECT_EQ(fields.Text(2), "");
    EXPECT_EQ(fields.Text(3), "b");
    EXPECT_EQ(fields.Text(4), "");
    EXPECT_FALSE(fields.ExpectEmpty());

    // Past the fields kept inline (16) every field is still there, in order, the empty ones too.
    for (int n : {16, 17, 40}) {
        std::string payload;
        for (int i = 0; i < n; ++i) payload += (i ? "," : "") + (i % 5 == 3 ? std::string() : std::to_string(i));
        MessageFields many("X", payload);
        ASSERT_EQ(many.Count(), static_cast<std::size_t>(n)) << n;
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(many.Text(i), i % 5 == 3 ? "" : std::to_string(i)) << n << " fields, field " << i;
        EXPECT_EQ(many.Text(n), "");
    }
}

TEST(MessageFieldsTest, KeepsTheFirstFaultAndNamesTheField) {
    MessageFields fields("CardPlayed", "x99,7");
    EXPECT_EQ(fields.Card(0, "card"), 0);
    EXPECT_EQ(fields.Seat(1, "seat"), 0);
    ASSERT_TRUE(fields.Failed());
    EXPECT_EQ(fields.Error().text, "CardPlayed: field 0 (card) \"x99\" is not a card name");
}

TEST(MessageFieldsTest, ReportsMissingFieldsAndRanges) {
    MessageFields missing("AskTrumpf", "1");
    missing.Seat(1, "seat");
    EXPECT_EQ(missing.Error().text, "AskTrumpf: field 1 (seat) is missing");

    MessageFields range("AskTrumpf", "-2");
    range.SeatOrNone(0, "schiebePlayer");
    EXPECT_EQ(range.Error().text, "AskTrumpf: field 0 (schiebePlayer) \"-2\" is not in -1..3");
}

TEST(MessageFieldsTest, ShortensHugeFieldsInTheDiagnostic) {
    std::string huge(10000, '9');
    MessageFields fields("TargetPoints", huge);
    fields.Int(0, "targetPoints");
    ASSERT_TRUE(fields.Failed());
    EXPECT_LT(fields.Error().text.size(), 120u);
    EXPECT_NE(fields.Error().text.find("is too large"), std::string::npos);
}

TEST(MessageFieldsTest, BuilderJoinsWithCommas) {
    EXPECT_EQ(PayloadBuilder().Take(), "");
    EXPECT_EQ(PayloadBuilder().Text("").Take(), "");
    EXPECT_EQ(PayloadBuilder().Int(1).Text("").Take(), "1,");
    EXPECT_EQ(PayloadBuilder().Int(-1).Card(0).Card(35).Take(), "-1,a06,d50");
}

}  // namespace
}  // namespace varnok
