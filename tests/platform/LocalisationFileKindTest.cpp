// Language tables that are not plain files: a FIFO must not hang the start, a folder must not
// pass for an empty table.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

#include "platform/Localisation.h"

namespace varnok {
namespace {

namespace fs = std::filesystem;

struct OddTable {
    const char* name;     // which table is odd
    const char* kind;     // "fifo", "folder" or "device"
    const char* said;     // what the problem says
    const char* english;  // what Get("a") answers afterwards
};

void PrintTo(const OddTable& odd, std::ostream* out) { *out << odd.name << " as a " << odd.kind; }

class LocalisationFileKind : public testing::TestWithParam<OddTable> {
protected:
    void SetUp() override {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir_ = fs::path(testing::TempDir()) / ("varnok-odd-lang-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_P(LocalisationFileKind, IsReportedAndSkipped) {
    const OddTable& odd = GetParam();
    if (std::string(odd.name) != "en.txt") std::ofstream(dir_ / "en.txt") << "a=English\n";
    const fs::path file = dir_ / odd.name;
    if (std::string(odd.kind) == "fifo") {
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    } else if (std::string(odd.kind) == "device") {
        fs::create_symlink("/dev/null", file);
    } else {
        fs::create_directories(file);
    }

    testing::internal::CaptureStderr();
    Localisation texts;
    auto loading = std::async(std::launch::async, [&] { texts.Load(1, dir_); });
    if (loading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Release a reader stuck in open() so the test can end, then fail.
        const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        loading.wait();
        testing::internal::GetCapturedStderr();
        FAIL() << "loading " << odd.name << " as a " << odd.kind << " blocked";
    }
    const std::string err = testing::internal::GetCapturedStderr();

    int mentions = 0;
    for (const auto& p : texts.Problems())
        if (p.find(file.string()) != std::string::npos) {
            ++mentions;
            EXPECT_NE(p.find(odd.said), std::string::npos) << p;
            EXPECT_NE(p.find("not a regular file"), std::string::npos) << p;
            EXPECT_EQ(p.find("not a file"), std::string::npos) << p;
        }
    EXPECT_EQ(mentions, 1) << "the odd table is reported once";
    EXPECT_NE(err.find(file.string()), std::string::npos) << "said on stderr: " << err;
    EXPECT_EQ(texts.Get("a"), odd.english);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LocalisationFileKind,
                         testing::Values(OddTable{"en.txt", "fifo", "a FIFO", "a"},
                                         OddTable{"en.txt", "folder", "a folder", "a"},
                                         OddTable{"de.txt", "fifo", "a FIFO", "English"},
                                         OddTable{"de.txt", "folder", "a folder", "English"},
                                         OddTable{"en.txt", "device", "a device", "a"},
                                         OddTable{"de.txt", "device", "a device", "English"}),
                         [](const testing::TestParamInfo<OddTable>& info) {
                             std::string kind = info.param.kind;
                             kind[0] = static_cast<char>(kind[0] - 'a' + 'A');
                             return std::string(info.param.name[0] == 'e' ? "English" : "German") + kind;
                         });

TEST(LocalisationFileKind, ALinkToARegularTableIsRead) {
    const fs::path dir = fs::path(testing::TempDir()) / ("varnok-link-lang-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "real-en.txt") << "a=Linked\n";
    fs::create_symlink(dir / "real-en.txt", dir / "en.txt");
    Localisation texts;
    texts.Load(2, dir);
    EXPECT_EQ(texts.Get("a"), "Linked");
    EXPECT_TRUE(texts.Problems().empty());
    fs::remove_all(dir);
}

// A table larger than any language needs is not read: a 10 MB line would cost the window
// hundreds of MB. English fills in.
TEST(LocalisationFileKind, ATableLargerThanTheLimitIsSkipped) {
    const fs::path dir = fs::path(testing::TempDir()) / ("varnok-large-lang-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "en.txt") << "a=English\n";
    std::ofstream(dir / "de.txt") << "a=Deutsch\nb=" << std::string(Localisation::MAX_TABLE_BYTES, 'x') << "\n";
    testing::internal::CaptureStderr();
    Localisation texts;
    texts.Load(1, dir);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(texts.Get("a"), "English");
    ASSERT_EQ(texts.Problems().size(), 1u);
    EXPECT_NE(texts.Problems()[0].find("larger than"), std::string::npos) << texts.Problems()[0];
    EXPECT_NE(err.find((dir / "de.txt").string()), std::string::npos) << err;
    fs::remove_all(dir);
}

// Without the English table the problem is said on stderr, and what the start shows about
// problems still reads as English rather than as keys.
TEST(LocalisationFileKind, AMissingEnglishTableIsSaidAndTheNoticesStayReadable) {
    const fs::path dir = fs::path(testing::TempDir()) / ("varnok-no-english-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    testing::internal::CaptureStderr();
    Localisation texts;
    texts.Load(2, dir);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find((dir / "en.txt").string()), std::string::npos) << err;
    ASSERT_EQ(texts.Problems().size(), 1u);
    EXPECT_NE(err.find(texts.Problems()[0]), std::string::npos) << err;
    for (const char* key : {"problemTitle", "OKButton", "dataDirNotWritable", "preferencesUnreadable",
                            "preferencesPartlyUnreadable", "savedGameUnreadable", "gameLogNotWritable"}) {
        EXPECT_NE(texts.Get(key), key);
        EXPECT_FALSE(texts.Get(key).empty()) << key;
    }
    EXPECT_EQ(texts.Get("problemTitle"), "Notice");
    // The same words as the shipped English table.
    Localisation shipped;
    shipped.Load(2);
    for (const char* key : {"problemTitle", "OKButton", "dataDirNotWritable", "preferencesUnreadable",
                            "preferencesPartlyUnreadable", "savedGameUnreadable", "gameLogNotWritable"})
        EXPECT_EQ(texts.Get(key), shipped.Get(key)) << key;
    // The rest of the game shows its keys; the notice says so.
    EXPECT_EQ(texts.Get("menuTitle"), "menuTitle");
    EXPECT_NE(texts.Problems()[0].find("keys"), std::string::npos) << texts.Problems()[0];
    fs::remove_all(dir);
}

}  // namespace
}  // namespace varnok
