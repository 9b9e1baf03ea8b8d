// FNV-1a, 64 bits: the one hash behind the run signatures and message digests, which must come
// out the same on every machine and in every run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace varnok {

class Fnv1a {
public:
    static constexpr std::uint64_t OFFSET_BASIS = 0xCBF29CE484222325ull;
    static constexpr std::uint64_t PRIME = 0x100000001B3ull;

    // Goes on from a hash value reached before (a digest kept in a plain number).
    explicit Fnv1a(std::uint64_t state = OFFSET_BASIS) : hash(state) {}

    void AddByte(unsigned char byte) {
        hash ^= byte;
        hash *= PRIME;
    }
    void AddBytes(std::string_view bytes) {
        for (char c : bytes) AddByte(static_cast<unsigned char>(c));
    }
    // A whole number as 8 little-endian bytes.
    void AddInt(std::int64_t value) {
        auto bits = static_cast<std::uint64_t>(value);
        for (int i = 0; i < 8; ++i) {
            AddByte(static_cast<unsigned char>(bits & 0xFFu));
            bits >>= 8;
        }
    }

    std::uint64_t Value() const { return hash; }
    // 16 lower-case hexadecimal digits.
    std::string Hex() const {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
        return text;
    }

private:
    std::uint64_t hash;
};

}  // namespace varnok
