// A game kept at each round's end: what is written, taken up again on its score, forgotten when
// the game ends, refused when unreadable, and never half-written by a kill.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "../platform/OddFiles.h"
#include "GameTestSupport.h"
#include "menu/MenuGameController.h"
#include "menu/SavedGame.h"
#include "rules/Types.h"
#include "scoring/ScoreBoardModel.h"

namespace varnok {
namespace {

namespace fs = std::filesystem;

class SavedGameTest : public testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        dir = fs::temp_directory_path() / ("varnok-saved-" + std::to_string(random()));
        fs::create_directories(dir);
        file = dir / SavedGame::FILE_NAME;
    }
    void TearDown() override { fs::remove_all(dir); }

    // A table the computer plays for all four seats, keeping its game in `file`.
    std::unique_ptr<test::HeadlessGame> Table(const std::string& scene, std::optional<SavedGame> resume = {},
                                              std::vector<std::pair<const char*, int>> settings = {}) {
        GameSessionOptions options;
        options.seed = 5;
        options.watch = true;
        options.sceneName = scene;
        options.savedGameFile = file;
        options.resume = std::move(resume);
        return std::make_unique<test::HeadlessGame>(options, std::move(settings));
    }

    // Runs until the table has sent message `number` `count` times; false when it did not.
    static bool RunUntil(test::HeadlessGame& game, int number, int count, double seconds = 3000.0) {
        int seen = 0;
        TableScene& table = game.session->Table();
        auto earlier = table.afterMessage;
        table.afterMessage = [&, earlier](int n, const std::string& payload) {
            if (earlier) earlier(n, payload);
            if (n == number) ++seen;
        };
        const bool done = game.loop.AdvanceUntil([&] { return seen >= count; }, seconds);
        table.afterMessage = earlier;
        return done;
    }

    // The files set aside so far, oldest first by name.
    std::vector<fs::path> Aside() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().rfind("savedgame.json.unreadable-", 0) == 0)
                found.push_back(entry.path());
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path dir;
    fs::path file;
};

struct Variant {
    const char* scene;
    int gameType;
};

class SavedGameVariantTest : public SavedGameTest, public testing::WithParamInterface<Variant> {};

// Two rounds are kept; the game taken up again shows that score and deals the third round with
// the next dealer, and its next round's result is kept on top of it.
TEST_P(SavedGameVariantTest, EachRoundIsKeptAndTakenUpAgainOnItsScore) {
    const Variant variant = GetParam();
    SavedGame kept;
    {
        auto game = Table(variant.scene);
        ASSERT_TRUE(RunUntil(*game, static_cast<int>(MessageType::SpielResult), 2));
        std::string error;
        const std::optional<SavedGame> read = SavedGame::Read(file, &error);
        ASSERT_TRUE(read) << error;
        const std::optional<SavedGame> now = SavedGame::FromBoard(game->session->Table().Board(), variant.scene);
        ASSERT_TRUE(now);
        EXPECT_EQ(*read, *now);
        EXPECT_EQ(read->rounds, 2);
        EXPECT_EQ(read->settings.gameType, variant.gameType);
        kept = *read;
    }
    // The window closed in the middle of the third round: the file still holds the second.
    ASSERT_TRUE(SavedGame::Read(file, nullptr));

    auto again = Table(variant.scene, kept);
    ScoreBoardModel& board = again->session->Table().Board();
    EXPECT_EQ(SavedGame::FromBoard(board, variant.scene), kept);
    EXPECT_EQ(board.GetTeamPartieTotalPoints(1),
              kept.partieStichPoints[0] + kept.partieStichPoints[2] + kept.partieWeisPoints[0] + kept.partieWeisPoints[2]);
    ASSERT_TRUE(RunUntil(*again, static_cast<int>(MessageType::SpielResult), 1));
    EXPECT_EQ(board.geberPlayer, NextSeat(kept.geberPlayer));
    EXPECT_EQ(board.spiele.size(), 3u);
    const std::optional<SavedGame> third = SavedGame::Read(file, nullptr);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->rounds, 3);
    if (!IsDifferenzler(variant.gameType))
        EXPECT_GE(third->partieStichPoints[0] + third->partieStichPoints[1] + third->partieStichPoints[2] +
                      third->partieStichPoints[3],
                  kept.partieStichPoints[0] + kept.partieStichPoints[1] + kept.partieStichPoints[2] +
                      kept.partieStichPoints[3]);
}

