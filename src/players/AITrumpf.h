// The computer trump choice for Schieber and Coiffeur: scores every mode of a hand and names one
// or passes.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace varnok {

class AITable;
class PlayerController;

class AITrumpf {
public:
    // Score of each mode, in the order the choice walks them.
    struct ModeScores {
        std::array<std::string_view, 7> keys{};
        std::array<int, 7> scores{};
        int count = 0;
        int undenufeRaw = 0;  // U before halving
        int obenabeRaw = 0;   // O before halving
        std::array<int, 4> colorCounts{};
        int colorsHeld = 0;
    };

    // A mode key ("a".."d", "u", "o", "us", "os"; in Coiffeur possibly led by the row digit "7" or
    // "8"), or "X" for a pass. A Schieber pass sets the round's `schiebePlayer` to the seat, a
    // Coiffeur pass its `coiffeurHasGeschoben` entry. In Coiffeur the table's factor list is the
    // deciding team's open rows.
    static std::string SetTrumpfColor(PlayerController& seat, AITable& table);

    // The factor entry at the last position of `trumpfColor` in the mode list; 1 when it is not
    // in the list, 0 when the list of factors is shorter than that position.
    static int GetTrumpfFactor(std::string_view trumpfColor, const AITable& table);
    // The last position of `trumpfColor` in the mode list, 1 when it is not in it.
    static int GetCoiffeurTrumpfFactor(std::string_view trumpfColor,
                                       const std::array<std::string, 9>& cardColors);

    // Steps 1 to 4 of the choice: the scores of one hand.
    static ModeScores ScoreHand(const PlayerController& seat, bool coiffeur);
};

}  // namespace varnok
