// Deals the unseen cards to the other seats at random, consistent with what the seat knows.
#pragma once

#include <cstdint>

#include "rules/CardDesk.h"
#include "search/SeatKnowledge.h"

namespace varnok {

class DealSampler {
public:
    explicit DealSampler(const PublicRound& round) : round_(round) {}

    // A full state: the known cards where they are, the unseen ones dealt so that every seat
    // gets its number of cards and none a card it cannot hold.
    SearchState Sample(Xoshiro256& rng) const;

private:
    bool TryDeal(Xoshiro256& rng, SearchState& out) const;
    const PublicRound& round_;
};

}  // namespace varnok
