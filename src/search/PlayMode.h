// A trump mode as a compact code with its ranking and point tables, for the search's card masks.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "rules/Types.h"

namespace varnok {

// 0..3 a colour is trump; then Obenabe, Undenufe and the two Slaloms.
enum class TrumpfCode : std::uint8_t {
    A = 0, B = 1, C = 2, D = 3,
    OBENABE = 4, UNDENUFE = 5, SLALOM_OBEN = 6, SLALOM_UNTEN = 7,
};

// Which Schieber-like rules apply: only Differenzler lets a seat that cannot follow under-trump.
struct PlayMode {
    TrumpfCode code = TrumpfCode::A;
    bool differenzler = false;
    // The trump colour 0..3, or -1 in the direction modes.
    int trumpColor = 0;
    // Points of each card (the same in every trick; Slalom keeps its starting direction's).
    std::array<std::uint8_t, CARD_COUNT> points{};
    // Force of each card in a top-down trick and in a bottom-up trick.
    std::array<std::array<std::uint8_t, CARD_COUNT>, 2> force{};

    // The mode of a round code ("a".."d", "o", "u", "os", "us", and Coiffeur's "7a", "8u", ...).
    static std::optional<PlayMode> FromCode(std::string_view roundCode, bool differenzler);
    static PlayMode Of(TrumpfCode code, bool differenzler);

    // Trick 0..8 is played bottom-up (Undenufe, and every other Slalom trick).
    bool BottomUp(int trick) const {
        switch (code) {
            case TrumpfCode::UNDENUFE: return true;
            case TrumpfCode::SLALOM_OBEN: return (trick & 1) != 0;
            case TrumpfCode::SLALOM_UNTEN: return (trick & 1) == 0;
            default: return false;
        }
    }
    const std::array<std::uint8_t, CARD_COUNT>& ForceIn(int trick) const { return force[BottomUp(trick) ? 1 : 0]; }
    CardMask TrumpMask() const { return trumpColor >= 0 ? ColorMask(trumpColor) : 0; }
};

// The round code's text: "a".."d", "o", "u", "os", "us".
std::string_view TrumpfCodeText(TrumpfCode code);

}  // namespace varnok
