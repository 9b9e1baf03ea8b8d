#include "web/Glicko.h"

#include <cmath>
#include <numbers>

namespace varnok::web {
namespace {

constexpr double SCALE = 173.7178;

double G(double phi) { return 1.0 / std::sqrt(1.0 + 3.0 * phi * phi / (std::numbers::pi * std::numbers::pi)); }

}  // namespace

Rating UpdateRating(const Rating& player, const std::vector<Outcome>& outcomes, double tau) {
    const double mu = (player.rating - 1500.0) / SCALE;
    const double phi = player.deviation / SCALE;
    const double sigma = player.volatility;
    if (outcomes.empty()) {
        const double grown = std::sqrt(phi * phi + sigma * sigma);
        return {player.rating, std::min(350.0, grown * SCALE), sigma};
    }
    double inverseV = 0;
    double delta = 0;
    for (const Outcome& o : outcomes) {
        const double muJ = (o.opponent.rating - 1500.0) / SCALE;
        const double g = G(o.opponent.deviation / SCALE);
        const double e = 1.0 / (1.0 + std::exp(-g * (mu - muJ)));
        inverseV += g * g * e * (1 - e);
        delta += g * (o.score - e);
    }
    const double v = 1.0 / inverseV;
    delta *= v;

    // The new volatility by the Illinois method.
    const double a = std::log(sigma * sigma);
    const auto f = [&](double x) {
        const double ex = std::exp(x);
        const double d = phi * phi + v + ex;
        return ex * (delta * delta - phi * phi - v - ex) / (2 * d * d) - (x - a) / (tau * tau);
    };
    double A = a;
    double B;
    if (delta * delta > phi * phi + v) {
        B = std::log(delta * delta - phi * phi - v);
    } else {
        int k = 1;
        while (f(a - k * tau) < 0 && k < 100) ++k;
        B = a - k * tau;
    }
    double fA = f(A);
    double fB = f(B);
    for (int i = 0; i < 100 && std::fabs(B - A) > 1e-6; ++i) {
        const double C = A + (A - B) * fA / (fB - fA);
        const double fC = f(C);
        if (fC * fB <= 0) {
            A = B;
            fA = fB;
        } else {
            fA /= 2;
        }
        B = C;
        fB = fC;
    }
    const double newSigma = std::exp(A / 2);
    const double phiStar = std::sqrt(phi * phi + newSigma * newSigma);
    const double newPhi = 1.0 / std::sqrt(1.0 / (phiStar * phiStar) + 1.0 / v);
    double sum = 0;
    for (const Outcome& o : outcomes) {
        const double muJ = (o.opponent.rating - 1500.0) / SCALE;
        const double g = G(o.opponent.deviation / SCALE);
        const double e = 1.0 / (1.0 + std::exp(-g * (mu - muJ)));
        sum += g * (o.score - e);
    }
    const double newMu = mu + newPhi * newPhi * sum;
    return {newMu * SCALE + 1500.0, newPhi * SCALE, newSigma};
}

}  // namespace varnok::web
