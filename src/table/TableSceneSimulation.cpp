// Whole games played headless through one table: settings keys, validation, transcript, results.
#include "table/TableSceneSimulation.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <ostream>

#include "authority/MessageFields.h"
#include "authority/MessageCodecs.h"
#include "authority/MessageTable.h"
#include "scene/FrameLoop.h"
#include "platform/Localisation.h"
#include "platform/Preferences.h"
#include "scoring/CoiffeurScoreBoardModel.h"
#include "scoring/ScoreBoardSettings.h"
#include "table/PrettyTranscript.h"
#include "table/SimulatedHuman.h"
#include "table/TableScene.h"
#include "gametable/GameTable.h"

namespace varnok {

namespace {

using S = SettingScope;

// The keys a table reads, in the order of the settings line.
const std::vector<SettingKey> KEYS = {
    {&Keys::CARD_TYPE, S::Every},
    {&Keys::GAME_TYPE, S::Every},
    {&Keys::TRUMPF_FACTORS[0], S::SchieberFactors},
    {&Keys::TRUMPF_FACTORS[1], S::SchieberFactors},
    {&Keys::TRUMPF_FACTORS[2], S::SchieberFactors},
    {&Keys::TRUMPF_FACTORS[3], S::SchieberFactors},
    {&Keys::TRUMPF_FACTORS[4], S::SchieberFactors},
    {&Keys::TRUMPF_FACTORS[5], S::SchieberFactors},
    {&Keys::TRUMPF_FACTORS[6], S::SchieberFactors},
    {&Keys::TARGET_TYPE, S::Schieber},
    {&Keys::TARGET_POINTS, S::PointsTarget},
    {&Keys::TARGET_ROUNDS, S::RoundsTarget},
    {&Keys::TARGET_GAMES, S::Differenzler},
    {&Keys::WEISEN, S::Every},
    {&Keys::BIG_WEIS, S::Melds},
    {&Keys::FOUR678_WEIS, S::Melds},
    {&Keys::ONLY3_COLORS, S::TrumpfChoice},
    {&Keys::MY_NAME, S::Every},
    {&Keys::SHOW_SCHIEBER_SMILEY, S::Schieber},
    {&Keys::SHOW_COIFFEUR_SMILEY, S::Coiffeur},
    {&Keys::SHOW_DIFFERENZLER_SMILEY, S::Differenzler},
    {&Keys::AUTO_RESUME, S::Every},
    {&Keys::DRAG_AND_DROP, S::Every},
    {&Keys::CARD_SPEED, S::Every},
    {&Keys::ANIMATION, S::Every},
    {&Keys::SHOW_VALID_CARDS, S::Every},
    {&Keys::SHOW_BOCK_CARD_DESK, S::Every},
    {&Keys::SHOW_BOCK_CARD_TICK, S::Every},
    {&Keys::SHOW_WINNER_CARD, S::Every},
    {&Keys::SHOW_TICK_POINTS, S::Every},
    {&Keys::SHOW_TRUMPF_COUNTER, S::Every},
    {&Keys::SHOW_HINT, S::Every},
    {&Keys::UNDO_LAST_TICK, S::Every},
    {&Keys::LOG, S::Every},
    {&Keys::COMPUTER_LEVELS[0], S::ChangedLevel},
    {&Keys::COMPUTER_LEVELS[1], S::ChangedLevel},
    {&Keys::COMPUTER_LEVELS[2], S::ChangedLevel},
    {&Keys::COMPUTER_LEVELS[3], S::ChangedLevel},
};

constexpr double MAX_RUN_SECONDS = 1.0e9;

bool IsRead(const SettingKey& key, std::string_view sceneName, const Preferences& preferences,
            const ScoreBoardSettings& board) {
    const bool points = board.target.kind == GameTarget::Kind::Points;
    const bool schieber = sceneName == "SchieberScene";
    switch (key.scope) {
        case S::Every: return true;
        case S::PointsTarget: return schieber && points;
        case S::RoundsTarget: return schieber && !points;
        case S::SchieberFactors:
            return sceneName == "SchieberScene" && preferences.Get(Keys::GAME_TYPE) == GAME_TYPE_SCHIEBER_MAX;
        case S::Schieber: return sceneName == "SchieberScene";
        case S::Coiffeur: return sceneName == "CoiffeurScene";
        case S::Differenzler: return sceneName == "DifferenzlerScene";
        case S::TrumpfChoice: return sceneName != "DifferenzlerScene";
        case S::Melds: return board.weisSetting == 0;
        case S::ChangedLevel:
            for (const TextKey& level : Keys::COMPUTER_LEVELS)
                if (preferences.Get(level) != level.defaultValue) return true;
            return false;
    }
    return false;
}

}  // namespace

const std::vector<SettingKey>& TableSettingKeys() { return KEYS; }

const SettingKey* FindTableSettingKey(std::string_view key) {
    for (const auto& entry : KEYS)
        if (NameOf(entry.key) == key) return &entry;
    return nullptr;
}

std::optional<std::string> ApplyTableSetting(Preferences& preferences, std::string_view assignment) {
    const auto equals = assignment.find('=');
    if (equals == std::string_view::npos || equals == 0)
        return "--set expects KEY=VALUE, got \"" + std::string(assignment) + "\"";
    const std::string_view name = assignment.substr(0, equals);
    const std::string_view value = assignment.substr(equals + 1);
    if (name == Keys::GAME_MODE.name) return "--set GameMode: a simulation always plays offline";
    const SettingKey* key = FindTableSettingKey(name);
    if (!key) return "--set " + std::string(name) + ": unknown setting";
    const std::string prefix = "--set " + std::string(name) + ": ";
    // The settings line separates its entries by blanks, and names travel in comma lists.
    if (name == Keys::MY_NAME.name && value.find_first_of(", \t\r\n") != std::string_view::npos)
        return prefix + "a name may not hold commas or blanks";
    if (auto error = preferences.SetFromText(key->key, value)) return prefix + *error;
    return std::nullopt;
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
    const ScoreBoardSettings board =
        ScoreBoardSettings::Read(preferences, texts, ScoreBoardSettings::KindOfScene(sceneName));
    std::string line = std::string(Keys::GAME_MODE.name) + "=" + std::to_string(preferences.Get(Keys::GAME_MODE));
    for (const auto& key : KEYS) {
        if (!IsRead(key, sceneName, preferences, board)) continue;
        const std::string_view name = NameOf(key.key);
        std::string value;
        if (name == Keys::GAME_TYPE.name) value = std::to_string(board.gameType);
        else if (name == Keys::WEISEN.name) value = std::to_string(board.weisSetting);
        else value = preferences.ValueText(key.key, texts.Get(Keys::MY_NAME.defaultTextKey));
        line += " " + std::string(name) + "=" + value;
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
    // Game numbers are whole numbers: the run must end at the largest one at the latest.
    if (options.games - 1 > INT_MAX - options.firstGame)
        return "--game " + std::to_string(options.firstGame) + " with --games " + std::to_string(options.games) +
               " would end after game " + std::to_string(INT_MAX);
    if (options.geber && (*options.geber < 0 || *options.geber > 3))
        return "--geber must be a seat from 0 to 3";
    if (options.log && options.pretty) return "--log and --pretty print the games in two ways: choose one";
    if (options.jobs < 1 || options.jobs > MAX_JOBS) return "--jobs must be from 1 to " + std::to_string(MAX_JOBS);
    if (options.jobs > 1 && (options.human || options.pretty || options.onTableScene))
        return "--jobs plays on tables without a scene: not with --human or --pretty";
    if (options.firstGame > 1 && !options.geber)
        return "--game " + std::to_string(options.firstGame) +
               " needs --geber: a later game's dealer follows the previous game's winner (the "
               "run's summary line of that game names it)";
    if (!(options.frameSeconds >= 0.001 && options.frameSeconds <= 1.0))
        return "the frame length must be from 0.001 to 1 second";
    if (!(options.animationSpeed >= 1.0f && options.animationSpeed <= 1e6f))
        return "the animation speed must be from 1 to 1000000";
    Preferences scratch;
    for (const auto& setting : options.settings)
        if (auto error = ApplyTableSetting(scratch, setting)) return error;
    if (options.undoEvery < 0) return "--undo-every must be at least 1";
    if (options.undoEvery > 0 && !options.human)
        return "--undo-every needs --human: the undo button is the human seat's";
    if (options.undoEvery > 0 && !scratch.Get(Keys::UNDO_LAST_TICK))
        return "--undo-every needs --set UndoLastTick=1: the undo button is offered only then";
    if (SimulationSceneName(options.scene) == "SchieberScene" &&
        scratch.Get(Keys::GAME_TYPE) == GAME_TYPE_SCHIEBER_MAX) {
        bool scores = false;
        for (const IntKey& factor : Keys::TRUMPF_FACTORS) scores |= scratch.Get(factor) >= 1;
        if (!scores) return "game type 4 with every trumpfFactor 0: no trump mode can score";
    }
    return std::nullopt;
}

namespace {

// One run of consecutive games on one table without a scene, as a table in a window plays them:
// the board and the computer players carry over, the deck is seeded anew for each game.
class GameChain {
public:
    // `firstGame` opens the table: game 1 with its opening touch, a later game as one that
    // follows another, its first round dealt by `geber` (unset: drawn from the seed).
    GameChain(const SimulationOptions& options, const GameTableSettings& base, int firstGame,
              std::optional<int> geber)
        : options(options), table(WithStart(base, options.seed + static_cast<std::uint64_t>(firstGame - 1), geber)),
          firstGame(firstGame) {
        ScoreBoardModel& board = table.Board();
        table.decisionTimes = options.decisionTimes;
        table.onMessage = [this, &board](int number, const std::string& payload) {
            if (!dealt && number == MessageNumber(msg::DealtHand::TYPE)) {
                dealt = true;
                summary.geber = board.geberPlayer;
            }
            if (this->options.log) Line('>', number, payload);
        };
        table.onRequest = [this](int number, const std::string& payload) {
            if (this->options.log) Line('<', number, payload);
        };
        table.afterMessage = [this, &board](int number, const std::string&) {
            if (number != MessageNumber(msg::PartieResult::TYPE)) return;
            summary.rounds = static_cast<int>(board.spiele.size());
            summary.winner = table.LastWinner();
            summary.points.clear();
            if (IsDifferenzler(board.gameType)) {
                summary.bySeat = true;
                summary.points.assign(board.partieDifferenzPoints.begin(), board.partieDifferenzPoints.end());
            } else if (auto* coiffeur = dynamic_cast<CoiffeurScoreBoardModel*>(&board)) {
                summary.points = {coiffeur->GetCoffeurTeamPartieTotalPoints(1),
                                  coiffeur->GetCoffeurTeamPartieTotalPoints(2)};
            } else {
                summary.points = {board.GetTeamPartieTotalPoints(1), board.GetTeamPartieTotalPoints(2)};
            }
        };
    }

    // Plays game `game` (the next of the chain) into `text`; false with `error` when it stops.
    bool Play(int game, const std::string& settingsLine, std::string& text, GameSummary& played, std::string& error) {
        const std::uint64_t seed = options.seed + static_cast<std::uint64_t>(game - 1);
        transcript = &text;
        if (options.log) {
            text += "# game " + std::to_string(game) + " seed " + std::to_string(seed) + " scene " +
                    table.Settings().sceneName + "\n";
            text += "# settings " + settingsLine + "\n";
        }
        summary = GameSummary{};
        summary.game = game;
        summary.seed = seed;
        summary.sceneName = table.Settings().sceneName;
        dealt = false;
        if (game == 1) table.Start();
        else if (game == firstGame) table.StartFollowingGame();
        else table.StartNextGame(seed);
        table.RunUntilIdle();
        transcript = nullptr;
        if (!table.AwaitsNewGame()) {
            error = "game " + std::to_string(game) + " (seed " + std::to_string(seed) + ") stopped in client state " +
                    StateName(table.ClientState());
            return false;
        }
        if (!options.log && options.summaries) text += summary.ToJson() + "\n";
        played = summary;
        return true;
    }

    ScoreBoardModel& Board() { return table.Board(); }

    // The next game's first dealer follows this game's winner: the board's dealer before the deal.
    static int NextStart(const GameSummary& summary) { return summary.winner == 1 ? 1 : 0; }

private:
    static GameTableSettings WithStart(GameTableSettings settings, std::uint64_t seed, std::optional<int> geber) {
        settings.seed = seed;
        settings.firstGeber = geber;
        return settings;
    }
    void Line(char direction, int number, const std::string& payload) {
        if (!transcript) return;
        *transcript += direction;
        *transcript += ' ';
        *transcript += std::to_string(number);
        if (!payload.empty()) {
            *transcript += ' ';
            *transcript += payload;
        }
        *transcript += '\n';
    }

    const SimulationOptions& options;
    GameTable table;
    int firstGame;
    std::string* transcript = nullptr;
    GameSummary summary;
    bool dealt = false;
};

GameTableSettings TableSettingsOf(const SimulationOptions& options, const Preferences& preferences) {
    return GameTableSettings::FromPreferences(SimulationSceneName(options.scene), preferences, SimulationTexts());
}

// Every seat a computer, no scene: one chain of games, in order.
SimulationResult RunOnTables(const SimulationOptions& options, const Preferences& preferences, std::ostream& out) {
    SimulationResult result;
    const std::string settingsLine = SettingsLine(SimulationSceneName(options.scene), preferences);
    const GameTableSettings base = TableSettingsOf(options, preferences);
    GameChain chain(options, base, options.firstGame, options.geber);
    std::string text;
    for (int k = 0; k < options.games; ++k) {
        const int game = options.firstGame + k;
        text.clear();
        GameSummary summary;
        const bool ok = chain.Play(game, settingsLine, text, summary, result.error);
        out << text;
        if (!ok) return result;
        if (options.onGame) options.onGame(summary, chain.Board());
        ++result.played;
        if (options.keepSummaries) result.games.push_back(summary);
    }
    result.ok = true;
    return result;
}

// The parallel run. A game's start depends on the game before it only through the next first
// dealer, which the winner sets to one of two seats. So the games are cut into blocks; a block
// after the first is played from both possible starts on two tables, until the two chains end a
// game with the same next start: from there on they play alike, and one goes on alone. In order,
// each block's start is then known from the block before, and its branch is written out.
struct Block {
    int first = 0;   // its first game
    int count = 0;
    // Per start (0 and 1; the first block plays only the run's own start, as branch 0): each
    // game's text and summary until the chains met, then only branch 0's.
    std::array<std::vector<std::string>, 2> texts;
    std::array<std::vector<GameSummary>, 2> summaries;
    std::array<std::string, 2> error;  // the chain stopped after its games so far
    int merged = 0;                    // games after which the chains agree (count: never)
    bool done = false;
};

void PlayBlock(const SimulationOptions& options, const GameTableSettings& base, const std::string& settingsLine,
               Block& block, bool firstBlock) {
    if (firstBlock) {
        GameChain chain(options, base, options.firstGame, options.geber);
        for (int k = 0; k < block.count; ++k) {
            const int game = block.first + k;
            std::string text;
            GameSummary summary;
            const bool ok = chain.Play(game, settingsLine, text, summary, block.error[0]);
            block.texts[0].push_back(std::move(text));
            block.summaries[0].push_back(summary);
            if (!ok) break;
        }
        block.merged = block.count;
        return;
    }
    // A fresh table of the block's first game: the seat before its first dealer is the start.
    std::array<std::unique_ptr<GameChain>, 2> chains;
    for (int start = 0; start < 2; ++start)
        chains[start] = std::make_unique<GameChain>(options, base, block.first, start + 1);
    std::array<bool, 2> running{true, true};
    block.merged = block.count;
    for (int k = 0; k < block.count; ++k) {
        const int game = block.first + k;
        for (int start = 0; start < 2; ++start) {
            if (!running[start]) continue;
            std::string text;
            GameSummary summary;
            const bool ok = chains[start]->Play(game, settingsLine, text, summary, block.error[start]);
            block.texts[start].push_back(std::move(text));
            block.summaries[start].push_back(summary);
            if (!ok) running[start] = false;
        }
        if (!running[0] || !running[1]) {
            if (!running[0] && !running[1]) return;
            continue;
        }
        const int played = k + 1;
        if (block.merged == block.count &&
            GameChain::NextStart(block.summaries[0].back()) == GameChain::NextStart(block.summaries[1].back())) {
            block.merged = played;
            running[1] = false;
            chains[1].reset();
        }
    }
}

SimulationResult RunOnTablesInParallel(const SimulationOptions& options, const Preferences& preferences,
                                       std::ostream& out) {
    SimulationResult result;
    const std::string settingsLine = SettingsLine(SimulationSceneName(options.scene), preferences);
    const GameTableSettings base = TableSettingsOf(options, preferences);
    const int jobs = std::min(options.jobs, options.games);
    // Blocks long enough that the second chain's games before the meeting cost little, and
    // enough of them to keep every thread busy to the end.
    const int blockGames =
        static_cast<int>(std::max(8LL, (static_cast<long long>(options.games) + jobs * 4 - 1) / (jobs * 4)));
    std::vector<Block> blocks;
    for (int done = 0; done < options.games;) {
        Block block;
        block.first = options.firstGame + done;
        block.count = std::min(blockGames, options.games - done);
        done += block.count;
        blocks.push_back(std::move(block));
    }
    const int total = static_cast<int>(blocks.size());
    // Threads take blocks in order; a few blocks ahead of what is written out at most, so the
    // kept transcripts stay few.
    const int ahead = jobs * 3;
    std::mutex mutex;
    std::condition_variable changed;
    int nextBlock = 0;
    int written = 0;
    bool stop = false;
    std::vector<std::thread> threads;
    for (int t = 0; t < jobs; ++t)
        threads.emplace_back([&] {
            while (true) {
                int index;
                {
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [&] { return stop || nextBlock >= total || nextBlock < written + ahead; });
                    if (stop || nextBlock >= total) return;
                    index = nextBlock++;
                }
                PlayBlock(options, base, settingsLine, blocks[index], index == 0);
                std::lock_guard lock(mutex);
                blocks[index].done = true;
                changed.notify_all();
            }
        });
    int start = 0;
    bool ok = true;
    for (int index = 0; index < total && ok; ++index) {
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return blocks[index].done; });
        }
        Block& block = blocks[index];
        const int branch = index == 0 ? 0 : start;
        for (int k = 0; k < block.count; ++k) {
            const int from = k < block.merged ? branch : 0;
            if (k >= static_cast<int>(block.texts[from].size())) {
                ok = false;
                break;
            }
            out << block.texts[from][k];
            const GameSummary& summary = block.summaries[from][k];
            const bool last = k + 1 == static_cast<int>(block.texts[from].size());
            if (last && !block.error[from].empty()) {
                result.error = block.error[from];
                ok = false;
                break;
            }
            ++result.played;
            if (options.keepSummaries) result.games.push_back(summary);
            start = GameChain::NextStart(summary);
        }
        std::lock_guard lock(mutex);
        block = Block{};
        block.done = true;
        ++written;
        changed.notify_all();
    }
    {
        std::lock_guard lock(mutex);
        stop = true;
        changed.notify_all();
    }
    for (auto& thread : threads) thread.join();
    result.ok = ok;
    return result;
}

}  // namespace

