// Whole games played headless through one table: settings keys, validation, transcript, results.
#include "table/TableSceneSimulation.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <ostream>

#include "authority/MessageFields.h"
#include "authority/MessageCodecs.h"
#include "authority/MessageTable.h"
#include "platform/FrameLoop.h"
#include "platform/Localisation.h"
#include "platform/Preferences.h"
#include "scoring/CoiffeurScoreBoardController.h"
#include "scoring/ScoreBoardController.h"
#include "table/TableScene.h"

namespace varnok {

namespace {

using K = SettingKind;
using S = SettingScope;

const std::vector<SettingKey> KEYS = {
    {"CardType", K::Int, "0", S::Every, 0, 1},
    {"GameType", K::Int, "0", S::Every, 0, 4},
    {"trumpfFactor1", K::Int, "0", S::SchieberFactors, 0, 8},
    {"trumpfFactor2", K::Int, "0", S::SchieberFactors, 0, 8},
    {"trumpfFactor3", K::Int, "0", S::SchieberFactors, 0, 8},
    {"trumpfFactor4", K::Int, "0", S::SchieberFactors, 0, 8},
    {"trumpfFactor5", K::Int, "0", S::SchieberFactors, 0, 8},
    {"trumpfFactor6", K::Int, "0", S::SchieberFactors, 0, 8},
    {"trumpfFactor7", K::Int, "0", S::SchieberFactors, 0, 8},
    {"Targettype", K::Int, "0", S::Every, 0, 1},
    {"TargetPoints", K::Int, "1000", S::PointsTarget, 100, 1000000},
    {"TargetRounds", K::Int, "4", S::RoundsTarget, 4, 10000},
    {"TargetGames", K::Int, "16", S::Differenzler, 2, 10000},
    {"Weisen", K::String, "0", S::Every},
    {"BigWeis", K::Switch, "1", S::Every},
    {"Four678Weis", K::Switch, "1", S::Every},
    {"Only3Colors", K::Switch, "1", S::Every},
    {"MyName", K::String, "", S::Every},
    {"ShowSchieberSmiley", K::Switch, "1", S::Schieber},
    {"ShowCoiffeurSmiley", K::Switch, "1", S::Coiffeur},
    {"ShowDifferenzlerSmiley", K::Switch, "1", S::Differenzler},
    {"AutoResume", K::Switch, "1", S::Every},
    {"DragAndDrop", K::Switch, "1", S::Every},
    {"CardSpeed", K::Float, "10", S::Every},
    {"Animation", K::Switch, "0", S::Every},
    {"ShowValidCards", K::Switch, "1", S::Every},
    {"ShowBockCardDesk", K::Switch, "0", S::Every},
    {"ShowBockCardTick", K::Switch, "0", S::Every},
    {"ShowWinnerCard", K::Switch, "0", S::Every},
    {"ShowTickPoints", K::Switch, "0", S::Every},
    {"ShowTrumpfCounter", K::Switch, "0", S::Every},
    {"ShowHint", K::Switch, "0", S::Every},
    {"UndoLastTick", K::Switch, "0", S::Every},
    {"Log", K::Switch, "1", S::Every},
};

// A simulation always plays offline.
constexpr const char* GAME_MODE_KEY = "GameMode";
constexpr double MAX_RUN_SECONDS = 1.0e9;

std::string DefaultName(const SettingKey& key, const Localisation& texts) {
    return key.key == "MyName" ? texts.Get("defaultPlayerName") : std::string(key.defaultValue);
}

std::string ValueInForce(const SettingKey& key, const Preferences& preferences,
                         const Localisation& texts) {
    switch (key.kind) {
        case K::Int: return std::to_string(preferences.GetInt(key.key, std::atoi(key.defaultValue.data())));
        case K::Float: {
            const float value = preferences.GetFloat(key.key, std::strtof(key.defaultValue.data(), nullptr));
            std::string text = std::to_string(value);
            // Shortest plain form: "10" rather than "10.000000".
            while (!text.empty() && text.back() == '0') text.pop_back();
            if (!text.empty() && text.back() == '.') text.pop_back();
            return text;
        }
        default: return preferences.GetString(key.key, DefaultName(key, texts));
    }
}

bool IsRead(const SettingKey& key, std::string_view sceneName, const Preferences& preferences) {
    const bool points = preferences.GetInt("Targettype", 0) == 0;
    switch (key.scope) {
        case S::Every: return true;
        case S::PointsTarget: return points;
        case S::RoundsTarget: return !points;
        case S::SchieberFactors:
            return sceneName == "SchieberScene" && preferences.GetInt("GameType", 0) == 4;
        case S::Schieber: return sceneName == "SchieberScene";
        case S::Coiffeur: return sceneName == "CoiffeurScene";
        case S::Differenzler: return sceneName == "DifferenzlerScene";
    }
    return false;
}

}  // namespace

const std::vector<SettingKey>& TableSettingKeys() { return KEYS; }

const SettingKey* FindTableSettingKey(std::string_view key) {
    for (const auto& entry : KEYS)
        if (entry.key == key) return &entry;
    return nullptr;
}

const char* SettingKindName(SettingKind kind) {
    switch (kind) {
        case K::Int: return "int";
        case K::String: return "string";
        case K::Switch: return "switch";
        case K::Float: return "float";
    }
    return "?";
}

std::optional<std::string> ApplyTableSetting(Preferences& preferences, std::string_view assignment) {
    const auto equals = assignment.find('=');
    if (equals == std::string_view::npos || equals == 0)
        return "--set expects KEY=VALUE, got \"" + std::string(assignment) + "\"";
    const std::string_view name = assignment.substr(0, equals);
    const std::string_view value = assignment.substr(equals + 1);
    if (name == GAME_MODE_KEY) return "--set GameMode: a simulation always plays offline";
    const SettingKey* key = FindTableSettingKey(name);
    if (!key) return "--set " + std::string(name) + ": unknown setting";
    const std::string prefix = "--set " + std::string(name) + ": ";
    switch (key->kind) {
        case K::Int: {
            int number = 0;
            bool outOfRange = false;
            if (!ParseMessageInt(value, number, outOfRange))
                return prefix + "\"" + std::string(value) + "\" is not an int";
            if (number < key->min || number > key->max)
                return prefix + std::to_string(number) + " is outside " + std::to_string(key->min) +
                       ".." + std::to_string(key->max);
            preferences.SetInt(name, number);
            return std::nullopt;
        }
        case K::Switch:
            if (value != "0" && value != "1")
                return prefix + "\"" + std::string(value) + "\" is not a switch (0 or 1)";
            preferences.SetString(name, value);
            return std::nullopt;
        case K::Float: {
            const std::string text(value);
            char* end = nullptr;
            errno = 0;
            const float number = text.empty() ? 0.0f : std::strtof(text.c_str(), &end);
            if (text.empty() || end != text.c_str() + text.size() || errno != 0 ||
                !std::isfinite(number))
                return prefix + "\"" + text + "\" is not a number";
            if (number <= 0.0f) return prefix + "must be above 0";
            preferences.SetFloat(name, number);
            return std::nullopt;
        }
        case K::String:
            if (name == "Weisen") {
                if (value != "0" && value != "1")
                    return prefix + "\"" + std::string(value) + "\" is not \"0\" (melds) or \"1\" (none)";
            } else if (name == "MyName") {
                if (value.empty()) return prefix + "a name may not be empty";
                if (value.find_first_of(", \t\r\n") != std::string_view::npos)
                    return prefix + "a name may not hold commas or blanks";
            }
            preferences.SetString(name, value);
            return std::nullopt;
    }
    return prefix + "cannot be set";
}

// Simulations speak English whatever the machine's language, so their transcripts compare.
const Localisation& SimulationTexts() {
    static const Localisation texts = [] {
        Localisation english;
        english.Load(2);
        return english;
    }();
    return texts;
}

std::string SettingsLine(std::string_view sceneName, const Preferences& preferences) {
    const Localisation& texts = SimulationTexts();
    std::string line = std::string(GAME_MODE_KEY) + "=" +
                       std::to_string(preferences.GetInt(GAME_MODE_KEY, 0));
    for (const auto& key : KEYS) {
        if (!IsRead(key, sceneName, preferences)) continue;
        line += " " + std::string(key.key) + "=" + ValueInForce(key, preferences, texts);
    }
    return line;
}

std::string GameSummary::ToJson() const {
    nlohmann::ordered_json out;
    out["game"] = game;
    out["seed"] = seed;
    out["geber"] = geber;
    out["scene"] = sceneName;
    out["rounds"] = rounds;
    out[bySeat ? "winnerSeat" : "winnerTeam"] = winner;
    out[bySeat ? "seatDifferences" : "teamPoints"] = points;
    return out.dump();
}

std::string SimulationSceneName(std::string_view scene) {
    if (scene == "schieber" || scene == "SchieberScene") return "SchieberScene";
    if (scene == "coiffeur" || scene == "CoiffeurScene") return "CoiffeurScene";
    if (scene == "differenzler" || scene == "DifferenzlerScene") return "DifferenzlerScene";
    return {};
}

std::optional<std::string> ValidateSimulation(const SimulationOptions& options) {
    if (SimulationSceneName(options.scene).empty())
        return "unknown scene \"" + options.scene + "\" (schieber, coiffeur or differenzler)";
    if (options.games < 1) return "--games must be at least 1";
    if (options.firstGame < 1) return "--game must be at least 1";
    if (options.geber && (*options.geber < 0 || *options.geber > 3))
        return "--geber must be a seat from 0 to 3";
    if (options.firstGame > 1 && !options.geber)
        return "--game " + std::to_string(options.firstGame) +
               " needs --geber: a later game's dealer follows the previous game's winner (the "
               "run's summary line of that game names it)";
    if (!(options.frameSeconds >= 0.001 && options.frameSeconds <= 1.0))
        return "the frame length must be from 0.001 to 1 second";
    Preferences scratch;
    for (const auto& setting : options.settings)
        if (auto error = ApplyTableSetting(scratch, setting)) return error;
    return std::nullopt;
}

SimulationResult RunSimulation(const SimulationOptions& options, std::ostream& out) {
    SimulationResult result;
    if (auto error = ValidateSimulation(options)) {
        result.error = *error;
        return result;
    }
    const std::string sceneName = SimulationSceneName(options.scene);
    // Memory only: a run never writes the user's stored preferences.
    Preferences preferences;
    for (const auto& setting : options.settings) ApplyTableSetting(preferences, setting);
    preferences.SetInt(GAME_MODE_KEY, GAME_MODE_OFFLINE);
    const Localisation& texts = SimulationTexts();
    FrameLoop loop;
    // A card still lands in the first step after its move has taken its time, so a coarse
    // clock only spares the steps in between.
    loop.SetFrameTime(options.frameSeconds);
    loop.SetFixedStep(options.frameSeconds);

    TableSceneOptions tableOptions;
    tableOptions.sceneName = sceneName;
    const auto seedOf = [&](int game) { return options.seed + static_cast<std::uint64_t>(game - 1); };
    tableOptions.seed = seedOf(options.firstGame);
    tableOptions.computerSeat0 = true;
    TableScene table(loop, preferences, texts, tableOptions);
    // The first deal moves the dealer on by one seat.
    if (options.geber) table.Board().SetGeberPlayer((*options.geber + 3) % 4);
    table.Parts().record.enabled = false;
    table.decisionTimes = options.decisionTimes;
    GameController& client = table.Client();

    double lastMessageTime = 0.0;
    bool gameOver = false;
    GameSummary summary;
    const auto line = [](char direction, int number, const std::string& payload) {
        std::string text(1, direction);
        text += " " + std::to_string(number);
        if (!payload.empty()) text += " " + payload;
        return text;
    };
    ScoreBoardController& board = table.Board();
    bool dealt = false;
    table.onMessage = [&](int number, const std::string& payload) {
        lastMessageTime = loop.Now();
        if (!dealt && number == MessageNumber(msg::DealtHand::TYPE)) {
            dealt = true;
            summary.geber = board.geberPlayer;
        }
        if (options.log) out << line('>', number, payload) << '\n';
    };
    table.onRequest = [&](int number, const std::string& payload) {
        if (options.log) out << line('<', number, payload) << '\n';
    };
    table.afterMessage = [&](int number, const std::string&) {
        if (number != MessageNumber(msg::PartieResult::TYPE)) return;
        summary.rounds = static_cast<int>(board.spiele.size());
        summary.winner = table.Parts().endDialog.lastWinner;
        summary.points.clear();
        if (IsDifferenzler(board.gameType)) {
            summary.bySeat = true;
            summary.points.assign(board.partieDifferenzPoints.begin(), board.partieDifferenzPoints.end());
        } else if (auto* coiffeur = dynamic_cast<CoiffeurScoreBoardController*>(&board)) {
            summary.points = {coiffeur->GetCoffeurTeamPartieTotalPoints(1),
                              coiffeur->GetCoffeurTeamPartieTotalPoints(2)};
        } else {
            summary.points = {board.GetTeamPartieTotalPoints(1), board.GetTeamPartieTotalPoints(2)};
        }
    };

    // The trump dialog is answered by the computer's choice for the own seat, in the next frame.
    table.Parts().trumpfDialog.onShow = [&] {
        loop.Delay(0.0, [&] {
            if (client.CurrentState() != State::WaitingForTrumpf) return;
            table.Parts().trumpfDialog.Hide();
            if (IsDifferenzler(board.gameType)) {
                client.OnAnsagePointsChoose(table.ComputerAnsage(client.myPlayerNumber));
                return;
            }
            const std::string choice = client.ComputerTrumpfChoice();
            client.OnTrumpfChoose(choice.empty() ? "10" : choice);
        });
    };
    table.Parts().newGameDialog.onShow = [&] { gameOver = true; };
    // Touches are answered at once.
    Subscription touches = loop.OnFrame([&](float) {
        if (client.CurrentState() == State::WaitingForTouch) client.ScreenTouched();
    });

    const int lastGame = options.firstGame + options.games - 1;
    for (int game = options.firstGame; game <= lastGame; ++game) {
        const std::uint64_t seed = seedOf(game);
        if (options.log) {
            out << "# game " << game << " seed " << seed << " scene " << sceneName << '\n';
            out << "# settings " << SettingsLine(sceneName, preferences) << '\n';
        }
        summary = GameSummary{};
        summary.game = game;
        summary.seed = seed;
        summary.sceneName = sceneName;
        gameOver = false;
        dealt = false;
        lastMessageTime = loop.Now();
        if (game == 1) {
            client.ScreenTouched();
        } else if (game == options.firstGame) {
            // Begun as within the run, where the new-game dialog's receipt starts the game.
            table.Authority()->StartFollowingGame();
            client.SendClientReceipt();
        } else {
            client.Desk().SetSeed(seed);
            client.Desk().Reset();
            client.StartNewGame();
        }
        const bool finished = loop.AdvanceUntil(
            [&] { return gameOver || loop.Now() - lastMessageTime > options.stallSeconds; },
            MAX_RUN_SECONDS);
        if (!finished || !gameOver) {
            result.error = "game " + std::to_string(game) + " (seed " + std::to_string(seed) +
                           ") stopped in client state " + StateName(client.CurrentState());
            return result;
        }
        if (!options.log && options.summaries) out << summary.ToJson() << '\n';
        if (options.onGame) options.onGame(summary, board);
        ++result.played;
        if (options.keepSummaries) result.games.push_back(summary);
    }
    result.ok = true;
    return result;
}

}  // namespace varnok
