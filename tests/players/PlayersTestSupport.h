// Small fixtures for the computer-player tests: rounds dealt from card names and replayed.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "players/AISituation.h"
#include "rules/CardMasks.h"
#include "rules/Spiel.h"

namespace varnok::testing {

inline CardMask Cards(const std::string& names) {
    std::istringstream in(names);
    std::string name;
    CardMask mask = 0;
    while (in >> name) {
        auto id = ParseCardName(name);
        EXPECT_TRUE(id.has_value()) << name;
        if (id) mask |= Bit(*id);
    }
    return mask;
}

inline CardId Card(const std::string& name) { return *ParseCardName(name); }

// The card at a position of a list, "" for none.
inline std::string NameAt(CardMask list, int position) {
    if (position < 0) return "";
    for (int k = 0; list; ++k, list &= list - 1)
        if (k == position) return CardName(mask::Lowest(list));
    return "";
}

struct RoundSpec {
    int gameType = 0;
    // Hands given by name; cards nobody was given are dealt to the seats short of nine, in
    // ascending order, seat 0 first.
    std::array<std::string, 4> hands;
    std::string trumpf = "a";
    int trumpfPlayer = 0;
    int geber = 3;
    int schiebePlayer = -1;
    std::string played;
};

inline std::unique_ptr<AISituation> MakeRound(const RoundSpec& spec) {
    auto sit = std::make_unique<AISituation>(spec.gameType, 1);
    std::array<CardMask, 4> hands{};
    CardMask used = 0;
    for (int s = 0; s < 4; ++s) {
        hands[s] = Cards(spec.hands[s]);
        EXPECT_EQ(used & hands[s], 0u) << "a card is in two hands";
        used |= hands[s];
    }
    for (int s = 0; s < 4; ++s)
        for (CardId id = 0; id < CARD_COUNT && mask::Count(hands[s]) < 9; ++id)
            if (!(used & Bit(id))) {
                hands[s] |= Bit(id);
                used |= Bit(id);
            }
    sit->NewRound(hands, spec.geber);
    sit->spiel().schiebePlayer = spec.schiebePlayer;
    sit->SetTrumpf(spec.trumpf, spec.trumpfPlayer);
    std::istringstream in(spec.played);
    std::string name;
    while (in >> name) {
        auto error = sit->Play(Card(name));
        EXPECT_FALSE(error.has_value()) << *error;
    }
    return sit;
}

}  // namespace varnok::testing