SimulationResult RunSimulation(const SimulationOptions& options, std::ostream& out) {
    SimulationResult result;
    if (auto error = ValidateSimulation(options)) {
        result.error = *error;
        return result;
    }
    if (!options.human && !options.pretty && !options.onTableScene) {
        Preferences preferences;
        for (const auto& setting : options.settings) ApplyTableSetting(preferences, setting);
        preferences.Set(Keys::GAME_MODE, GAME_MODE_OFFLINE);
        if (options.jobs > 1 && !options.onGame && !options.decisionTimes)
            return RunOnTablesInParallel(options, preferences, out);
        return RunOnTables(options, preferences, out);
    }
    const std::string sceneName = SimulationSceneName(options.scene);
    // Memory only: a run never writes the user's stored preferences.
    Preferences preferences;
    for (const auto& setting : options.settings) ApplyTableSetting(preferences, setting);
    preferences.Set(Keys::GAME_MODE, GAME_MODE_OFFLINE);
    const Localisation& texts = SimulationTexts();
    FrameLoop loop;
    // A card still lands in the first step after its move has taken its time, so a coarse
    // clock only spares the steps in between.
    loop.SetFrameTime(options.frameSeconds);
    loop.SetFixedStep(options.frameSeconds);
    loop.GetDurations().speedFactor = options.animationSpeed;

    TableSceneOptions tableOptions;
    tableOptions.sceneName = sceneName;
    const auto seedOf = [&](int game) { return options.seed + static_cast<std::uint64_t>(game - 1); };
    tableOptions.seed = seedOf(options.firstGame);
    tableOptions.computerSeat0 = !options.human;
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
    ScoreBoardModel& board = table.Board();
    std::optional<PrettyTranscript> pretty;
    if (options.pretty) pretty.emplace(out, board, texts);
    bool dealt = false;
    table.onMessage = [&](int number, const std::string& payload) {
        if (pretty) pretty->OnMessage(number, payload);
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
    table.afterMessage = [&](int number, const std::string& payload) {
        if (pretty) pretty->AfterMessage(number, payload);
        if (number != MessageNumber(msg::PartieResult::TYPE)) return;
        summary.rounds = static_cast<int>(board.spiele.size());
        summary.winner = table.Parts().endDialog.lastWinner;
        summary.points.clear();
        if (IsDifferenzler(board.gameType)) {
            summary.bySeat = true;
            summary.points.assign(board.partieDifferenzPoints.begin(), board.partieDifferenzPoints.end());
        } else if (auto* coiffeur = dynamic_cast<CoiffeurScoreBoardModel*>(&board)) {
            summary.points = {coiffeur->GetCoffeurTeamPartieTotalPoints(1),
                              coiffeur->GetCoffeurTeamPartieTotalPoints(2)};
        } else {
            summary.points = {board.GetTeamPartieTotalPoints(1), board.GetTeamPartieTotalPoints(2)};
        }
    };

    std::unique_ptr<SimulatedHuman> human;
    if (options.human) {
        human = std::make_unique<SimulatedHuman>(table, options.undoEvery, [&](const std::string& note) {
            if (options.log) out << "# " << note << '\n';
            if (pretty) pretty->TakeBack(note);
        });
        table.afterMessage = [&, summarise = table.afterMessage](int number, const std::string& payload) {
            summarise(number, payload);
            human->AfterMessage(number);
        };
    }
    // The trump dialog is answered by the computer's choice for the own seat, in the next frame
    // (a human seat's by its auto-play timer).
    if (!human) table.Parts().trumpfDialog.onShow = [&] {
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
        if (client.CurrentState() == State::WaitingForTouch && !(human && human->HoldsTouch()))
            client.ScreenTouched();
    });

    const int lastGame = options.firstGame + (options.games - 1);
    // Counted past the last game, the number could not pass the largest int.
    for (long long next = options.firstGame; next <= lastGame; ++next) {
        const int game = static_cast<int>(next);
        const std::uint64_t seed = seedOf(game);
        if (options.log) {
            out << "# game " << game << " seed " << seed << " scene " << sceneName << '\n';
            out << "# settings " << SettingsLine(sceneName, preferences) << '\n';
        }
        if (pretty) pretty->BeginGame(game, seed, SettingsLine(sceneName, preferences));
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
        if (!options.log && !options.pretty && options.summaries) out << summary.ToJson() << '\n';
        if (options.onGame) options.onGame(summary, board);
        ++result.played;
        if (options.keepSummaries) result.games.push_back(summary);
    }
    result.ok = true;
    return result;
}

}  // namespace varnok
