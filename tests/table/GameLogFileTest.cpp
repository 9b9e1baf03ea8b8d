// The game log on disk: written line by line, one game per file, bounded, and a file that cannot
// be written told once while the game goes on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/OddFiles.h"
#include "table/TableSceneLog.h"

namespace varnok {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class GameLogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("varnok-gamelog-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // One round as the client writes it: four deals, the trump, 36 cards.
    static void PlayRound(GameLog& log, int round, std::vector<std::string>* written = nullptr) {
        auto put = [&](const std::string& line, bool deal) {
            if (deal) log.AppendDeal(line);
            else log.Append(line);
            if (written) written->push_back(line);
        };
        for (int seat = 0; seat < 4; ++seat)
            put("a06,a07,a08,a09,a10,a20,a30,a40,a50," + std::to_string(seat) + ",r" + std::to_string(round), true);
        put("d,0,1,2,2,2", false);
        for (int card = 0; card < 36; ++card) put("b" + std::to_string(10 + card % 40) + "," + std::to_string(card % 4), false);
    }

    fs::path dir;
};

TEST_F(GameLogFileTest, EveryLineIsInTheFileAsSoonAsItIsWrittenAndANewGameEmptiesIt) {
    const fs::path file = dir / GameLogFile::FILE_NAME;
    GameLogFile log(file);
    log.Start("SchieberScene,190,72, Gametype:0");
    EXPECT_EQ(ReadAll(file), "SchieberScene,190,72, Gametype:0\n");
    log.AppendDeal("a06,a07,a08,a09,a10,a20,a30,a40,a50,0,1");
    log.Append("a06,0");
    // Nothing waits in a buffer: a crash now would lose nothing of these lines.
    EXPECT_EQ(ReadAll(file), "SchieberScene,190,72, Gametype:0\na06,a07,a08,a09,a10,a20,a30,a40,a50,0,1\na06,0\n");
    log.Start("SchieberScene,190,72, Gametype:0");
    EXPECT_EQ(ReadAll(file), "SchieberScene,190,72, Gametype:0\n");
    EXPECT_FALSE(log.TakeProblem());
}

TEST_F(GameLogFileTest, ALongGameCutsItsOldestWholeRoundsAndStaysUnderTheLimit) {
    const fs::path file = dir / GameLogFile::FILE_NAME;
    constexpr std::uintmax_t LIMIT = 8 * 1024;  // about six rounds
    GameLogFile log(file, LIMIT);
    const std::string header = "CoiffeurScene,190,72, Gametype:5";
    log.Start(header);
    std::vector<std::string> written;
    bool cut = false;
    for (int round = 1; round <= 40; ++round) {
        PlayRound(log, round, &written);
        ASSERT_LE(fs::file_size(file), LIMIT) << "round " << round;
        const std::vector<std::string> lines = LinesOf(ReadAll(file));
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines.front(), header);
        if (lines[1].rfind("# ", 0) != 0) continue;
        cut = true;
        // What follows the note is the newest part of the game, beginning with a round's first deal.
        const std::vector<std::string> kept(lines.begin() + 2, lines.end());
        ASSERT_FALSE(kept.empty());
        ASSERT_LE(kept.size(), written.size());
        EXPECT_TRUE(std::equal(kept.begin(), kept.end(), written.end() - static_cast<long>(kept.size())))
            << "round " << round;
        EXPECT_NE(kept.front().find(",0,r"), std::string::npos) << kept.front();
        EXPECT_GE(kept.size(), 2u * 41u) << "round " << round << ": at least two whole rounds are kept";
    }
    EXPECT_TRUE(cut);
    EXPECT_FALSE(log.TakeProblem());
    EXPECT_FALSE(fs::exists(file.string() + ".cut"));
}

// A write that fails (here the file may grow no further) is told once and the game goes on.
TEST_F(GameLogFileTest, AFailingWriteIsToldOnceAndTheGameGoesOn) {
    const fs::path file = dir / GameLogFile::FILE_NAME;
    const std::string first = "SchieberScene,190,72, Gametype:0";
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto restore = [&] {
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, SIG_DFL);
    };
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = first.size() + 1;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    GameLogFile log(file);
    log.Start(first);
    PlayRound(log, 1);
    const auto problem = log.TakeProblem();
    PlayRound(log, 2);
    const auto second = log.TakeProblem();
    const int lost = log.LostLines();
    restore();
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("too large"), std::string::npos) << *problem;
    EXPECT_FALSE(second) << "told once only";
    EXPECT_EQ(lost, 2 * 41);
    EXPECT_EQ(ReadAll(file), first + "\n") << "no half line is left behind";
}