INSTANTIATE_TEST_SUITE_P(Variants, SavedGameVariantTest,
                         testing::Values(Variant{"SchieberScene", 0}, Variant{"CoiffeurScene", GAME_TYPE_COIFFEUR},
                                         Variant{"DifferenzlerScene", GAME_TYPE_DIFFERENZLER}),
                         [](const auto& info) { return std::string(info.param.scene); });

TEST_F(SavedGameTest, AFinishedGameIsForgotten) {
    auto game = Table("DifferenzlerScene", {}, {{"TargetGames", 2}});
    ASSERT_TRUE(RunUntil(*game, static_cast<int>(MessageType::SpielResult), 1));
    EXPECT_TRUE(fs::exists(file));
    ASSERT_TRUE(RunUntil(*game, static_cast<int>(MessageType::PartieResult), 1));
    EXPECT_FALSE(fs::exists(file));
}

// Kept after its last round, a game taken up again ends (and counts) instead of dealing on.
TEST_F(SavedGameTest, AGameKeptAfterItsLastRoundEndsWhenTakenUp) {
    SavedGame last;
    {
        auto game = Table("DifferenzlerScene", {}, {{"TargetGames", 2}});
        ScoreBoardModel& board = game->session->Table().Board();
        TableScene& table = game->session->Table();
        auto earlier = table.afterMessage;
        table.afterMessage = [&, earlier](int n, const std::string& payload) {
            if (earlier) earlier(n, payload);
            if (n == static_cast<int>(MessageType::SpielResult) && board.spiele.size() == 2)
                last = *SavedGame::FromBoard(board, "DifferenzlerScene");
        };
        ASSERT_TRUE(RunUntil(*game, static_cast<int>(MessageType::PartieResult), 1));
        table.afterMessage = earlier;
    }
    ASSERT_EQ(last.rounds, 2);
    ASSERT_TRUE(SavedGame::Write(file, last, nullptr));
    auto again = Table("DifferenzlerScene", last);
    int deals = 0;
    again->session->Table().onMessage = [&](int number, const std::string&) {
        if (number == static_cast<int>(MessageType::DealtHand)) ++deals;
    };
    ASSERT_TRUE(RunUntil(*again, static_cast<int>(MessageType::PartieResult), 1));
    EXPECT_EQ(deals, 0);
    EXPECT_EQ(again->preferences.Get(Keys::WON_DIFFERENZLER_GAMES) + again->preferences.Get(Keys::LOST_DIFFERENZLER_GAMES), 1);
    EXPECT_FALSE(fs::exists(file));
}

SavedGame SchieberAfterThreeRounds() {
    SavedGame game;
    game.sceneName = "SchieberScene";
    game.rounds = 3;
    game.settings.target = {GameTarget::Kind::Points, 1000};
    game.settings.colorFactors = {1, 1, 1, 1, 0, 0, 0, 0, 0};
    game.geberPlayer = 2;
    game.nextPlayer = 1;
    game.partieStichPoints = {150, 120, 170, 80};
    game.partieWeisPoints = {20, 0, 0, 50};
    game.partieStiche = {5, 6, 8, 8};
    game.coiffeurTeamFactors = {{{1, 2, 3, 4, 5, 6, 7, 8, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 8, 0, 0}}};
    return game;
}

TEST_F(SavedGameTest, TheTextReadsBackAsTheSameGame) {
    const SavedGame game = SchieberAfterThreeRounds();
    std::string error;
    EXPECT_EQ(SavedGame::FromJson(game.ToJson(), &error), game) << error;
    test::HeadlessGame english(std::nullopt);
    EXPECT_EQ(MenuGameController::ResumeText(english.texts, game),
              "Your Schieber game waits after 3 rounds (340\u00A0:\u00A0250). Take it up again?");
}

