// A data folder that cannot hold files is said once and the run goes on in memory; a good one
// is created and used.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "OddFiles.h"
#include "platform/DataDir.h"

namespace varnok {
namespace {

namespace fs = std::filesystem;

fs::path FreshDir(const std::string& name) {
    const fs::path dir =
        fs::path(testing::TempDir()) / ("varnok-datadir-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

struct BadFolder {
    const char* name;
    const char* said;
    // Makes the bad folder under `base` and answers its path.
    fs::path (*make)(const fs::path& base);
};

void PrintTo(const BadFolder& bad, std::ostream* out) { *out << bad.name; }

const BadFolder BAD_FOLDERS[] = {
    {"LinkLoop", "symbolic links form a loop",
     [](const fs::path& base) {
         fs::create_symlink(base / "b", base / "a");
         fs::create_symlink(base / "a", base / "b");
         return base / "a";
     }},
    {"RegularFile", "not a folder",
     [](const fs::path& base) {
         std::ofstream(base / "file") << "x";
         return base / "file";
     }},
    {"UnderAFile", "cannot be created",
     [](const fs::path& base) {
         std::ofstream(base / "file") << "x";
         return base / "file" / "varnok";
     }},
    // Not even root may write here.
    {"NotWritable", "no file can be written", [](const fs::path&) { return fs::path("/proc"); }},
    {"PreferencesAreAFolder", "is a folder, not a regular file",
     [](const fs::path& base) {
         fs::create_directories(base / "data" / Preferences::FILE_NAME);
         return base / "data";
     }},
    {"PreferencesAreAFifo", "is a FIFO, not a regular file",
     [](const fs::path& base) {
         fs::create_directories(base / "data");
         ::mkfifo((base / "data" / Preferences::FILE_NAME).c_str(), 0600);
         return base / "data";
     }},
};

class DataDirBad : public testing::TestWithParam<BadFolder> {};

TEST_P(DataDirBad, IsSaidOnceAndTheRunGoesOnInMemory) {
    const fs::path base = FreshDir(GetParam().name);
    const fs::path dir = GetParam().make(base);
    ForgetStorageProblems();

    std::ostringstream err;
    auto opening = std::async(std::launch::async, [&] { return OpenUserPreferences(dir, err); });
    ASSERT_EQ(opening.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "opening blocked";
    Preferences preferences = opening.get();

    const std::string said = err.str();
    EXPECT_NE(said.find(dir.string()), std::string::npos) << said;
    EXPECT_NE(said.find(GetParam().said), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_FALSE(preferences.File()) << "memory only";
    preferences.Set(Keys::WON_SCHIEBER_GAMES, 3);
    std::string error;
    EXPECT_TRUE(preferences.Save(&error)) << error;
    EXPECT_EQ(preferences.Get(Keys::WON_SCHIEBER_GAMES), 3);

    const auto problem = TakeStorageProblem();
    ASSERT_TRUE(problem) << "the window is given the problem";
    EXPECT_NE(problem->find(GetParam().said), std::string::npos);
    EXPECT_FALSE(TakeStorageProblem()) << "and only once";
    fs::remove_all(base);
}

INSTANTIATE_TEST_SUITE_P(Folders, DataDirBad, testing::ValuesIn(BAD_FOLDERS),
                         [](const testing::TestParamInfo<BadFolder>& info) {
                             return std::string(info.param.name);
                         });

TEST(DataDir, AGoodFolderIsCreatedAndUsedWithoutAWord) {
    const fs::path base = FreshDir("good");
    const fs::path dir = base / "new" / "varnok";
    ForgetStorageProblems();
    std::ostringstream err;
    Preferences preferences = OpenUserPreferences(dir, err);
    EXPECT_TRUE(err.str().empty()) << err.str();
    EXPECT_FALSE(TakeStorageProblem());
    preferences.Set(Keys::WON_SCHIEBER_GAMES, 4);
    ASSERT_TRUE(preferences.Save());
    EXPECT_EQ(Preferences::Open(dir / Preferences::FILE_NAME).GetInt("wonSchieberGames"), 4);
    EXPECT_EQ(fs::directory_iterator(dir)->path().filename(), Preferences::FILE_NAME) << "no probe file left";
    fs::remove_all(base);
}

TEST(DataDir, StoredValuesStillCountWhenTheFolderCannotBeWritten) {
    const fs::path dir = FreshDir("readonly");
    std::ofstream(dir / Preferences::FILE_NAME) << R"({"version":1,"values":{"MyName":"Vreni"}})";
    using fs::perms;
    fs::permissions(dir, perms::owner_read | perms::owner_exec | perms::group_read | perms::group_exec |
                             perms::others_read | perms::others_exec);
    EXPECT_EXIT(
        {
            if (!test::BecomeNobodyIfRoot()) {
                std::fprintf(stderr, "cannot become nobody\n");
                std::_Exit(3);
            }
            std::ostringstream err;
            Preferences preferences = OpenUserPreferences(dir, err);
            const bool said = err.str().find("no file can be written") != std::string::npos;
            const bool read = preferences.Get(Keys::MY_NAME) == "Vreni";
            const bool memory = !preferences.File();
            std::fprintf(stderr, "said %d read %d memory %d: %s\n", said, read, memory, err.str().c_str());
            std::_Exit(said && read && memory ? 0 : 1);
        },
        testing::ExitedWithCode(0), "said 1 read 1 memory 1");
    fs::permissions(dir, perms::owner_all);
    fs::remove_all(dir);
}

TEST(DataDir, ALinkToAPreferencesFileIsFine) {
    const fs::path dir = FreshDir("link");
    std::ofstream(dir / "real.json") << R"({"version":1,"values":{"MyName":"Vreni"}})";
    fs::create_symlink(dir / "real.json", dir / Preferences::FILE_NAME);
    std::ostringstream err;
    EXPECT_EQ(OpenUserPreferences(dir, err).GetString("MyName"), "Vreni");
    EXPECT_TRUE(err.str().empty()) << err.str();
    fs::remove_all(dir);
}

// A save that fails later, when the folder was fine at the start, is said once too.
TEST(DataDir, ASaveThatFailsLaterIsSaidOnce) {
    const fs::path base = FreshDir("later");
    const fs::path dir = base / "data";
    ForgetStorageProblems();
    std::ostringstream quiet;
    Preferences preferences = OpenUserPreferences(dir, quiet);
    ASSERT_TRUE(quiet.str().empty());
    fs::remove_all(dir);
    std::ofstream(dir) << "a file where the folder was";
    testing::internal::CaptureStderr();
    for (int game = 0; game < 3; ++game) {
        std::string error;
        ASSERT_FALSE(preferences.Save(&error));
        ReportSaveFailure("The statistics of the game were not saved: " + error);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("were not saved"), std::string::npos) << said;
    const auto problem = TakeStorageProblem();
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find(dir.string()), std::string::npos) << *problem;
    EXPECT_FALSE(TakeStorageProblem());
    fs::remove_all(base);
}

// A problem said at the start is not said again at each failing save.
TEST(DataDir, AProblemSaidAtTheStartIsNotRepeated) {
    ForgetStorageProblems();
    std::ostringstream err;
    OpenUserPreferences("/proc", err);
    testing::internal::CaptureStderr();
    ReportSaveFailure("The statistics of the game were not saved: no folder");
    EXPECT_TRUE(testing::internal::GetCapturedStderr().empty());
    ForgetStorageProblems();
}

}  // namespace
}  // namespace varnok
