// How the client side sorts the server's frame numbers: what counts as lost, reordered or twice.
#include <gtest/gtest.h>

#include <vector>

#include "online/Connection.h"

namespace varnok::online {
namespace {

struct Case {
    const char* name;
    std::vector<std::uint64_t> arrivals;
    DeliveryCounts expected;
    std::uint64_t last;
};

TEST(SequenceCheck, SortsEveryFrameNumberAsNextLateOrSeen) {
    const std::vector<Case> cases = {
        {"in order", {1, 2, 3, 4}, {4, 0, 0, 0}, 4},
        {"a gap that stays open is lost", {1, 2, 5}, {3, 0, 2, 0}, 5},
        {"a late frame of a gap was reordered, not lost", {1, 3, 2, 4}, {4, 0, 0, 1}, 4},
        {"two late frames of one gap", {1, 4, 3, 2}, {4, 0, 0, 2}, 4},
        {"a resent frame is a duplicate", {1, 2, 2, 3, 1}, {5, 2, 0, 0}, 3},
        {"a late frame that comes twice: reordered once, then a duplicate", {1, 3, 2, 2}, {4, 1, 0, 1}, 3},
        {"a gap too wide to remember is still lost", {1, 10000}, {2, 0, 9998, 0}, 10000},
    };
    for (const Case& c : cases) {
        SequenceCheck check;
        DeliveryCounts counts;
        for (std::uint64_t s : c.arrivals) check.Arrive(s, counts);
        EXPECT_EQ(counts.received, c.expected.received) << c.name;
        EXPECT_EQ(counts.duplicated, c.expected.duplicated) << c.name;
        EXPECT_EQ(counts.lost, c.expected.lost) << c.name;
        EXPECT_EQ(counts.reordered, c.expected.reordered) << c.name;
        EXPECT_EQ(check.Last(), c.last) << c.name;
    }
}

TEST(SequenceCheck, OnlyTheNextNumbersAreDelivered) {
    SequenceCheck check;
    DeliveryCounts counts;
    EXPECT_EQ(check.Arrive(1, counts), SequenceCheck::Verdict::Next);
    EXPECT_EQ(check.Arrive(3, counts), SequenceCheck::Verdict::Next);
    EXPECT_EQ(check.Arrive(2, counts), SequenceCheck::Verdict::Late);
    EXPECT_EQ(check.Arrive(2, counts), SequenceCheck::Verdict::Seen);
    EXPECT_EQ(check.Arrive(3, counts), SequenceCheck::Verdict::Seen);
}

}  // namespace
}  // namespace varnok::online
