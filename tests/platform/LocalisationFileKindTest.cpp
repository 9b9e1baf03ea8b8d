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
    const char* kind;     // "fifo" or "folder"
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
        }
    EXPECT_EQ(mentions, 1) << "the odd table is reported once";
    EXPECT_NE(err.find(file.string()), std::string::npos) << "said on stderr: " << err;
    EXPECT_EQ(texts.Get("a"), odd.english);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LocalisationFileKind,
                         testing::Values(OddTable{"en.txt", "fifo", "a FIFO", "a"},
                                         OddTable{"en.txt", "folder", "a folder", "a"},
                                         OddTable{"de.txt", "fifo", "a FIFO", "English"},
                                         OddTable{"de.txt", "folder", "a folder", "English"}),
                         [](const testing::TestParamInfo<OddTable>& info) {
                             return std::string(info.param.name[0] == 'e' ? "English" : "German") +
                                    (info.param.kind[0] == 'f' && info.param.kind[1] == 'i' ? "Fifo"
                                                                                            : "Folder");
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

}  // namespace
}  // namespace varnok
