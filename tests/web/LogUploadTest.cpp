// Uploaded game logs land under logs/yyyyMMdd/Log<time>.txt in the data folder, whole or not at all.
#include <algorithm>
#include <regex>
#include <set>

#include "WebFixture.h"

namespace varnok::test {
namespace {

using LogUpload = WebTest;

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_P(LogUpload, StoredUnderTheDatedPathAndNeverOverwritten) {
    const std::string log = "SchieberScene,190,72, Gametype:0\na06,0\nmy comment\n";
    std::set<std::string> paths;
    for (int i = 0; i < 5; ++i) {
        const auto r = PostRaw("/api/log", log + std::to_string(i));
        ASSERT_EQ(r.status, 201) << r.body;
        const std::string path = Parse(r)["path"];
        EXPECT_TRUE(std::regex_match(path, std::regex(R"(logs/(\d{8})/Log\1\d{10}\.txt)"))) << path;
        EXPECT_EQ(ReadFile(folder / path), log + std::to_string(i));
        paths.insert(path);
    }
    EXPECT_EQ(paths.size(), 5u);
    // No temporary file is left beside them.
    for (const auto& day : std::filesystem::directory_iterator(folder / "logs"))
        for (const auto& file : std::filesystem::directory_iterator(day))
            EXPECT_EQ(file.path().extension(), ".txt") << file.path();
}

TEST_P(LogUpload, OversizedEmptyOrBinaryLogsAreRefused) {
    EXPECT_EQ(PostRaw("/api/log", std::string(options.maxLogBytes + 1, 'x')).status, 413);
    EXPECT_EQ(PostRaw("/api/log", "").status, 400);
    EXPECT_EQ(PostRaw("/api/log", std::string("a\0b", 3)).status, 400);
    EXPECT_FALSE(std::filesystem::exists(folder / "logs"));
    EXPECT_EQ(PostRaw("/api/log", std::string(options.maxLogBytes, 'x')).status, 201);
}

TEST_P(LogUpload, UploadsAreRateLimitedPerAddress) {
    options.uploadRate = 1;  // a burst of two
    Reopen();
    std::vector<int> statuses;
    for (int i = 0; i < 4; ++i) statuses.push_back(PostRaw("/api/log", "line " + std::to_string(i)).status);
    EXPECT_EQ(statuses[0], 201);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 429), 4 - std::count(statuses.begin(), statuses.end(), 201));
    EXPECT_GE(std::count(statuses.begin(), statuses.end(), 429), 1);
    std::size_t stored = 0;
    for (const auto& day : std::filesystem::directory_iterator(folder / "logs"))
        stored += std::distance(std::filesystem::directory_iterator(day), std::filesystem::directory_iterator());
    EXPECT_EQ(stored, static_cast<std::size_t>(std::count(statuses.begin(), statuses.end(), 201)));
}

INSTANTIATE_TEST_SUITE_P(Engines, LogUpload, testing::Values(web::Engine::Sqlite), EngineName);

}  // namespace
}  // namespace varnok::test
