// A round's trump mode with its ranking and point tables, for the search's card masks.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "rules/Types.h"

namespace varnok {

struct PlayMode {
    // The mode as chosen (a Slalom keeps its starting direction here).
    TrumpfCode code;
    // Only Differenzler lets a seat that cannot follow under-trump.
    bool differenzler = false;
    // The trump colour 0..3, or -1 in the direction modes.
    int trumpColor = -1;
    // Points of each card (the same in every trick; Slalom keeps its starting direction's).
    std::array<std::uint8_t, CARD_COUNT> points{};
    // Force of each card in a top-down trick and in a bottom-up trick.
    std::array<std::array<std::uint8_t, CARD_COUNT>, 2> force{};

    // The mode of a round code ("a".."d", "o", "u", "os", "us", and Coiffeur's "7a", "8u", ...).
    static std::optional<PlayMode> FromCode(std::string_view roundCode, bool differenzler);
    static PlayMode Of(TrumpfCode code, bool differenzler);

    // Trick 0..8 is played bottom-up (Undenufe, and every other Slalom trick).
    bool BottomUp(int trick) const { return code.IsSlalom() ? code.bottomUp != ((trick & 1) != 0) : code.bottomUp; }
    const std::array<std::uint8_t, CARD_COUNT>& ForceIn(int trick) const { return force[BottomUp(trick) ? 1 : 0]; }
    CardMask TrumpMask() const { return trumpColor >= 0 ? ColorMask(trumpColor) : 0; }

    bool operator==(const PlayMode&) const = default;
};

}  // namespace varnok
