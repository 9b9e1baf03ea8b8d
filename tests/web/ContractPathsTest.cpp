// The four form posts the client makes, answered as it reads them.
#include "WebFixture.h"

namespace varnok::test {
namespace {

class ContractPaths : public WebTest {
protected:
    FormFields InfoForm(const Player& p, const std::string& year = "0", const std::string& month = "0",
                        const std::string& gameType = "0", const std::string& mpType = "0") {
        return {{"pid", std::to_string(p.pid)}, {"year", year}, {"month", month}, {"gameType", gameType}, {"mpType", mpType}};
    }
    FormFields RatingForm(const Player& p, const std::string& won, const std::string& lost, const std::string& key,
                          const std::string& gametype = "0") {
        return {{"pid", std::to_string(p.pid)}, {"won", won}, {"lost", lost}, {"gametype", gametype},
                {"year", "2027"}, {"month", "1"}, {"build", "800083"}, {"key", key}};
    }
};

TEST_P(ContractPaths, StatisticsWithoutDataAreTenCharactersOrFewer) {
    const Player anna = Register("Anna");
    const auto r = Post("/android/getuserinfo.php", InfoForm(anna), anna.token);
    EXPECT_EQ(r.status, 200);
    EXPECT_LE(r.body.size(), 10u) << r.body;
}

TEST_P(ContractPaths, OfflineResultsAreReadBackAsOneObjectInAnArray) {
    const Player anna = Register("Anna");
    ASSERT_EQ(Post("/android/rating.php", RatingForm(anna, "3", "1", "a1"), anna.token).status, 200);
    ASSERT_EQ(Post("/android/rating.php", RatingForm(anna, "1", "3", "a2"), anna.token).status, 200);
    for (const auto& [year, month] : {std::pair{"0", "0"}, std::pair{"2027", "1"}}) {
        const auto r = Post("/android/getuserinfo.php", InfoForm(anna, year, month), anna.token);
        ASSERT_EQ(r.status, 200);
        // The client drops the first and last character and reads the rest as one object.
        ASSERT_GT(r.body.size(), 10u);
        ASSERT_EQ(r.body.front(), '[');
        ASSERT_EQ(r.body.back(), ']');
        const auto record = nlohmann::json::parse(r.body.substr(1, r.body.size() - 2));
        std::vector<std::string> keys;
        const auto ordered = nlohmann::ordered_json::parse(r.body.substr(1, r.body.size() - 2));
        for (const auto& [key, value] : ordered.items()) keys.push_back(key);
        EXPECT_EQ(keys, (std::vector<std::string>{"pid", "year", "month", "gameType", "mpType", "rating", "games", "won",
                                                  "lost", "aborted", "updateDate"}));
        EXPECT_EQ(record["pid"], std::to_string(anna.pid));
        EXPECT_EQ(record["year"], std::stoi(year));
        EXPECT_EQ(record["month"], std::stoi(month));
        EXPECT_EQ(record["games"], 8);
        EXPECT_EQ(record["won"], 4);
        EXPECT_EQ(record["lost"], 4);
        EXPECT_EQ(record["aborted"], 0);
        EXPECT_DOUBLE_EQ(record["rating"].get<double>(), 5.0);  // won × 10 ÷ games
        EXPECT_EQ(record["updateDate"], "2027-01-15 12:00:00");
    }
    // Another month, variant or kind holds nothing.
    EXPECT_LE(Post("/android/getuserinfo.php", InfoForm(anna, "2026", "12"), anna.token).body.size(), 10u);
    EXPECT_LE(Post("/android/getuserinfo.php", InfoForm(anna, "0", "0", "5"), anna.token).body.size(), 10u);
    EXPECT_LE(Post("/android/getuserinfo.php", InfoForm(anna, "0", "0", "0", "3"), anna.token).body.size(), 10u);
}

TEST_P(ContractPaths, ARepeatedResultPostIsCountedOnce) {
    const Player anna = Register("Anna");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Post("/android/rating.php", RatingForm(anna, "2", "0", "lost-answer"), anna.token).status, 200);
    const auto r = Post("/android/getuserinfo.php", InfoForm(anna), anna.token);
    EXPECT_EQ(Parse(r)[0]["games"], 2);
    // The key is the player's own: another player's same key counts for him.
    const Player beat = Register("Beat");
    ASSERT_EQ(Post("/android/rating.php", RatingForm(beat, "1", "1", "lost-answer"), beat.token).status, 200);
    EXPECT_EQ(Parse(Post("/android/getuserinfo.php", InfoForm(beat), beat.token))[0]["games"], 2);
}

TEST_P(ContractPaths, ReadsAndWritesNeedThePlayersOwnSession) {
    const Player anna = Register("Anna");
    const Player beat = Register("Beat");
    EXPECT_EQ(Post("/android/getuserinfo.php", InfoForm(anna)).status, 401);
    EXPECT_EQ(Post("/android/getuserinfo.php", InfoForm(anna), "forged").status, 401);
    EXPECT_EQ(Post("/android/getuserinfo.php", InfoForm(anna), beat.token).status, 403);
    EXPECT_EQ(Post("/android/rating.php", RatingForm(anna, "5", "0", "x"), beat.token).status, 403);
    // The token may travel in the form too.
    FormFields withToken = InfoForm(anna);
    withToken.emplace_back("token", anna.token);
    EXPECT_EQ(Post("/android/getuserinfo.php", withToken).status, 200);
    // Nothing was counted by the refused post.
    EXPECT_LE(Post("/android/getuserinfo.php", InfoForm(anna), anna.token).body.size(), 10u);
}

TEST_P(ContractPaths, BadStatisticsReadsAreRefused) {
    const Player anna = Register("Anna");
    const std::string pid = std::to_string(anna.pid);
    const std::vector<std::pair<const char*, FormFields>> cases = {
        {"no pid", {{"year", "0"}, {"month", "0"}, {"gameType", "0"}, {"mpType", "0"}}},
        {"no mpType", {{"pid", pid}, {"year", "0"}, {"month", "0"}, {"gameType", "0"}}},
        {"pid not a number", {{"pid", "abc"}, {"year", "0"}, {"month", "0"}, {"gameType", "0"}, {"mpType", "0"}}},
        {"pid huge", {{"pid", "99999999999999999999999"}, {"year", "0"}, {"month", "0"}, {"gameType", "0"}, {"mpType", "0"}}},
        {"month 13", {{"pid", pid}, {"year", "2027"}, {"month", "13"}, {"gameType", "0"}, {"mpType", "0"}}},
        {"year without month", {{"pid", pid}, {"year", "2027"}, {"month", "0"}, {"gameType", "0"}, {"mpType", "0"}}},
        {"game type 3", {{"pid", pid}, {"year", "0"}, {"month", "0"}, {"gameType", "3"}, {"mpType", "0"}}},
        {"mp type 1", {{"pid", pid}, {"year", "0"}, {"month", "0"}, {"gameType", "0"}, {"mpType", "1"}}},
        {"negative month", {{"pid", pid}, {"year", "0"}, {"month", "-1"}, {"gameType", "0"}, {"mpType", "0"}}},
        {"decimal", {{"pid", pid}, {"year", "0"}, {"month", "0.0"}, {"gameType", "0"}, {"mpType", "0"}}},
    };
    for (const auto& [what, form] : cases) {
        const auto r = Post("/android/getuserinfo.php", form, anna.token);
        EXPECT_EQ(r.status, 400) << what << ": " << r.body;
        EXPECT_TRUE(Parse(r).contains("error")) << what;
    }
    EXPECT_EQ(PostRaw("/android/getuserinfo.php", "pid=1&pid=2", "Bearer " + anna.token).status, 400);
    EXPECT_EQ(PostRaw("/android/getuserinfo.php", "pid=%zz", "Bearer " + anna.token).status, 400);
}

TEST_P(ContractPaths, BadResultPostsAreRefusedAndCountNothing) {
    const Player anna = Register("Anna");
    const std::vector<std::pair<const char*, FormFields>> cases = {
        {"negative won", RatingForm(anna, "-1", "0", "k1")},
        {"huge lost", RatingForm(anna, "0", "100000000", "k2")},
        {"won a word", RatingForm(anna, "three", "0", "k3")},
        {"game type 2", RatingForm(anna, "1", "0", "k4", "2")},
        {"no key", {{"pid", std::to_string(anna.pid)}, {"won", "1"}, {"lost", "0"}, {"gametype", "0"}, {"year", "2027"}, {"month", "1"}}},
        {"key with a blank", RatingForm(anna, "1", "0", "a b")},
        {"month 0", {{"pid", std::to_string(anna.pid)}, {"won", "1"}, {"lost", "0"}, {"gametype", "0"}, {"year", "2027"}, {"month", "0"}, {"key", "k5"}}},
    };
    for (const auto& [what, form] : cases) EXPECT_EQ(Post("/android/rating.php", form, anna.token).status, 400) << what;
    EXPECT_LE(Post("/android/getuserinfo.php", InfoForm(anna), anna.token).body.size(), 10u);
}

TEST_P(ContractPaths, PushRegistrationTakesTheClientsFields) {
    const Player anna = Register("Anna");
    FormFields form = {{"action", "insert"}, {"regid", "device-1"}, {"email", ""}, {"verName", ""}, {"verCode", "190/72"},
                       {"package", "jass.client"}, {"osRelease", "Linux 6.1"}, {"sendInvitation", "1"}, {"type", "FCM"}};
    EXPECT_EQ(Post("/android/gcmServer.php", form, anna.token).status, 200);
    form[0].second = "update";
    EXPECT_EQ(Post("/android/gcmServer.php", form, anna.token).status, 200);
    EXPECT_EQ(Post("/android/gcmServer.php", form).status, 401);
    for (const auto& [field, value] : std::vector<std::pair<std::string, std::string>>{
             {"action", "delete"}, {"sendInvitation", "2"}, {"type", "APNS"}, {"regid", ""}, {"regid", "a/b"}}) {
        FormFields bad = form;
        for (auto& [name, v] : bad)
            if (name == field) v = value;
        EXPECT_EQ(Post("/android/gcmServer.php", bad, anna.token).status, 400) << field << "=" << value;
    }
}

TEST_P(ContractPaths, PropertiesDocumentIsTheOperatorsFile) {
    EXPECT_EQ(Get("/android/properties.json").status, 404);
    std::ofstream(folder / "properties.json") << R"({"minver":73,"timelimit":21,"ip":"game.example"})";
    const auto r = Get("/android/properties.json");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.contentType, "application/json");
    EXPECT_EQ(Parse(r)["minver"], 73);
    // Edited while the service runs: the next request has the new text.
    std::ofstream(folder / "properties.json") << R"({"timelimit":11})";
    EXPECT_EQ(Parse(Get("/android/properties.json"))["timelimit"], 11);
    std::ofstream(folder / "properties.json") << R"({"timelimit":)";
    EXPECT_EQ(Get("/android/properties.json").status, 500);
    EXPECT_EQ(Get("/android/other.json").status, 404);
    EXPECT_EQ(Get("/android/../web.sqlite").status, 404);
}

VARNOK_BOTH_ENGINES(ContractPaths);

}  // namespace
}  // namespace varnok::test
