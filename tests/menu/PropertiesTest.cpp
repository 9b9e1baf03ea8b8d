// The remote properties: the document read over the defaults, and a fetch that never blocks and
// falls back to the defaults on any failure.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "menu/AdController.h"
#include "menu/Properties.h"
#include "platform/DataDir.h"
#include "../http/LoopbackHttpServer.h"
#include "../platform/OddFiles.h"

namespace varnok {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(PropertiesTest, WithoutADocumentOnlinePlayIsAllowedAndTheTimeLimitIs31Seconds) {
    const Properties p;
    EXPECT_EQ(p.minver, 0);
    EXPECT_TRUE(p.OnlineAllowedOnAndroid());
    EXPECT_TRUE(p.OnlineAllowedOnIos());
    EXPECT_EQ(p.timelimit, 31);
    EXPECT_EQ(p.interstitialIntervall, 9999);
    EXPECT_EQ(p.showAdaptivBanner, 1);
    EXPECT_EQ(p.ServerAddress(), Properties::DEFAULT_SERVER_ADDRESS);
}

TEST(PropertiesTest, ADocumentSetsItsFieldsAndLeavesTheOthers) {
    std::string error;
    const auto p = Properties::FromJson(R"({"minver":73,"ip":"jass.example.org","timelimit":20,"future":[1,2]})", &error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->minver, 73);
    EXPECT_FALSE(p->OnlineAllowedOnAndroid()) << "this build is 72";
    EXPECT_TRUE(p->OnlineAllowedOnIos());
    EXPECT_EQ(p->ServerAddress(), "jass.example.org");
    EXPECT_EQ(p->timelimit, 20);
    EXPECT_EQ(p->appOpenIntervall, 9999);
    const auto empty = Properties::FromJson(R"({"ip":""})", &error);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->ServerAddress(), Properties::DEFAULT_SERVER_ADDRESS) << "an empty ip means the default";
}

TEST(PropertiesTest, ADocumentThatCannotBeReadIsRefusedWithItsReason) {
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"", "not JSON"},
        {"{\"minver\":", "not JSON"},
        {"[1,2]", "not a JSON object"},
        {R"({"minver":"73"})", "\"minver\""},
        {R"({"timelimit":2.5})", "\"timelimit\""},
        {R"({"minver":99999999999})", "\"minver\""},
        {R"({"ip":7})", "\"ip\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Properties::FromJson(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << ": " << error;
    }
}

TEST(PropertiesTest, TheShippedFileHoldsTheDefaults) {
    AdController ads;
    EXPECT_TRUE(ads.LoadFile(ResourceDir() / AdController::SHIPPED_FILE)) << ads.LastProblem();
    EXPECT_EQ(ads.GetProperties(), Properties{});
}

TEST(PropertiesTest, AMissingOrBrokenFileKeepsTheDefaults) {
    const fs::path dir = fs::temp_directory_path() / ("varnok-props-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "bad.json") << R"({"timelimit":"soon"})";
    std::ofstream(dir / "good.json") << R"({"timelimit":12})";
    AdController ads;
    ASSERT_TRUE(ads.LoadFile(dir / "good.json"));
    EXPECT_EQ(ads.GetProperties().timelimit, 12);
    EXPECT_FALSE(ads.LoadFile(dir / "bad.json"));
    EXPECT_EQ(ads.GetProperties(), Properties{}) << "a bad document gives the whole default record";
    EXPECT_FALSE(ads.LoadFile(dir / "missing.json"));
    EXPECT_FALSE(ads.LastProblem().empty());
    fs::remove_all(dir);
}

class PropertiesOddFileTest : public testing::TestWithParam<test::OddFile> {};

// A FIFO in the resources would block the start in open(); none of these is a document.
TEST_P(PropertiesOddFileTest, KeepsTheDefaultsWithoutBlocking) {
    const fs::path dir = test::OwnTestFolder("varnok-props-odd-");
    const fs::path file = dir / AdController::SHIPPED_FILE;
    test::MakeOddFile(GetParam(), file);
    AdController ads;
    bool used = true;
    ASSERT_TRUE(test::FinishesWithoutBlocking([&] { used = ads.LoadFile(file); }, file)) << "the start blocked";
    EXPECT_FALSE(used);
    EXPECT_EQ(ads.GetProperties(), Properties{});
    EXPECT_NE(ads.LastProblem().find(GetParam().kind), std::string::npos) << ads.LastProblem();
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PropertiesOddFileTest, testing::ValuesIn(test::ODD_FILES), test::OddFileName);

TEST(PropertiesTest, AFileLargerThanAnyDocumentIsNotRead) {
    const fs::path dir = test::OwnTestFolder("varnok-props-large-");
    std::ofstream(dir / "large.json") << R"({"timelimit":12,"pad":")" << std::string(AdController::MAX_DOCUMENT_BYTES, 'x')
                                      << "\"}";
    AdController ads;
    EXPECT_FALSE(ads.LoadFile(dir / "large.json"));
    EXPECT_EQ(ads.GetProperties(), Properties{});
    EXPECT_NE(ads.LastProblem().find("larger than"), std::string::npos) << ads.LastProblem();
    fs::remove_all(dir);
}

