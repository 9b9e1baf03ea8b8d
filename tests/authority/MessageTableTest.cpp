// The message table: wire numbers, directions and lookups.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "authority/MessageTable.h"

namespace varnok {
namespace {

constexpr MessageDirection OUT = MessageDirection::ToClients;
constexpr MessageDirection IN = MessageDirection::ToAuthority;

// The wire ids are durable: a changed number or direction breaks every other device.
TEST(MessageTableTest, HoldsExactlyTheWireNumbersOfEachDirection) {
    // Number 17 stands in both sets, so a number alone does not identify a message; the pair of
    // number and direction does.
    const std::set<int> toClients = {0,  1,  4,  5,  6,  8,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                                     19, 20, 21, 24, 25, 29, 30, 33, 59, 62, 63, 65, 66, 999};
    const std::set<int> toAuthority = {17, 26, 27, 52, 53, 54, 55, 56, 57, 58, 60, 61, 64};
    std::set<int> seenOut, seenIn;
    for (const MessageInfo& info : AllMessages()) {
        EXPECT_EQ(info.number, MessageNumber(info.type)) << info.name;
        // Whatever is not OUT is booked as a request, so the two sets together cover the whole
        // table.
        auto& seen = info.direction == OUT ? seenOut : seenIn;
        // The sets would swallow a repeated entry, and the comparison below would still pass; the
        // result of insert is what reveals a number listed twice in one direction.
        EXPECT_TRUE(seen.insert(info.number).second) << "listed twice: " << info.number;
        EXPECT_FALSE(info.layout.empty()) << info.name;
    }
    // Equality works both ways: a number missing from the table fails as well as an added one.
    EXPECT_EQ(seenOut, toClients);
    EXPECT_EQ(seenIn, toAuthority);
}

TEST(MessageTableTest, NamesAreUnique) {
    // Names must differ across both directions too, so the two entries numbered 17 need separate
    // names.
    std::set<std::string_view> names;
    for (const MessageInfo& info : AllMessages())
        EXPECT_TRUE(names.insert(info.name).second) << info.name;
}

TEST(MessageTableTest, FindsByNumberAndDirection) {
    const struct {
        int number;
        MessageDirection direction;
        const char* name;
    } cases[] = {
        {0, OUT, "DealtHand"},  {17, OUT, "CloseEndDialog"}, {17, IN, "PlayOn"},
        {52, IN, "ClientCard"}, {53, IN, "ClientTrumpf"},    {66, OUT, "DealtHandOnline"},
        {999, OUT, "YourSeat"}, {62, OUT, "RestoreScore"},   {64, IN, "TakeSeat"},
    };
    for (const auto& c : cases) {
        const MessageInfo* info = FindMessage(c.number, c.direction);
        // ASSERT leaves the test here on a failed lookup, before the pointer is dereferenced
        // below.
        ASSERT_NE(info, nullptr) << c.number;
        EXPECT_EQ(info->name, c.name);
        EXPECT_EQ(info->direction, c.direction);
    }
}

TEST(MessageTableTest, UnknownNumbersAndWrongDirectionsAreNotFound) {
    // Gaps between used numbers, a negative one, and both neighbours of 999.
    for (int number : {2, 3, 7, 9, 22, 23, 28, 31, 32, -1, 1000, 998})
        EXPECT_EQ(FindMessage(number, OUT), nullptr) << number;
    // A request number is unknown to a client and an authority message unknown to the authority.
    EXPECT_EQ(FindMessage(52, OUT), nullptr);
    // Both numbers exist towards the clients, so this fails if the lookup compares the number
    // alone.
    EXPECT_EQ(FindMessage(0, IN), nullptr);
    EXPECT_EQ(FindMessage(999, IN), nullptr);
}

}  // namespace
}  // namespace varnok
