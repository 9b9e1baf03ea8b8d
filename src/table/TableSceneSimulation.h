// Whole games played headless through one table: settings keys, validation, transcript, results.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PreferenceKeys.h"

namespace varnok {

class Preferences;
class ScoreBoardModel;
struct DecisionTimes;
struct GameSummary;

// Which games read a key.
enum class SettingScope {
    Every,             // every table
    PointsTarget,      // Schieber table with "Targettype" 0
    RoundsTarget,      // Schieber table with "Targettype" other than 0
    SchieberFactors,   // Schieber table with game type 4
    Schieber,          // Schieber table only
    Coiffeur,          // Coiffeur table only
    Differenzler,      // Differenzler table only
    TrumpfChoice,      // a table where seats choose the trump (Schieber, Coiffeur)
    Melds,             // a table that plays melds (Schieber with "Weisen" "0")
    ChangedLevel,      // a computer level: listed only when some seat is not "normal"
};

// A stored preference a table game reads, and which games read it.
struct SettingKey {
    PreferenceKey key;
    SettingScope scope = SettingScope::Every;
};

// Every key a simulated game reads, in the order the settings line lists them.
const std::vector<SettingKey>& TableSettingKeys();
const SettingKey* FindTableSettingKey(std::string_view key);

// Checks "KEY=VALUE" and stores the value; the error text when it is refused (nothing stored).
std::optional<std::string> ApplyTableSetting(Preferences& preferences, std::string_view assignment);

// "KEY=VALUE KEY=VALUE ...": the keys the scene reads with the values it plays with; where the
// variant forces a value whatever is stored (Coiffeur's and Differenzler's game type and melds),
// the forced one.
std::string SettingsLine(std::string_view sceneName, const Preferences& preferences);

struct SimulationOptions {
    // "schieber", "coiffeur", "differenzler" or a scene name.
    std::string scene = "schieber";
    std::vector<std::string> settings;  // "KEY=VALUE"
    std::uint64_t seed = 1;
    int games = 1;
    // The run starts at this game: game G plays with seed S+G-1, as it would within the run.
    int firstGame = 1;
    // The dealer of the first game's first round; unset, it is drawn from the seed. A later
    // game's dealer follows the previous game's winner, so replaying it needs its summary's.
    std::optional<int> geber;
    bool log = false;
    // The games told for a person (PrettyTranscript) instead of the transcript or the JSON lines.
    bool pretty = false;
    // Seat 0 is a human seat whose every decision the auto-play timer takes (SimulatedHuman).
    bool human = false;
    // With `human`: the undo button takes back every K-th trick of the run (0: never).
    int undoEvery = 0;
    // Longest virtual time without a message before a game counts as stuck.
    double stallSeconds = 600.0;
    // Off: no JSON line per game (the transcript is unaffected).
    bool summaries = true;
    // Off: the result keeps no summary, so a long run's memory does not grow with its games.
    bool keepSummaries = true;
    // Called after each finished game, while the board still holds all its rounds.
    std::function<void(const GameSummary&, const ScoreBoardModel&)> onGame;
    // When set, every computer decision is counted and timed into it.
    DecisionTimes* decisionTimes = nullptr;
    // Length of one frame and physics step of the table's clock. Nobody watches, so the clock
    // ticks coarsely; the messages do not depend on it (a window's frames are about 0.02 s).
    double frameSeconds = 0.1;
    // How many times faster than in the window the cards move (the loop's speedFactor: the
    // animations only, the rule timers keep their seconds). Nobody watches, so a move lands in
    // the step after it starts and no step goes to the way between; the messages do not depend
    // on it. 1 moves them as the window does.
    float animationSpeed = 1000.0f;
    // Plays through a table scene (display, timers and all) instead of a table without one;
    // --human and --pretty always do.
    bool onTableScene = false;
    // Threads the games are played on, each game on a table of its own; the output is that of
    // one thread, in the same order.
    int jobs = 1;
};

inline constexpr int MAX_JOBS = 256;

struct GameSummary {
    int game = 0;
    std::uint64_t seed = 0;
    int geber = 0;            // the dealer of the first round
    std::string sceneName;
    int rounds = 0;
    int winner = 0;           // a team; a seat in Differenzler
    bool bySeat = false;      // points are the seats' game differences
    std::vector<int> points;  // per team (1, 2), or per seat
    std::string ToJson() const;
};

struct SimulationResult {
    bool ok = false;
    std::string error;
    int played = 0;
    std::vector<GameSummary> games;  // when kept
};

// "SchieberScene" for "schieber" (or the scene name itself); empty when unknown.
std::string SimulationSceneName(std::string_view scene);

// Everything that can be refused before a game is played; the error text, or nothing.
std::optional<std::string> ValidateSimulation(const SimulationOptions& options);

// Plays the games: all four seats computer, touches answered at once, a new game started from
// the new-game dialog after each game. Writes the transcript (log), the games told for a person
// (pretty) or one JSON line per game.
SimulationResult RunSimulation(const SimulationOptions& options, std::ostream& out);

}  // namespace varnok
