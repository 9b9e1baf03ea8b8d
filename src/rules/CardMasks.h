// Card lists as 64-bit masks: counting, the lowest and highest card, the k-th card, positions.
#pragma once

#include <bit>
#include <cstdint>

#include "rules/Types.h"

namespace varnok {
namespace mask {

namespace detail {
// Set once at start from the processor's feature bits; false until then, which only means the
// portable count is taken.
extern const bool HAS_POPCNT;
// pdep where it is one fast instruction (BMI2, and not the early AMD cores that run it as a
// long microcode loop).
extern const bool HAS_FAST_PDEP;
}  // namespace detail

// The number of cards in a mask. The release build runs on any x86-64, where the compiler may
// not emit popcnt; the processor's answer picks the instruction at run time.
inline int Count(CardMask m) {
#if defined(__x86_64__) && !defined(__POPCNT__)
    if (detail::HAS_POPCNT) [[likely]] {
        std::uint64_t n;
        asm("popcnt %1, %0" : "=r"(n) : "rm"(m) : "cc");
        return static_cast<int>(n);
    }
#endif
    return std::popcount(m);
}

// The lowest and highest card of a non-empty mask (bsf/bsr exist on every x86-64).
inline CardId Lowest(CardMask m) { return static_cast<CardId>(__builtin_ctzll(m)); }
inline CardId Highest(CardMask m) { return static_cast<CardId>(63 - __builtin_clzll(m)); }

// The card at a position in ascending order, or -1 past the end (or for a negative position).
inline int Nth(CardMask m, int position) {
    if (position < 0 || position >= 64) return -1;
#if defined(__x86_64__)
    if (detail::HAS_FAST_PDEP) [[likely]] {
        std::uint64_t deposited;
        asm("pdep %2, %1, %0" : "=r"(deposited) : "r"(std::uint64_t{1} << position), "rm"(m));
        return deposited ? Lowest(deposited) : -1;
    }
#endif
    for (; m; m &= m - 1, --position)
        if (position == 0) return Lowest(m);
    return -1;
}

// The position of a card in ascending order, or -1 when the mask does not hold it.
inline int PositionOf(CardMask m, CardId card) {
    if (!(m & Bit(card))) return -1;
    return Count(m & (Bit(card) - 1));
}

// Visits the cards in ascending order.
template <typename F>
void ForEach(CardMask m, F&& visit) {
    for (; m; m &= m - 1) visit(Lowest(m));
}

}  // namespace mask
}  // namespace varnok
