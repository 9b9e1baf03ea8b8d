// The record of how a game ended, announced once by the authority; statistics, achievements
// and a server's own records are listeners of it.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace varnok {

class Preferences;

struct GameOutcome {
    enum class End {
        Finished,   // the game reached its target or its last round
        Abandoned,  // a person left; the computer plays the seat on
    };
    struct Seat {
        std::string name;
        std::string id;  // who held the seat (a server's account); empty offline
        bool computer = true;
    };

    End end = End::Finished;
    std::string variant;  // "Schieber", "Coiffeur" or "Differenzler"
    int gameType = 0;
    int gameMode = 0;
    std::array<Seat, 4> seats;
    // Schieber and Coiffeur: the winning team (1 or 2) and the teams' points; Differenzler: the
    // winning seat and each seat's game difference (the lowest wins).
    bool bySeat = false;
    int winner = 0;
    std::vector<int> points;
    int rounds = 0;        // rounds played
    int targetRounds = 0;  // Differenzler: the rounds the game was set to
    // The best-score figure of the variant for seat 0's side: Coiffeur team 1's points in tens,
    // Differenzler seat 0's difference; 0 in Schieber.
    int bestScore = 0;
    int leftSeat = -1;  // the seat a person left (Abandoned)
};

using GameOutcomeListener = std::function<void(const GameOutcome&)>;

// The local player's statistics and best scores: won and lost games per variant, the Coiffeur
// high score and the Differenzler best differences, written to the preferences and saved. Seat
// 0 (team 1) is the local player. Abandoned games count nothing.
void WriteOfflineStatistics(const GameOutcome& outcome, Preferences& preferences);

}  // namespace varnok
