// Most constrained cards first, each to a seat drawn by its free places; a dead end starts over.
#include "search/DealSampler.h"

#include <algorithm>
#include <array>

namespace varnok {

bool DealSampler::TryDeal(Xoshiro256& rng, SearchState& out) const {
    out = round_.state;
    std::array<int, 4> free{};
    for (int seat = 0; seat < 4; ++seat)
        free[seat] = round_.handSize[seat] - __builtin_popcountll(out.hands[seat]);
    std::array<CardId, CARD_COUNT> cards;
    std::array<int, CARD_COUNT> choices{};
    int n = 0;
    for (CardMask m = round_.unseen; m; m &= m - 1) {
        const auto card = static_cast<CardId>(__builtin_ctzll(m));
        int count = 0;
        for (int seat = 0; seat < 4; ++seat)
            if (free[seat] > 0 && !(round_.cannotHold[seat] & Bit(card))) ++count;
        choices[card] = count;
        cards[n++] = card;
    }
    // Shuffle, then a stable order by the number of seats that may hold the card.
    for (int i = n - 1; i > 0; --i) std::swap(cards[i], cards[rng() % (i + 1)]);
    std::stable_sort(cards.begin(), cards.begin() + n, [&](CardId a, CardId b) { return choices[a] < choices[b]; });
    for (int i = 0; i < n; ++i) {
        const CardId card = cards[i];
        int total = 0;
        for (int seat = 0; seat < 4; ++seat)
            if (free[seat] > 0 && !(round_.cannotHold[seat] & Bit(card))) total += free[seat];
        if (total == 0) return false;
        int pick = static_cast<int>(rng() % total);
        for (int seat = 0; seat < 4; ++seat) {
            if (free[seat] <= 0 || (round_.cannotHold[seat] & Bit(card))) continue;
            if (pick < free[seat]) {
                out.hands[seat] |= Bit(card);
                --free[seat];
                break;
            }
            pick -= free[seat];
        }
    }
    return true;
}

SearchState DealSampler::Sample(Xoshiro256& rng) const {
    SearchState out;
    for (int attempt = 0; attempt < 200; ++attempt)
        if (TryDeal(rng, out)) return out;
    // The knowledge leaves almost no deal open: fill the places in card order, then by seat.
    out = round_.state;
    std::array<int, 4> free{};
    for (int seat = 0; seat < 4; ++seat)
        free[seat] = round_.handSize[seat] - __builtin_popcountll(out.hands[seat]);
    for (CardMask m = round_.unseen; m; m &= m - 1) {
        const auto card = static_cast<CardId>(__builtin_ctzll(m));
        int target = -1;
        for (int seat = 0; seat < 4 && target < 0; ++seat)
            if (free[seat] > 0 && !(round_.cannotHold[seat] & Bit(card))) target = seat;
        for (int seat = 0; seat < 4 && target < 0; ++seat)
            if (free[seat] > 0) target = seat;
        out.hands[target] |= Bit(card);
        --free[target];
    }
    return out;
}

}  // namespace varnok