class GameLogOddFileTest : public GameLogFileTest, public testing::WithParamInterface<test::OddFile> {};

// A FIFO would block the table in open(); a folder or a device is no log. Each is told once and
// skipped, and nothing reaches it.
TEST_P(GameLogOddFileTest, IsToldOnceAndNothingIsWrittenToIt) {
    const fs::path file = dir / GameLogFile::FILE_NAME;
    test::MakeOddFile(GetParam(), file);
    GameLogFile log(file);
    std::optional<std::string> problem, again;
    const bool finished = test::FinishesWithoutBlocking(
        [&] {
            log.Start("SchieberScene,190,72, Gametype:0");
            PlayRound(log, 1);
            problem = log.TakeProblem();
            PlayRound(log, 2);
            again = log.TakeProblem();
        },
        file);
    ASSERT_TRUE(finished) << "writing the log blocked";
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find(GetParam().kind), std::string::npos) << *problem;
    EXPECT_NE(problem->find("not a regular file"), std::string::npos) << *problem;
    EXPECT_FALSE(again);
    EXPECT_FALSE(fs::exists(file.string() + ".cut"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, GameLogOddFileTest, testing::ValuesIn(test::ODD_FILES), test::OddFileName);

// A FIFO that somebody reads from is still no log file: the reader gets nothing.
TEST_F(GameLogFileTest, AFifoWithAReaderGetsNothing) {
    const fs::path file = dir / GameLogFile::FILE_NAME;
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    const int reader = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    GameLogFile log(file);
    log.Start("SchieberScene,190,72, Gametype:0");
    log.AppendDeal("a06,a07,a08,a09,a10,a20,a30,a40,a50,0,1");
    char buffer[256];
    EXPECT_LE(::read(reader, buffer, sizeof buffer), 0);
    ::close(reader);
    EXPECT_TRUE(log.TakeProblem());
}

TEST_F(GameLogFileTest, ALinkToAFileIsWrittenThrough) {
    const fs::path real = dir / "elsewhere.txt";
    std::ofstream(real) << "";
    fs::create_symlink(real, dir / GameLogFile::FILE_NAME);
    GameLogFile log(dir / GameLogFile::FILE_NAME);
    log.Start("SchieberScene,190,72, Gametype:0");
    log.Append("a06,0");
    EXPECT_EQ(ReadAll(real), "SchieberScene,190,72, Gametype:0\na06,0\n");
    EXPECT_FALSE(log.TakeProblem());
}

struct Obstacle {
    const char* what;
    // Puts something in the way of writing `file`.
    void (*block)(const fs::path& dir, const fs::path& file);
};

TEST_F(GameLogFileTest, AnUnwritablePlaceLosesOnlyItsLinesAndSaysSoOnceItIsWritableAgain) {
    const Obstacle obstacles[] = {
        {"a folder where the file should be", [](const fs::path&, const fs::path& file) { fs::create_directories(file); }},
        {"a file where the folder should be",
         [](const fs::path& dir, const fs::path&) { std::ofstream(dir / "data") << "x"; }},
    };
    for (const Obstacle& obstacle : obstacles) {
        SCOPED_TRACE(obstacle.what);
        fs::remove_all(dir / "data");
        const fs::path file = dir / "data" / GameLogFile::FILE_NAME;
        obstacle.block(dir, file);
        GameLogFile log(file);
        log.Start("SchieberScene,190,72, Gametype:0");
        log.AppendDeal("a06,a07,a08,a09,a10,a20,a30,a40,a50,0,1");
        const auto problem = log.TakeProblem();
        ASSERT_TRUE(problem);
        EXPECT_FALSE(problem->empty());
        EXPECT_EQ(log.LostLines(), 2);
        // The way is cleared (the folder is made again by the next line).
        fs::remove_all(dir / "data");
        log.Append("a06,0");
        log.Append("a07,1");
        EXPECT_EQ(ReadAll(file), "# 2 lines of this game could not be written here\na06,0\na07,1\n");
        EXPECT_EQ(log.LostLines(), 0);
        EXPECT_FALSE(log.TakeProblem());
    }
}

}  // namespace
}  // namespace varnok
