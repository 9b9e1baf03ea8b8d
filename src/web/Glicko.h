// Glicko-2 ratings on the familiar scale (1500, RD 350), one rating period per game.
#pragma once

#include <vector>

namespace varnok::web {

struct Rating {
    double rating = 1500.0;
    double deviation = 350.0;
    double volatility = 0.06;
};

struct Outcome {
    Rating opponent;
    double score;  // 1 won, 0.5 even, 0 lost
};

constexpr double GLICKO_TAU = 0.5;
// Computer seats play at a fixed strength; they are never updated.
constexpr Rating COMPUTER_RATING{1500.0, 200.0, 0.06};

Rating UpdateRating(const Rating& player, const std::vector<Outcome>& outcomes, double tau = GLICKO_TAU);

}  // namespace varnok::web
