// Two computer levels against each other on mirrored deals: every deal is played twice, the
// second time with the levels' seats swapped, so luck of the cards cancels out.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "search/StrongPlayer.h"

namespace varnok {

enum class PlayerLevel { RANDOM, NORMAL, STRONG };
std::optional<PlayerLevel> ParsePlayerLevel(std::string_view text);
const char* PlayerLevelName(PlayerLevel level);

struct DuelOptions {
    PlayerLevel a = PlayerLevel::STRONG;
    PlayerLevel b = PlayerLevel::NORMAL;
    int gameType = 0;
    int deals = 100;
    std::uint64_t seed = 1;
    StrongOptions strong;
    // Coiffeur: each deal seeds a whole game (every row of both teams played, the round's
    // points times its row's factor) instead of one round with every row open.
    bool coiffeurGames = false;
    // Deals played at once on separate threads; the result is the same for any number.
    int jobs = 1;
};

struct DuelResult {
    int deals = 0;
    // Schieber and Coiffeur: the points each level scored; Differenzler: the summed
    // differences to the announcements (lower is better).
    long long pointsA = 0, pointsB = 0;
    double pointsShareA = 0, ci95Low = 0, ci95High = 0;
    int gamesWonA = 0;  // deals whose two plays gave A more than B (Differenzler: a smaller difference)
    double meanDifferenceA = 0, meanDifferenceB = 0;  // Differenzler, per seat and round
    double msPerMoveMean = 0, msPerMoveP99 = 0;  // card choices of level A
    std::string signature;
};

// Plays the duel; `progress` hears after every deal (deals done, share so far).
DuelResult PlayDuel(const DuelOptions& options, const std::function<void(int, double)>& progress = {});

}  // namespace varnok
