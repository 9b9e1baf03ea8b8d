// The deck of 36 cards: creation orders, reset, uniform seeded shuffle and the deal order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "rules/Card.h"

namespace varnok {

// xoshiro256**: small, fast and statistically strong; seeded through SplitMix64.
class Xoshiro256 {
public:
    void Seed(std::uint64_t seed);
    // Seeds from the operating system's entropy.
    void SeedFromEntropy();
    std::uint64_t operator()() {
        const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
        const std::uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = Rotl(s_[3], 45);
        return result;
    }

private:
    static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t s_[4] = {1, 2, 3, 4};
};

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
    ~CardDesk();
    // The plain cards live inside the deck: it stays where it was made.
    CardDesk(const CardDesk&) = delete;
    CardDesk& operator=(const CardDesk&) = delete;

    // Makes the following shuffles repeat exactly for this seed.
    void SetSeed(std::uint64_t seed);

    void Reset();
    void Shuffle();
    // The next card of the deal; nullptr after the 36th (a caller error).
    Card* GetNextCard() {
        if (currentPosition >= static_cast<int>(cardDesk.size())) return nullptr;
        return cardDesk[currentPosition++];
    }
    Card* GetCardByName(std::string_view name) const;
    bool IsCardPlayed(std::string_view cardName) const;
    bool IsCardPlayed(CardId id) const { return GetCard(id)->isPlayed; }
    Card* GetCard(CardId id) const {
        // A plain card's place follows from its id; no need to read the table of pointers.
        return drawnCards_ ? byId_[id] : PlainCard(id);
    }

    // The picture of a card in a "carddesk_" set. Every set holds its faces in name order, so
    // at every table and in every deck a card shows its own colour and rank, whatever order
    // the cards were created in.
    static int PictureIndexOf(CardId id) { return static_cast<int>(id); }

    // The names of the creation order in use.
    const std::array<std::string, CARD_COUNT>& CreationOrder() const { return *creationOrder_; }

    std::vector<Card*> cardDesk;  // in deal order
    int currentPosition = 0;
    std::string spriteNames;
    int spriteVersion = 0;
    int cardType = 0;

private:
    bool drawnCards_ = false;  // the factory's cards (a table's) show their reset
    // An unbiased draw from 0..n-1.
    std::uint32_t Draw(std::uint32_t n);

    std::vector<std::unique_ptr<Card>> owned_;  // the factory's cards
    // Without a factory the 36 cards are plain and sit here side by side, in id order: a round
    // walks them all, and a table of the rules alone then keeps its cards in its own memory.
    struct alignas(Card) CardSlot {
        std::byte bytes[sizeof(Card)];
    };
    std::array<CardSlot, CARD_COUNT> plain_;
    Card* PlainCard(CardId id) const {
        return std::launder(reinterpret_cast<Card*>(const_cast<std::byte*>(plain_[id].bytes)));
    }
    std::array<Card*, CARD_COUNT> byId_{};
    const std::array<std::string, CARD_COUNT>* creationOrder_ = &cardNames;
    Xoshiro256 rng_;
};

}  // namespace varnok
