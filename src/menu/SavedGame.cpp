// A game in progress kept on disk at the end of each round, so closing the window loses no game.
#include "menu/SavedGame.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/JsonRead.h"
#include "platform/PreferenceKeys.h"
#include "platform/Preferences.h"
#include "platform/RegularFile.h"
#include "rules/Types.h"
#include "scoring/CoiffeurScoreBoardModel.h"
#include "scoring/ScoreBoardModel.h"

namespace varnok {

using nlohmann::json;

namespace {

// Far beyond any score a game reaches, well inside an int.
constexpr int MAX_POINTS = 10'000'000;
constexpr std::size_t MAX_FILE_BYTES = 64 * 1024;

int GameTypeKind(int gameType) { return IsCoiffeur(gameType) ? 1 : IsDifferenzler(gameType) ? 2 : 0; }

int SceneKind(std::string_view sceneName) {
    if (sceneName == "SchieberScene") return 0;
    if (sceneName == "CoiffeurScene") return 1;
    if (sceneName == "DifferenzlerScene") return 2;
    return -1;
}

// Reads one whole number field; the reason when it is missing, of another kind or out of range.
struct Reader {
    const json& doc;
    std::string problem;

    int Int(const char* key, int min, int max) {
        if (!problem.empty()) return min;
        const auto it = doc.find(key);
        if (it == doc.end()) problem = std::string("\"") + key + "\" is missing";
        else if (!it->is_number_integer()) problem = std::string("\"") + key + "\" is not a whole number";
        else if (it->get<long long>() < min || it->get<long long>() > max)
            problem = std::string("\"") + key + "\" " + it->dump() + " is outside " + std::to_string(min) + ".." +
                      std::to_string(max);
        else return it->get<int>();
        return min;
    }

    bool Bool(const char* key) { return Int(key, 0, 1) == 1; }

    template <std::size_t N>
    void Ints(const json& list, const std::string& name, std::array<int, N>& out, int min, int max) {
        if (!problem.empty()) return;
        if (!list.is_array() || list.size() != N) {
            problem = "\"" + name + "\" is not a list of " + std::to_string(N) + " numbers";
            return;
        }
        for (std::size_t i = 0; i < N; ++i) {
            if (!list[i].is_number_integer() || list[i].get<long long>() < min || list[i].get<long long>() > max) {
                problem = "entry " + std::to_string(i + 1) + " of \"" + name + "\" is not a whole number from " +
                          std::to_string(min) + " to " + std::to_string(max);
                return;
            }
            out[i] = list[i].get<int>();
        }
    }

