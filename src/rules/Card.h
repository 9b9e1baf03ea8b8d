// One of the 36 card objects: the rule fields, and hooks the table draws.
#pragma once

#include <string>

#include "rules/Types.h"

namespace varnok {

class Card {
public:
    explicit Card(CardId cardId) : id(cardId) {}
    virtual ~Card() = default;
    Card(const Card&) = delete;
    Card& operator=(const Card&) = delete;

    const std::string& name() const { return CardName(id); }
    char Color() const { return ColorLetterOf(id); }
    int Value() const { return RankValueOf(id); }

    const CardId id;
    int points = 0;
    bool isBock = false;
    bool isPlayed = false;
    int playerNumber = -1;
    int imageIndex = 0;  // picture of the set, which holds the faces by name (colour * 9 + rank)

    // Display hooks; the rule objects only announce what the table shows.
    virtual void OnReset() {}               // white tint, turned to the bottom centre, off the table
    virtual void SetNormalTint() {}
    virtual void SetLosingTint() {}
    virtual void SetBockMark(bool /*shown*/) {}
};

}  // namespace varnok