// A file as this version writes it (and as earlier builds wrote it) is read field for field,
// onto the board's settings, and written back with the same keys and values.
TEST_F(SavedGameTest, AFileOfTodaysFormatLoadsOntoTheBoardsSettingsAndWritesBackAlike) {
    const std::string text = R"({
 "version": 1, "scene": "SchieberScene", "rounds": 2, "gameType": 3, "targetType": 1,
 "targetPoints": 6, "weisSetting": 1, "bigWeis": 0, "four678Weis": 1, "only3Colors": 0,
 "colorFactors": [1, 2, 3, 4, 0, 0, 0, 0], "geberPlayer": 1, "nextPlayer": 2, "lastTrumpfPlayer": 3,
 "partieStichPoints": [120, 80, 30, 70], "partieWeisPoints": [20, 0, 0, 50], "partieStiche": [5, 4, 6, 3],
 "partieDifferenzPoints": [0, 0, 0, 0],
 "coiffeurTeamFactors": [[0, 0, 0, 0, 0, 0, 0, 0, 0, 0], [0, 0, 0, 0, 0, 0, 0, 0, 0, 0]],
 "coiffeurRowPoints": [[0, 0, 0, 0, 0, 0, 0, 0], [0, 0, 0, 0, 0, 0, 0, 0], [0, 0, 0, 0, 0, 0, 0, 0],
                       [0, 0, 0, 0, 0, 0, 0, 0]],
 "savedAt": 1700000000})";
    std::string error;
    const auto game = SavedGame::FromJson(text, &error);
    ASSERT_TRUE(game) << error;
    const ScoreBoardSettings& s = game->settings;
    EXPECT_EQ(s.gameType, 3);
    EXPECT_EQ(s.targetType, 1);
    EXPECT_EQ(s.target, (GameTarget{GameTarget::Kind::Rounds, 6}));
    EXPECT_EQ(s.weisSetting, 1);
    EXPECT_FALSE(s.bigWeis);
    EXPECT_TRUE(s.four678Weis);
    EXPECT_FALSE(s.only3Colors);
    EXPECT_EQ(s.colorFactors, (std::vector<int>{1, 2, 3, 4, 0, 0, 0, 0}));

    // Taken up, the board holds these settings; changed on the board, they are what is kept.
    const auto board = ScoreBoardModel::ForSettings({});
    ASSERT_TRUE(game->ApplyTo(*board));
    EXPECT_EQ(SavedGame::Saved(board->settings), s);
    EXPECT_EQ(board->target, (GameTarget{GameTarget::Kind::Rounds, 6}));
    EXPECT_EQ(board->settings.targetType, 1);
    board->colorFactors[1] = 5;
    const auto kept = SavedGame::FromBoard(*board, "SchieberScene");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->settings.colorFactors[1], 5);

    nlohmann::json original = nlohmann::json::parse(text), written = nlohmann::json::parse(game->ToJson());
    original.erase("savedAt");
    written.erase("savedAt");
    EXPECT_EQ(written, original);
}

