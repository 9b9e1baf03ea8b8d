// SplitMix64: the one small generator for seeds and simulated choices.
#pragma once

#include <cstdint>

namespace varnok {

class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed) : state_(seed) {}

    std::uint64_t Next() { return Mix(state_ += GOLDEN_GAMMA); }
    // The first output of a generator seeded with `seed`: a seed spread over all 64 bits.
    static std::uint64_t Spread(std::uint64_t seed) { return Mix(seed + GOLDEN_GAMMA); }
    // A draw from 0..n-1 by multiply-shift; the bias below 2^-32 does not matter to a
    // simulated choice (the deal draws without bias on its own).
    std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(((Next() >> 32) * n) >> 32); }

private:
    static constexpr std::uint64_t GOLDEN_GAMMA = 0x9e3779b97f4a7c15ULL;
    static std::uint64_t Mix(std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    std::uint64_t state_;
};

}  // namespace varnok