    template <std::size_t N>
    void Ints(const char* key, std::array<int, N>& out, int min, int max) {
        if (!problem.empty()) return;
        const auto it = doc.find(key);
        if (it == doc.end()) problem = std::string("\"") + key + "\" is missing";
        else Ints(*it, key, out, min, max);
    }
};

}  // namespace

std::optional<SavedGame> SavedGame::FromBoard(const ScoreBoardModel& board, std::string_view sceneName) {
    if (board.spiele.empty() || SceneKind(sceneName) != GameTypeKind(board.gameType)) return std::nullopt;
    SavedGame game;
    game.sceneName = std::string(sceneName);
    game.rounds = static_cast<int>(board.spiele.size());
    game.settings = Saved(board.settings);
    game.geberPlayer = board.geberPlayer;
    game.nextPlayer = board.nextPlayer;
    game.lastTrumpfPlayer = std::max(board.spiele.back()->trumpfPlayer, 0);
    game.partieStichPoints = board.partieStichPoints;
    game.partieWeisPoints = board.partieWeisPoints;
    game.partieStiche = board.partieStiche;
    game.partieDifferenzPoints = board.partieDifferenzPoints;
    game.coiffeurTeamFactors = board.coiffeurTeamFactors;
    if (const auto* coiffeur = dynamic_cast<const CoiffeurScoreBoardModel*>(&board))
        game.coiffeurRowPoints = coiffeur->coiffeurSpielStichPoints;
    return game;
}

ScoreBoardSettings SavedGame::Saved(const ScoreBoardSettings& board) {
    ScoreBoardSettings kept;
    kept.gameType = board.gameType;
    kept.targetType = board.targetType;
    kept.target = board.target;
    kept.weisSetting = board.weisSetting;
    kept.bigWeis = board.bigWeis;
    kept.four678Weis = board.four678Weis;
    kept.only3Colors = board.only3Colors;
    kept.colorFactors = board.colorFactors;
    return kept;
}

bool SavedGame::ApplyTo(ScoreBoardModel& board) const {
    const ScoreBoardSettings& s = settings;
    if (GameTypeKind(board.gameType) != SceneKind(sceneName) || GameTypeKind(s.gameType) != SceneKind(sceneName))
        return false;
    board.gameType = s.gameType;
    board.targetType = s.targetType;
    // Coiffeur carries it too (its board shows none), so the game is kept as it was begun.
    board.target = s.target;
    board.weisSetting = s.weisSetting;
    board.bigWeis = s.bigWeis;
    board.four678Weis = s.four678Weis;
    board.only3Colors = s.only3Colors;
    board.colorFactors = s.colorFactors;
    board.geberPlayer = geberPlayer;
    board.nextPlayer = nextPlayer;
    board.partieStichPoints = partieStichPoints;
    board.partieWeisPoints = partieWeisPoints;
    board.partieStiche = partieStiche;
    board.partieDifferenzPoints = partieDifferenzPoints;
    board.coiffeurTeamFactors = coiffeurTeamFactors;
    if (auto* coiffeur = dynamic_cast<CoiffeurScoreBoardModel*>(&board))
        coiffeur->coiffeurSpielStichPoints = coiffeurRowPoints;
    board.ResetSpielPoints();
    // The finished rounds count for the target and the round numbers; only the last one's
    // chooser is looked at again (the next step goes on from a round with its trump set).
    board.spiele.clear();
    for (int i = 0; i < rounds; ++i) board.AddSpiel(Spiel::Players{}, nullptr);
    board.spiele.back()->trumpfPlayer = lastTrumpfPlayer;
    board.SetTarget(s.target);
    board.ShowCounter();
    return true;
}

std::string SavedGame::ToJson() const {
    json rows = json::array();
    for (const auto& seat : coiffeurRowPoints) rows.push_back(seat);
    json doc = {
        {"version", FILE_VERSION},
        {"scene", sceneName},
        {"rounds", rounds},
        {"gameType", settings.gameType},
        {"targetType", settings.targetType},
        {"targetPoints", settings.target.value},
        {"weisSetting", settings.weisSetting},
        {"bigWeis", settings.bigWeis ? 1 : 0},
        {"four678Weis", settings.four678Weis ? 1 : 0},
        {"only3Colors", settings.only3Colors ? 1 : 0},
        {"colorFactors", settings.colorFactors},
        {"geberPlayer", geberPlayer},
        {"nextPlayer", nextPlayer},
        {"lastTrumpfPlayer", lastTrumpfPlayer},
        {"partieStichPoints", partieStichPoints},
        {"partieWeisPoints", partieWeisPoints},
        {"partieStiche", partieStiche},
        {"partieDifferenzPoints", partieDifferenzPoints},
        {"coiffeurTeamFactors", coiffeurTeamFactors},
        {"coiffeurRowPoints", rows},
        {"savedAt", std::chrono::duration_cast<std::chrono::seconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count()},
    };
    return doc.dump(1) + "\n";
}

std::optional<SavedGame> SavedGame::FromJson(std::string_view text, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<SavedGame> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    json doc;
    switch (ReadJson(text, doc)) {
        case JsonFault::None: break;
        case JsonFault::Syntax: return fail("not valid JSON");
        case JsonFault::TooDeep: return fail(JsonDepthText());
    }
    if (!doc.is_object()) return fail("not a JSON object");
    Reader read{doc, {}};
    const int version = read.Int("version", 1, 1'000'000);
    if (read.problem.empty() && version > FILE_VERSION)
        return fail("it was written by a newer version (" + std::to_string(version) + ")");
    SavedGame game;
    const auto scene = doc.find("scene");
    if (read.problem.empty() && (scene == doc.end() || !scene->is_string() || SceneKind(scene->get<std::string>()) < 0))
        return fail("\"scene\" is not SchieberScene, CoiffeurScene or DifferenzlerScene");
    if (read.problem.empty()) game.sceneName = scene->get<std::string>();
    game.rounds = read.Int("rounds", 1, MAX_ROUNDS);
    game.settings.gameType = read.Int("gameType", 0, GAME_TYPE_DIFFERENZLER);
    game.settings.targetType = read.Int("targetType", 0, 1);
    game.settings.target = game.settings.TargetOf(read.Int("targetPoints", 1, MAX_POINTS));
    game.settings.weisSetting = read.Int("weisSetting", 0, 1);
    game.settings.bigWeis = read.Bool("bigWeis");
    game.settings.four678Weis = read.Bool("four678Weis");
    game.settings.only3Colors = read.Bool("only3Colors");
    game.geberPlayer = read.Int("geberPlayer", 0, 3);
    game.nextPlayer = read.Int("nextPlayer", 0, 3);
    game.lastTrumpfPlayer = read.Int("lastTrumpfPlayer", 0, 3);
    read.Ints("partieStichPoints", game.partieStichPoints, -MAX_POINTS, MAX_POINTS);
    read.Ints("partieWeisPoints", game.partieWeisPoints, -MAX_POINTS, MAX_POINTS);
    read.Ints("partieStiche", game.partieStiche, 0, 9 * MAX_ROUNDS);
    read.Ints("partieDifferenzPoints", game.partieDifferenzPoints, 0, MAX_POINTS);
    if (read.problem.empty()) {
        const auto teams = doc.find("coiffeurTeamFactors");
        if (teams == doc.end() || !teams->is_array() || teams->size() != 2) read.problem = "\"coiffeurTeamFactors\" is not two lists";
        else
            for (std::size_t t = 0; t < 2; ++t)
                read.Ints((*teams)[t], "coiffeurTeamFactors", game.coiffeurTeamFactors[t], 0, 8);
    }
    if (read.problem.empty()) {
        const auto rows = doc.find("coiffeurRowPoints");
        if (rows == doc.end() || !rows->is_array() || rows->size() != 4) read.problem = "\"coiffeurRowPoints\" is not four lists";
        else
            for (std::size_t s = 0; s < 4; ++s)
                read.Ints((*rows)[s], "coiffeurRowPoints", game.coiffeurRowPoints[s], -MAX_POINTS, MAX_POINTS);
    }
    if (read.problem.empty()) {
        game.settings.colorFactors.clear();
        const auto factors = doc.find("colorFactors");
        if (factors == doc.end() || !factors->is_array() || factors->empty() || factors->size() > 16)
            read.problem = "\"colorFactors\" is not a list of 1 to 16 numbers";
        else
            for (const json& factor : *factors) {
                if (!factor.is_number_integer() || factor.get<long long>() < 0 || factor.get<long long>() > 8) {
                    read.problem = "an entry of \"colorFactors\" is not a whole number from 0 to 8";
                    break;
                }
                game.settings.colorFactors.push_back(factor.get<int>());
            }
    }
    if (!read.problem.empty()) return fail(read.problem);
    if (GameTypeKind(game.settings.gameType) != SceneKind(game.sceneName))
        return fail("game type " + std::to_string(game.settings.gameType) + " is not played at the " + game.sceneName);
    if (IsCoiffeur(game.settings.gameType) && game.rounds > 16) return fail("a Coiffeur game has 16 rounds");
    if (game.settings.target.kind == GameTarget::Kind::Games && game.rounds > game.settings.target.value)
        return fail("more rounds than the game's " + std::to_string(game.settings.target.value));
    if (auto why = game.CannotGoOn()) return fail(*why);
    return game;
}

std::optional<std::string> SavedGame::CannotGoOn() const {
    // The target a new game may be begun with (a Coiffeur game plays its rows out whatever it is).
    const auto outside = [](const GameTarget& target) -> std::optional<std::string> {
        if (target.InRange()) return std::nullopt;
        const IntKey& key = GameTarget::StoredKey(target.kind);
        return "\"targetPoints\" " + std::to_string(target.value) + " is outside " + std::to_string(key.min) + ".." +
               std::to_string(key.max);
    };
    if (IsSchieber(settings.gameType)) {
        if (auto why = outside(settings.target)) return why;
        // As a new game: without a factor above 0 no round would score and the game never end.
        const std::vector<int>& factors = settings.colorFactors;
        if (std::none_of(factors.begin(), factors.end(), [](int factor) { return factor >= 1; }))
            return "no trump mode can score: every factor of game type " + std::to_string(settings.gameType) + " is 0";
    } else if (IsDifferenzler(settings.gameType)) {
        if (auto why = outside(settings.target)) return why;
    } else {
        // Each round plays one row of the trump team: a row is open (its factor) or played (0),
        // and as many are played as rounds were. Otherwise a team would be asked to choose among
        // no rows for ever, or the game would end before its 16 rounds.
        int played = 0;
        for (std::size_t team = 0; team < coiffeurTeamFactors.size(); ++team) {
            for (int row = 0; row < 10; ++row) {
                const int factor = coiffeurTeamFactors[team][static_cast<std::size_t>(row)];
                const int own = row < CoiffeurScoreBoardModel::ROW_COUNT ? row + 1 : 0;
                if (factor == 0 && own != 0) ++played;
                else if (factor != own)
                    return "row " + std::to_string(row + 1) + " of the " + (team == 0 ? "first" : "second") +
                           " team has factor " + std::to_string(factor) + ", not " + std::to_string(own);
            }
        }
        if (played != rounds)
            return std::to_string(played) + " rows played after " + std::to_string(rounds) +
                   (rounds == 1 ? " round" : " rounds");
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> SavedGame::FileFor(const Preferences& preferences) {
    const auto& file = preferences.File();
    if (!file) return std::nullopt;
    return file->parent_path() / FILE_NAME;
}

bool SavedGame::Write(const std::filesystem::path& file, const SavedGame& game, std::string* error) {
    std::string why;
    if (WriteFileAtomically(file, game.ToJson(), &why)) return true;
    if (error) *error = "Cannot save the game to " + file.string() + ": " + why;
    return false;
}

std::optional<SavedGame> SavedGame::Read(const std::filesystem::path& file, std::string* error) {
    if (error) error->clear();
    RemoveAbandonedTemporaries(file);
    FileText read = ReadRegularFile(file, MAX_FILE_BYTES);
    if (read.result == FileRead::Missing) return std::nullopt;
    std::string why;
    std::optional<SavedGame> game;
    switch (read.result) {
        case FileRead::Ok: game = FromJson(read.text, &why); break;
        case FileRead::TooLarge: why = "it is larger than any saved game"; break;
        case FileRead::NotRegular: why = "it is " + read.why; break;
        default: why = "it cannot be opened: " + read.why;
    }
    if (game) return game;
    // Kept for whoever wants to look at it (each under its own name), and out of the way so
    // that it is said once.
    std::string notMoved;
    const auto aside = SetAside(file, "unreadable", Aside::Move, KEPT_ASIDE, &notMoved);
    if (error)
        *error = "The saved game in " + file.string() + " could not be read (" + why + "); " +
                 (aside ? "it was moved to " + aside->string() + "." : "it was left in place (" + notMoved + ").");
    return std::nullopt;
}

void SavedGame::Remove(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

}  // namespace varnok