// The target's number means what the variant and the stored choice make of it; each variant's
// file goes onto its board and is written back as it was read.
TEST_F(SavedGameTest, EachVariantsFileKeepsItsTargetThroughTheBoard) {
    struct Case {
        const char* scene;
        int gameType, targetType, targetPoints, rounds;
        const char* coiffeurTeamFactors;
        GameTarget target;
    };
    const char* openRows = "[[1, 2, 3, 4, 5, 6, 7, 8, 0, 0], [1, 2, 3, 4, 5, 6, 7, 8, 0, 0]]";
    const Case cases[] = {
        {"SchieberScene", 1, 0, 2500, 4, openRows, {GameTarget::Kind::Points, 2500}},
        {"SchieberScene", 0, 1, 1000, 4, openRows, {GameTarget::Kind::Rounds, 1000}},
        // The Schieber choice stored when the game began stays in the file.
        {"DifferenzlerScene", 6, 1, 12, 3, openRows, {GameTarget::Kind::Games, 12}},
        {"DifferenzlerScene", 6, 0, 12, 12, openRows, {GameTarget::Kind::Games, 12}},
        // Coiffeur passes on the Schieber target it was begun with, rounds as well as points.
        {"CoiffeurScene", 5, 1, 6, 2, "[[0, 2, 3, 4, 5, 6, 7, 8, 0, 0], [1, 2, 0, 4, 5, 6, 7, 8, 0, 0]]",
         {GameTarget::Kind::Rounds, 6}},
        {"CoiffeurScene", 5, 0, 1000, 1, "[[1, 2, 3, 4, 5, 6, 7, 8, 0, 0], [1, 2, 3, 4, 5, 6, 0, 8, 0, 0]]",
         {GameTarget::Kind::Points, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " targetType " + std::to_string(c.targetType));
        const std::string text = std::string(R"({"version": 1, "scene": ")") + c.scene + R"(", "rounds": )" +
                                 std::to_string(c.rounds) + R"(, "gameType": )" + std::to_string(c.gameType) +
                                 R"(, "targetType": )" + std::to_string(c.targetType) + R"(, "targetPoints": )" +
                                 std::to_string(c.targetPoints) + R"(, "weisSetting": 1, "bigWeis": 1,
 "four678Weis": 1, "only3Colors": 1, "colorFactors": [1, 1, 1, 1, 0, 0, 0, 0], "geberPlayer": 0,
 "nextPlayer": 1, "lastTrumpfPlayer": 1, "partieStichPoints": [300, 200, 100, 90],
 "partieWeisPoints": [0, 0, 0, 0], "partieStiche": [9, 9, 9, 9], "partieDifferenzPoints": [20, 5, 40, 0],
 "coiffeurTeamFactors": )" + c.coiffeurTeamFactors + R"(,
 "coiffeurRowPoints": [[0, 0, 0, 0, 0, 0, 0, 0], [0, 0, 0, 0, 0, 0, 0, 0], [0, 0, 0, 0, 0, 0, 0, 0],
                       [0, 0, 0, 0, 0, 0, 0, 0]], "savedAt": 1700000000})";
        std::string error;
        const auto game = SavedGame::FromJson(text, &error);
        ASSERT_TRUE(game) << error;
        EXPECT_EQ(game->settings.target, c.target);

        const auto board = ScoreBoardModel::ForSettings(
            {.kind = ScoreBoardSettings::KindOfScene(c.scene), .gameType = IsSchieber(c.gameType) ? 0 : c.gameType});
        ASSERT_TRUE(game->ApplyTo(*board));
        EXPECT_EQ(board->targetType, c.targetType);
        EXPECT_EQ(board->target, c.target) << "Coiffeur too carries the target it was begun with";
        const auto kept = SavedGame::FromBoard(*board, c.scene);
        ASSERT_TRUE(kept);
        EXPECT_EQ(*kept, *game);

        nlohmann::json original = nlohmann::json::parse(text), written = nlohmann::json::parse(game->ToJson());
        original.erase("savedAt");
        written.erase("savedAt");
        EXPECT_EQ(written, original);
    }
}

TEST_F(SavedGameTest, AnUnreadableFileIsRefusedWithItsReasonOnceAndKeptAside) {
    std::string good = SchieberAfterThreeRounds().ToJson();
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    const std::pair<std::string, std::string> cases[] = {
        {"{ \"scene\": \"Schieber", "not valid JSON"},
        {"[1, 2, 3]", "not a JSON object"},
        {replaced("\"version\": 1", "\"version\": 2"), "newer version"},
        {replaced("\"geberPlayer\": 2", "\"geberPlayer\": 4"), "\"geberPlayer\" 4 is outside 0..3"},
        {replaced("\"rounds\": 3", "\"rounds\": \"3\""), "\"rounds\" is not a whole number"},
        {replaced("\"scene\": \"SchieberScene\"", "\"scene\": \"LobbyScene\""), "\"scene\" is not"},
        {replaced("\"gameType\": 0", "\"gameType\": 5"), "game type 5 is not played at the SchieberScene"},
        {replaced("\"partieStiche\": [\n  5,", "\"partieStiche\": [\n  -5,"), "entry 1 of \"partieStiche\""},
        {replaced("\"nextPlayer\": 1,", ""), "\"nextPlayer\" is missing"},
    };
    for (const auto& [text, reason] : cases) {
        std::ofstream(file) << text;
        std::string error;
        EXPECT_FALSE(SavedGame::Read(file, &error)) << text;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(file));
        EXPECT_FALSE(Aside().empty());
        // Said once: the next start finds no file.
        EXPECT_FALSE(SavedGame::Read(file, &error));
        EXPECT_TRUE(error.empty()) << error;
    }
    SavedGame coiffeur = SchieberAfterThreeRounds();
    coiffeur.sceneName = "CoiffeurScene";
    coiffeur.settings.gameType = GAME_TYPE_COIFFEUR;
    coiffeur.rounds = 17;
    std::string error;
    EXPECT_FALSE(SavedGame::FromJson(coiffeur.ToJson(), &error));
    EXPECT_EQ(error, "a Coiffeur game has 16 rounds");
}

