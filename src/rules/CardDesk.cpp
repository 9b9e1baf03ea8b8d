#include "rules/CardDesk.h"

#include <algorithm>
#include <new>
#include <random>

#include "rules/SplitMix64.h"

namespace varnok {
namespace {

std::array<std::string, CARD_COUNT> NamesInColorOrder(const char (&colors)[5]) {
    std::array<std::string, CARD_COUNT> names;
    int k = 0;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < RANK_COUNT; ++r) names[k++] = CardName(MakeCard(ColorIndex(colors[c]), r));
    return names;
}

}  // namespace

void Xoshiro256::Seed(std::uint64_t seed) {
    SplitMix64 spread(seed);
    for (auto& word : s_) word = spread.Next();
}

void Xoshiro256::SeedFromEntropy() {
    std::random_device device;
    for (auto& word : s_) word = (std::uint64_t{device()} << 32) ^ device();
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;  // the one state it cannot leave
}

const std::array<std::string, CARD_COUNT> CardDesk::cardNames = NamesInColorOrder("abcd");
const std::array<std::string, CARD_COUNT> CardDesk::cardNamesCoiifeur0 = NamesInColorOrder("adbc");
const std::array<std::string, CARD_COUNT> CardDesk::cardNamesCoiifeur1 = NamesInColorOrder("cbda");
const std::array<std::string, 9> CardDesk::CARD_COLORS = {"a", "b", "c", "d", "u", "o", "us", "os", "s"};
const std::array<std::string, 9> CardDesk::COIFFEUR_CARD_COLORS = {"a", "b", "c", "d", "o", "u", "us", "os", "s"};

CardDesk::CardDesk(int cardTypeValue, std::string_view sceneName, CardFactory factory,
                   std::optional<std::uint64_t> seed)
    : cardType(cardTypeValue), drawnCards_(static_cast<bool>(factory)) {
    if (seed) rng_.Seed(*seed);
    else rng_.SeedFromEntropy();
    spriteNames = "carddesk_" + std::to_string(cardType);
    if (sceneName == "SchieberScene" || sceneName == "DifferenzlerScene")
        creationOrder_ = &cardNames;
    else
        creationOrder_ = cardType == 0 ? &cardNamesCoiifeur0 : &cardNamesCoiifeur1;

    if (factory) owned_.reserve(CARD_COUNT);
    cardDesk.reserve(CARD_COUNT);
    for (const auto& name : *creationOrder_) {
        CardId id = *ParseCardName(name);
        Card* card = nullptr;
        if (factory) {
            owned_.push_back(factory(id));
            card = owned_.back().get();
        } else {
            card = new (plain_[id].bytes) Card(id);
        }
        // By name, not by creation count: the Coiffeur orders would pair a name with another
        // colour's face.
        card->imageIndex = PictureIndexOf(id);
        ++spriteVersion;
        byId_[id] = card;
        cardDesk.push_back(card);
    }
    Reset();
}

CardDesk::~CardDesk() {
    if (drawnCards_) return;  // the factory's cards go with owned_
    for (Card* card : byId_)
        if (card) card->~Card();
}

void CardDesk::SetSeed(std::uint64_t seed) { rng_.Seed(seed); }

void CardDesk::Reset() {
    currentPosition = 0;
    // Ascending name order is id order.
    for (int id = 0; id < CARD_COUNT; ++id) {
        Card* card = cardDesk[id] = byId_[id];
        card->points = 0;
        card->isBock = false;
        card->isPlayed = false;
        // Plain cards draw nothing: every round of a rules-only table spares 36 indirect calls.
        if (drawnCards_) card->OnReset();
    }
    Shuffle();
}

[[gnu::always_inline]] inline std::uint32_t CardDesk::Draw(std::uint32_t n) {
    // Lemire's multiply-shift with rejection: uniform and the same on every platform.
    std::uint64_t x = rng_() >> 32;
    std::uint64_t m = x * n;
    auto low = static_cast<std::uint32_t>(m);
    if (low < n) {
        std::uint32_t threshold = static_cast<std::uint32_t>(-n) % n;
        while (low < threshold) {
            x = rng_() >> 32;
            m = x * n;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<std::uint32_t>(m >> 32);
}

void CardDesk::Shuffle() {
    for (std::uint32_t n = static_cast<std::uint32_t>(cardDesk.size()); n >= 2; --n) {
        std::uint32_t i = Draw(n);
        std::swap(cardDesk[i], cardDesk[n - 1]);
    }
}


Card* CardDesk::GetCardByName(std::string_view name) const {
    auto id = ParseCardName(name);
    return id ? byId_[*id] : nullptr;
}

bool CardDesk::IsCardPlayed(std::string_view cardName) const {
    Card* card = GetCardByName(cardName);
    return card == nullptr || card->isPlayed;
}

}  // namespace varnok
