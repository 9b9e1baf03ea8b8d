// A small table for rule tests: deals named cards to seats and plays tricks as the client does.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/RoundTable.h"

namespace varnok::test {

inline CardId Id(const std::string& name) {
    auto id = ParseCardName(name);
    EXPECT_TRUE(id.has_value()) << name;
    return id.value_or(0);
}

inline std::vector<std::string> Names(const std::vector<Card*>& cards) {
    std::vector<std::string> names;
    for (const Card* c : cards) names.push_back(c->name());
    return names;
}

struct Table {
    explicit Table(int gameType = 0) : table(gameType, 7) { table.NewSpiel(); }

    Spiel& spiel() { return *table.spiel; }
    PlayerController& seat(int s) { return *table.seats[s]; }
    Card* card(const std::string& name) { return table.desk.GetCardByName(name); }

    void Give(int s, const std::vector<std::string>& names) {
        for (const auto& n : names) table.GiveCard(s, Id(n));
    }
    // Sets the mode directly, without melds or factors.
    void Mode(const std::string& trumpf, const std::string& original = "") {
        spiel().trumpfColor = TrumpfCode::FromText(trumpf);
        spiel().originalTrumpfColor = TrumpfCode::FromText(original.empty() ? trumpf : original);
    }
    // Adds a trick led by `vorhand` with the named cards; they need not be in any hand.
    Stich& Trick(int vorhand, const std::vector<std::string>& names) {
        spiel().InitNewStich();
        Stich& s = spiel().stiche.back();
        for (size_t i = 0; i < names.size(); ++i) {
            Card* c = card(names[i]);
            c->playerNumber = (vorhand + static_cast<int>(i)) % 4;
            s.AddCard(c);
            s.ShowWinnerCard(s.GetWinnerPlayer());
        }
        return s;
    }

    RoundTable table;
};

}  // namespace varnok::test