TEST_F(SavedGameTest, AKillDuringSavesNeverLeavesAHalfWrittenFile) {
    SavedGame small = SchieberAfterThreeRounds();
    SavedGame large = small;
    large.rounds = 9;
    large.settings.colorFactors.assign(16, 8);
    ASSERT_TRUE(SavedGame::Write(file, small, nullptr));
    std::mt19937 random(3);
    for (int round = 0; round < 40; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            for (int i = 0;; ++i) SavedGame::Write(file, i % 2 ? large : small, nullptr);
        std::this_thread::sleep_for(std::chrono::microseconds(300 + random() % 3000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        std::string error;
        const std::optional<SavedGame> read = SavedGame::Read(file, &error);
        ASSERT_TRUE(read) << "round " << round << ": " << error;
        ASSERT_TRUE(*read == small || *read == large) << "round " << round;
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{SavedGame::FILE_NAME});
}

// Each game a newer version kept is set aside under a name of its own: none is lost to the next.
TEST_F(SavedGameTest, GamesOfANewerVersionAreEachKeptUnderTheirOwnName) {
    std::string newer = SchieberAfterThreeRounds().ToJson();
    newer.replace(newer.find("\"version\": 1"), 12, "\"version\": 2");
    for (int i = 0; i < 3; ++i) {
        const std::string text = newer + std::string(static_cast<std::size_t>(i), ' ');
        std::ofstream(file) << text;
        std::string error;
        EXPECT_FALSE(SavedGame::Read(file, &error));
        EXPECT_NE(error.find("newer version"), std::string::npos) << error;
        const std::vector<fs::path> aside = Aside();
        ASSERT_EQ(aside.size(), static_cast<std::size_t>(i + 1));
        EXPECT_NE(error.find(aside.back().filename().string()), std::string::npos) << error;
    }
    std::set<std::uintmax_t> sizes;
    for (const fs::path& kept : Aside()) sizes.insert(fs::file_size(kept));
    EXPECT_EQ(sizes.size(), 3u) << "each file as it was";
}

// A pile of games set aside stays small: the oldest go.
TEST_F(SavedGameTest, OnlyTheNewestGamesSetAsideAreKept) {
    for (int i = 0; i < 9; ++i) std::ofstream(dir / ("savedgame.json.unreadable-17000000" + std::to_string(10 + i))) << i;
    std::ofstream(file) << "not a game";
    EXPECT_FALSE(SavedGame::Read(file, nullptr));
    const std::vector<fs::path> aside = Aside();
    ASSERT_EQ(aside.size(), SavedGame::KEPT_ASIDE);
    EXPECT_EQ(aside.front().filename().string(),
              "savedgame.json.unreadable-17000000" + std::to_string(19 - SavedGame::KEPT_ASIDE + 1));
    std::stringstream newest;
    newest << std::ifstream(aside.back()).rdbuf();
    EXPECT_EQ(newest.str(), "not a game");
}

class SavedGameOddFileTest : public SavedGameTest, public testing::WithParamInterface<test::OddFile> {};

// A FIFO would block the start in open(); none of these is a saved game. Each is said once,
// moved out of the way and the start goes on.
TEST_P(SavedGameOddFileTest, IsSaidOnceAndSkipped) {
    test::MakeOddFile(GetParam(), file);
    std::string error, again = "unset";
    const bool finished = test::FinishesWithoutBlocking(
        [&] {
            EXPECT_FALSE(SavedGame::Read(file, &error));
            EXPECT_FALSE(SavedGame::Read(file, &again));
        },
        file);
    ASSERT_TRUE(finished) << "reading the saved game blocked";
    EXPECT_NE(error.find(GetParam().kind), std::string::npos) << error;
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_TRUE(again.empty()) << again;
    // The place is free for the next round's save.
    EXPECT_TRUE(SavedGame::Write(file, SchieberAfterThreeRounds(), nullptr));
    EXPECT_EQ(SavedGame::Read(file, nullptr), SchieberAfterThreeRounds());
}

INSTANTIATE_TEST_SUITE_P(Kinds, SavedGameOddFileTest, testing::ValuesIn(test::ODD_FILES), test::OddFileName);

// A kept game is taken up only when a new game with its settings could be played to its end.
TEST_F(SavedGameTest, AGameThatCouldNeverEndIsRefusedAndKeptAside) {
    SavedGame coiffeur = SchieberAfterThreeRounds();
    coiffeur.sceneName = "CoiffeurScene";
    coiffeur.settings.gameType = GAME_TYPE_COIFFEUR;
    coiffeur.rounds = 2;
    coiffeur.coiffeurTeamFactors = {{{1, 0, 3, 4, 5, 6, 7, 8, 0, 0}, {1, 2, 3, 4, 5, 6, 0, 8, 0, 0}}};
    std::string error;
    ASSERT_TRUE(SavedGame::FromJson(coiffeur.ToJson(), &error)) << error;

    const struct {
        const char* what;
        std::function<void(SavedGame&)> change;
        const char* said;
    } cases[] = {
        {"game type 4 with every factor 0",
         [](SavedGame& g) {
             g.settings.gameType = 4;
             g.settings.colorFactors.assign(8, 0);
         },
         "no trump mode can score"},
        {"a Coiffeur game after one round with every row played",
         [&](SavedGame& g) {
             g = coiffeur;
             g.rounds = 1;
             for (auto& team : g.coiffeurTeamFactors) team.fill(0);
         },
         "16 rows played after 1 round"},
        {"a Coiffeur game with more rows open than its rounds leave",
         [&](SavedGame& g) {
             g = coiffeur;
             g.rounds = 5;
         },
         "2 rows played after 5 rounds"},
        {"a Coiffeur row with another factor than its own",
         [&](SavedGame& g) {
             g = coiffeur;
             g.coiffeurTeamFactors[0][2] = 8;
         },
         "row 3 of the first team"},
        {"a target below the least a game is played to", [](SavedGame& g) { g.settings.target.value = 99; },
         "\"targetPoints\" 99 is outside 100.."},
        {"a target of fewer rounds than a game has", [](SavedGame& g) {
             g.settings.targetType = 1;
             g.settings.target = {GameTarget::Kind::Rounds, 3};
         },
         "\"targetPoints\" 3 is outside 4.."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SavedGame game = SchieberAfterThreeRounds();
        c.change(game);
        const std::string text = game.ToJson();
        std::ofstream(file) << text;
        EXPECT_FALSE(SavedGame::Read(file, &error));
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(file));
        const std::vector<fs::path> aside = Aside();
        EXPECT_TRUE(std::any_of(aside.begin(), aside.end(), [&](const fs::path& kept) {
            std::stringstream was;
            was << std::ifstream(kept).rdbuf();
            return was.str() == text;
        })) << "kept aside as it was";
    }
}

// The table takes up no game its authority would not start: an unscorable one waits as a new one does.
TEST_F(SavedGameTest, AnUnscorableGameHandedToTheTableIsNotPlayed) {
    SavedGame game = SchieberAfterThreeRounds();
    game.settings.gameType = 4;
    game.settings.colorFactors.assign(8, 0);
    auto table = Table("SchieberScene", game);
    EXPECT_FALSE(RunUntil(*table, static_cast<int>(MessageType::DealtHand), 1, 60.0));
    ASSERT_TRUE(table->session->Table().Authority());
    EXPECT_NE(table->session->Table().Authority()->LastError().find("no trump mode can score"), std::string::npos)
        << table->session->Table().Authority()->LastError();
}

TEST_F(SavedGameTest, MemoryOnlySettingsKeepNoGame) {
    Preferences memory;
    EXPECT_FALSE(SavedGame::FileFor(memory));
    Preferences stored = Preferences::Open(dir / Preferences::FILE_NAME);
    EXPECT_EQ(SavedGame::FileFor(stored), file);
}

}  // namespace
}  // namespace varnok
