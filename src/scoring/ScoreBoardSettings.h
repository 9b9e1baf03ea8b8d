// The stored settings a score board starts a table with, read in one place.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scoring/GameTarget.h"

namespace varnok {

class Localisation;
class Preferences;

// Plain values, so a host or a server can fill them from a room instead of the preferences.
// The defaults are those of an empty preference store.
struct ScoreBoardSettings {
    // Which board the table keeps: the variant forces its own game type and rules.
    enum class Kind { Schieber, Coiffeur, Differenzler };

    Kind kind = Kind::Schieber;
    int cardType = 0;
    int gameType = 0;
    // The stored target choice ("Targettype", 0 points, 1 rounds). Every variant keeps it, as
    // the saved game and the room pass it on; a Differenzler target's kind does not follow it.
    int targetType = 0;
    int gameMode = 0;
    int weisSetting = 0;
    GameTarget target;
    bool bigWeis = true;
    bool four678Weis = true;
    bool only3Colors = true;
    bool showTrustSmiley = true;
    std::vector<int> colorFactors{1, 1, 1, 1, 0, 0, 0, 0};
    // The own seat's name; empty keeps the board's default name.
    std::string myName;
    // The seat before the first round's dealer; unset, it is drawn from the entropy.
    std::optional<int> geber;
    bool operator==(const ScoreBoardSettings&) const = default;

    // What a bare target number (message 10, a file, a room) means with these settings.
    GameTarget TargetOf(int value) const { return GameTarget::Of(gameType, targetType, value); }

    // Reads every setting of a board of that kind from the stored preferences. The default
    // player name is the localised text "defaultPlayerName".
    static ScoreBoardSettings Read(const Preferences& preferences, const Localisation& texts,
                                   Kind kind);
    // The target a new game at a table of that game type is begun with: the stored choice
    // and the stored number of its kind.
    static GameTarget StoredTarget(const Preferences& preferences, int gameType);
    // The board kind of a table scene ("CoiffeurScene", "DifferenzlerScene", else Schieber).
    static Kind KindOfScene(std::string_view sceneName);
    // The factor list of a game type, in the order a b c d u o us os.
    static std::vector<int> ColorFactorsOf(int gameType, const Preferences& preferences);

    // Switches the display reads each time it draws, so a change shows at once.
    static bool ShowTrumpfCounter(const Preferences& preferences);
};

}  // namespace varnok
