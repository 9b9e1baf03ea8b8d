// A game in progress kept on disk at the end of each round, so closing the window loses no game.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scoring/ScoreBoardSettings.h"

namespace varnok {

class Preferences;
class ScoreBoardModel;

// The score of a game after its last finished round, with the settings it was begun with. A
// round under way when the game was left is dealt anew when it is taken up again.
struct SavedGame {
    static constexpr const char* FILE_NAME = "savedgame.json";
    static constexpr int FILE_VERSION = 1;
    // More rounds than any game lasts (a Schieber game to 100000 points is far shorter).
    static constexpr int MAX_ROUNDS = 10000;
    // Unreadable files set aside that are kept; older ones are removed.
    static constexpr std::size_t KEPT_ASIDE = 5;

    std::string sceneName;  // "SchieberScene", "CoiffeurScene", "DifferenzlerScene"
    int rounds = 0;         // finished rounds, at least 1
    // The board's settings the file keeps: game type, target, melds and factors (the others
    // stay at their defaults and come from the preferences when the game is taken up).
    ScoreBoardSettings settings;
    int geberPlayer = 0;
    int nextPlayer = 0;
    int lastTrumpfPlayer = 0;
    std::array<int, 4> partieStichPoints{};
    std::array<int, 4> partieWeisPoints{};
    std::array<int, 4> partieStiche{};
    std::array<int, 4> partieDifferenzPoints{};
    std::array<std::array<int, 10>, 2> coiffeurTeamFactors{};
    std::array<std::array<int, 8>, 4> coiffeurRowPoints{};
    bool operator==(const SavedGame&) const = default;

    // The part of a board's settings a saved game keeps.
    static ScoreBoardSettings Saved(const ScoreBoardSettings& board);

    // The board after a round's result was applied. Nothing while no round is finished.
    static std::optional<SavedGame> FromBoard(const ScoreBoardModel& board, std::string_view sceneName);
    // Puts the score, the settings and the finished rounds back on a fresh board of the same
    // variant and tells its displays. False (and nothing changed) for a board of another variant.
    bool ApplyTo(ScoreBoardModel& board) const;

    // Why a game with these settings and this score could not be played on to its end, as a
    // new game is refused (a Schieber game with no factor, a Coiffeur game whose rows do not
    // match its rounds, a target no game is begun with); nothing when it can.
    std::optional<std::string> CannotGoOn() const;

    std::string ToJson() const;
    // Nothing when the text is not a saved game of this build's understanding; *error says why.
    static std::optional<SavedGame> FromJson(std::string_view text, std::string* error);

    // The saved game's file in the folder of the stored preferences; nothing when they are kept
    // in memory only.
    static std::optional<std::filesystem::path> FileFor(const Preferences& preferences);
    // Replaces the file whole (a kill in the middle leaves the previous save).
    static bool Write(const std::filesystem::path& file, const SavedGame& game, std::string* error);
    // Nothing when there is no file (*error empty) or it cannot be read or played on (*error
    // says why, and the file is moved aside under a name of its own so that it is said once).
    // Only a regular file (or a link to one) is read: a FIFO would block the start.
    static std::optional<SavedGame> Read(const std::filesystem::path& file, std::string* error);
    static void Remove(const std::filesystem::path& file);
};

}  // namespace varnok
