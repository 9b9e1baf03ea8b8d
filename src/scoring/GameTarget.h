// What a game is played to: a kind and a number, never a bare number whose meaning depends on
// the variant and the settings.
#pragma once

#include <string_view>

namespace varnok {

struct IntKey;

struct GameTarget {
    enum class Kind {
        Points,  // Schieber: the first team to reach `value` points wins, in the middle of a round too
        Rounds,  // Schieber: `value` rounds are played, then the higher total wins (team 1 on a tie)
        Games,   // Differenzler: the game lasts `value` rounds
    };

    Kind kind = Kind::Points;
    int value = 1000;
    bool operator==(const GameTarget&) const = default;

    // The meaning of a bare target number at a table of that game type with that stored target
    // choice (0 points, else rounds). The wire, the saved game, the room variables and the
    // preferences carry only the number and the choice; each reads it back through here.
    // A Coiffeur game plays its rows out whatever its target: it keeps the Schieber target
    // only to pass it on unchanged.
    static GameTarget Of(int gameType, int targetType, int value);

    // The stored preference holding a target of this kind; its bounds are those a new game
    // is begun with.
    static const IntKey& StoredKey(Kind kind);
    // The unit the texts name a target of this kind by ("points", "rounds", "games").
    static std::string_view UnitOf(Kind kind);

    bool CountsRounds() const { return kind != Kind::Points; }
    // Whether a new game may be begun with it (the bounds of its stored preference).
    bool InRange() const;
};

}  // namespace varnok
