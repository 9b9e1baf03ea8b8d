// The deck of 36 cards: creation orders, reset, uniform seeded shuffle and the deal order.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "rules/Card.h"

namespace varnok {

class CardDesk {
public:
    using CardFactory = std::function<std::unique_ptr<Card>(CardId id)>;

    static const std::array<std::string, CARD_COUNT> cardNames;
    static const std::array<std::string, CARD_COUNT> cardNamesCoiifeur0;
    static const std::array<std::string, CARD_COUNT> cardNamesCoiifeur1;
    static const std::array<std::string, 9> CARD_COLORS;
    static const std::array<std::string, 9> COIFFEUR_CARD_COLORS;

    // `sceneName` is the active table ("SchieberScene", "CoiffeurScene", "DifferenzlerScene");
    // it picks the creation order. The factory lets the table create its own card objects.
    // Without a seed the shuffles are seeded from the operating system's entropy.
    CardDesk(int cardType, std::string_view sceneName, CardFactory factory = {},
             std::optional<std::uint64_t> seed = std::nullopt);

    // Makes the following shuffles repeat exactly for this seed.
    void SetSeed(std::uint64_t seed);

    void Reset();
    void Shuffle();
    // The next card of the deal; nullptr after the 36th (a caller error).
    Card* GetNextCard();
    Card* GetCardByName(std::string_view name) const;
    bool IsCardPlayed(std::string_view cardName) const;
    bool IsCardPlayed(CardId id) const { return byId_[id]->isPlayed; }
    Card* GetCard(CardId id) const { return byId_[id]; }

    // The names of the creation order in use.
    const std::array<std::string, CARD_COUNT>& CreationOrder() const { return *creationOrder_; }

    std::vector<Card*> cardDesk;  // in deal order
    int currentPosition = 0;
    std::string spriteNames;
    int spriteVersion = 0;
    int cardType = 0;

private:
    // An unbiased draw from 0..n-1.
    std::uint32_t Draw(std::uint32_t n);

    std::vector<std::unique_ptr<Card>> owned_;
    std::array<Card*, CARD_COUNT> byId_{};
    const std::array<std::string, CARD_COUNT>* creationOrder_ = &cardNames;
    std::mt19937_64 rng_;
};

}  // namespace varnok