using TinyServer = test::LoopbackHttpServer;

std::string Http(const std::string& status, const std::string& body) {
    return TinyServer::Answer(status, body);
}

// Polls as the menu's frames would, at most `limit` long.
bool PollUntilDone(AdController& ads, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (ads.Poll()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

TEST(PropertiesFetchTest, AFetchedDocumentReplacesTheShippedOne) {
    TinyServer server(Http("200 OK", R"({"minver":73,"timelimit":25})"));
    AdController ads;
    ads.Fetch(server.Url());
    ASSERT_TRUE(PollUntilDone(ads, 5s));
    EXPECT_EQ(ads.GetProperties().minver, 73);
    EXPECT_EQ(ads.GetProperties().timelimit, 25);
    EXPECT_TRUE(ads.LastProblem().empty());
}

TEST(PropertiesFetchTest, AnyFailureFallsBackToTheDefaultsWithItsReason) {
    struct Case {
        std::string answer;
        const char* says;
    };
    const Case cases[] = {
        {Http("404 Not Found", "{}"), "404"},
        {Http("200 OK", "<html>oops</html>"), "not JSON"},
        {Http("200 OK", R"({"timelimit":"31"})"), "\"timelimit\""},
        {Http("200 OK", std::string(AdController::MAX_DOCUMENT_BYTES + 10, ' ')), "longer than"},
    };
    for (const Case& c : cases) {
        TinyServer server(c.answer);
        AdController ads;
        ASSERT_TRUE(ads.LoadFile(ResourceDir() / AdController::SHIPPED_FILE));
        ads.Fetch(server.Url());
        ASSERT_TRUE(PollUntilDone(ads, 5s)) << c.says;
        EXPECT_EQ(ads.GetProperties(), Properties{}) << c.says;
        EXPECT_NE(ads.LastProblem().find(c.says), std::string::npos) << ads.LastProblem();
    }
    AdController nobody;
    // A port nobody listens on (the server is gone).
    std::string url;
    {
        TinyServer gone(Http("200 OK", "{}"));
        url = gone.Url();
    }
    nobody.Fetch(url);
    ASSERT_TRUE(PollUntilDone(nobody, 5s));
    EXPECT_FALSE(nobody.LastProblem().empty());
    EXPECT_EQ(nobody.GetProperties(), Properties{});
}

TEST(PropertiesFetchTest, ASilentServerNeitherBlocksTheMenuNorHoldsItPastTheTimeout) {
    TinyServer server("");
    AdController ads;
    const auto start = std::chrono::steady_clock::now();
    ads.Fetch(server.Url(), 300ms);
    EXPECT_FALSE(ads.Poll()) << "the menu's frame goes on at once";
    EXPECT_TRUE(ads.Fetching());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 200ms) << "starting the fetch does not wait for it";
    ASSERT_TRUE(PollUntilDone(ads, 5s));
    EXPECT_FALSE(ads.LastProblem().empty());
    EXPECT_EQ(ads.GetProperties(), Properties{});
}

}  // namespace
}  // namespace varnok
