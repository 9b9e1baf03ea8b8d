// A game kept at each round's end: what is written, taken up again on its score, forgotten when
// the game ends, refused when unreadable, and never half-written by a kill.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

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
        EXPECT_EQ(read->gameType, variant.gameType);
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
    game.targetPoints = 1000;
    game.colorFactors = {1, 1, 1, 1, 0, 0, 0, 0, 0};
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
        EXPECT_TRUE(fs::exists(dir / "savedgame.json.unreadable"));
        // Said once: the next start finds no file.
        EXPECT_FALSE(SavedGame::Read(file, &error));
        EXPECT_TRUE(error.empty()) << error;
    }
    SavedGame coiffeur = SchieberAfterThreeRounds();
    coiffeur.sceneName = "CoiffeurScene";
    coiffeur.gameType = GAME_TYPE_COIFFEUR;
    coiffeur.rounds = 17;
    std::string error;
    EXPECT_FALSE(SavedGame::FromJson(coiffeur.ToJson(), &error));
    EXPECT_EQ(error, "a Coiffeur game has 16 rounds");
}

TEST_F(SavedGameTest, AKillDuringSavesNeverLeavesAHalfWrittenFile) {
    SavedGame small = SchieberAfterThreeRounds();
    SavedGame large = small;
    large.rounds = 9;
    large.colorFactors.assign(16, 8);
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

TEST_F(SavedGameTest, MemoryOnlySettingsKeepNoGame) {
    Preferences memory;
    EXPECT_FALSE(SavedGame::FileFor(memory));
    Preferences stored = Preferences::Open(dir / Preferences::FILE_NAME);
    EXPECT_EQ(SavedGame::FileFor(stored), file);
}

}  // namespace
}  // namespace varnok
