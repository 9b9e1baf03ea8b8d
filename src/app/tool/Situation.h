// The checks a described situation must pass whichever command describes it, so that no two
// commands disagree on what can happen at a table.
#pragma once

#include <string>
#include <vector>

#include "scoring/GameTarget.h"

namespace varnok::tool {

// A mode played in a game type: a Coiffeur row digit only in Coiffeur, a colour in Differenzler.
void CheckModeForGame(int gameType, const std::string& trumpf, const char* field);

// The mode of one trick ("trumpf") must be what the round's mode as chosen ("originalTrumpf")
// plays: the same mode without the row digit, or either direction of a Slalom.
void CheckTrickModes(const std::string& trumpf, const std::string& original);

// The factor of a mode in a game's factor list: Schieber a, b, c, d, u, o, us, os; Coiffeur the
// rows a, b, c, d, o, u, 7, 8. Nothing to look up (Differenzler, an unknown code) reads 1.
int ModeFactor(int gameType, const std::string& trumpf, const std::vector<int>& factors);

// Some mode must be able to score: in Schieber a factor above 0, in Coiffeur an unplayed row.
void CheckSomeModeScores(int gameType, const std::vector<int>& factors);

// A mode played must be one the factors offer (in Coiffeur: a row not played yet).
void CheckModeOffered(int gameType, const std::string& trumpf, const std::vector<int>& factors);

// Playing to points, neither team can have passed the target: that game would be over.
void CheckPartiePoints(const GameTarget& target, const std::vector<int>& partiePoints);

}  // namespace varnok::tool
