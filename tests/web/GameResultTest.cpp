// The game server's result writes: online statistics, ratings and trust.
#include "WebFixture.h"

namespace varnok::test {
namespace {

class GameResults : public WebTest {
protected:
    // Seats 0..3; pid 0 is a computer. Schieber/Coiffeur: team = seat % 2.
    static std::string Report(const std::string& id, int variant, const std::vector<std::int64_t>& pids,
                              const std::vector<bool>& winners, const std::vector<int>& points = {0, 0, 0, 0},
                              const std::vector<int>& left = {}) {
        nlohmann::json seats = nlohmann::json::array();
        for (int s = 0; s < 4; ++s)
            seats.push_back({{"seat", s}, {"pid", pids[s]}, {"name", "P" + std::to_string(s)}, {"points", points[s]},
                             {"winner", static_cast<bool>(winners[s])}});
        return nlohmann::json{{"gameId", id}, {"variant", variant}, {"gameType", 0}, {"rounds", 12}, {"seats", seats},
                              {"left", left}}
            .dump();
    }
    web::Response Send(const std::string& body) { return PostRaw("/api/server/results", body, "Bearer " + *options.serviceKey); }
    nlohmann::json Online(const Player& p, int variant, const std::string& year = "0", const std::string& month = "0") {
        const auto r = Post("/android/getuserinfo.php",
                            {{"pid", std::to_string(p.pid)}, {"year", year}, {"month", month},
                             {"gameType", std::to_string(variant)}, {"mpType", "3"}},
                            p.token);
        EXPECT_EQ(r.status, 200);
        return r.body.size() > 10 ? Parse(r)[0] : nlohmann::json();
    }
};

TEST_P(GameResults, TeamGameCountsForEveryHumanAndMovesRatings) {
    const Player a = Register("Anna"), b = Register("Beat"), c = Register("Cla");
    const auto r = Send(Report("g1", 0, {a.pid, b.pid, c.pid, 0}, {true, false, true, false}));
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(Parse(r)["recorded"], true);
    for (const auto& [player, won] : {std::pair{a, true}, std::pair{b, false}, std::pair{c, true}}) {
        for (const auto& [year, month] : {std::pair{"0", "0"}, std::pair{"2027", "1"}}) {
            const auto row = Online(player, 0, year, month);
            EXPECT_EQ(row["games"], 1) << player.name;
            EXPECT_EQ(row["won"], won ? 1 : 0) << player.name;
            EXPECT_EQ(row["lost"], won ? 0 : 1) << player.name;
            EXPECT_EQ(row["aborted"], 0);
        }
        const double rating = Online(player, 0)["rating"];
        if (won) EXPECT_GT(rating, 1500.0) << player.name;
        else EXPECT_LT(rating, 1500.0) << player.name;
    }
    // The offline rows and other variants are untouched.
    EXPECT_TRUE(Online(a, 5).is_null());
}

TEST_P(GameResults, ARepeatedGameIdCountsOnce) {
    const Player a = Register("Anna");
    const std::string body = Report("same-game", 5, {a.pid, 0, 0, 0}, {true, false, true, false});
    EXPECT_EQ(Parse(Send(body))["recorded"], true);
    const double once = Online(a, 5)["rating"];
    EXPECT_EQ(Parse(Send(body))["recorded"], false);
    EXPECT_EQ(Online(a, 5)["games"], 1);
    EXPECT_DOUBLE_EQ(Online(a, 5)["rating"].get<double>(), once);
}

TEST_P(GameResults, TrustLevelFollowsAbortedGames) {
    const Player a = Register("Anna");
    // 20 games, 3 of them left early: the client shows 100 - floor(3/20*100) = 85.
    for (int g = 0; g < 20; ++g) {
        std::vector<int> left;
        if (g < 3) left.push_back(0);
        ASSERT_EQ(Send(Report("t" + std::to_string(g), 0, {a.pid, 0, 0, 0}, {g % 2 == 0, g % 2 != 0, g % 2 == 0, g % 2 != 0},
                              {0, 0, 0, 0}, left))
                      .status,
                  200);
    }
    const auto row = Online(a, 0);
    EXPECT_EQ(row["games"], 20);
    EXPECT_EQ(row["aborted"], 3);
    EXPECT_EQ(row["won"].get<int>() + row["lost"].get<int>(), 17);
    // What the game server reads for its trust values.
    const auto trust = Get("/api/server/trust?pid=" + std::to_string(a.pid) + "&gameType=0", *options.serviceKey);
    ASSERT_EQ(trust.status, 200) << trust.body;
    EXPECT_EQ(Parse(trust)["trust"], 85);
}

TEST_P(GameResults, TrustReadNeedsTheServiceKeyAndAVariant) {
    const Player a = Register("Anna");
    // Leaving one game of two halves the level; nobody without games is distrusted.
    ASSERT_EQ(Send(Report("h1", 6, {a.pid, 0, 0, 0}, {false, true, false, false}, {0, 0, 0, 0}, {0})).status, 200);
    ASSERT_EQ(Send(Report("h2", 6, {a.pid, 0, 0, 0}, {true, false, false, false}, {0, 1, 1, 1})).status, 200);
    const std::string pid = std::to_string(a.pid);
    struct Case {
        std::string query;
        std::string key;
        int status;
        int trust;
    };
    const std::string key = *options.serviceKey;
    for (const Case& c : std::vector<Case>{{"pid=" + pid + "&gameType=6", key, 200, 50},
                                           {"pid=" + pid + "&gameType=0", key, 200, 100},
                                           {"pid=999999&gameType=5", key, 200, 100},
                                           {"pid=" + pid + "&gameType=6", a.token, 401, 0},
                                           {"pid=" + pid + "&gameType=6", "", 401, 0},
                                           {"pid=" + pid + "&gameType=3", key, 400, 0},
                                           {"pid=0&gameType=0", key, 400, 0},
                                           {"gameType=0", key, 400, 0}}) {
        SCOPED_TRACE(c.query);
        const auto r = Get("/api/server/trust?" + c.query, c.key);
        EXPECT_EQ(r.status, c.status) << r.body;
        if (c.status == 200) EXPECT_EQ(Parse(r)["trust"], c.trust);
    }
}

TEST_P(GameResults, DifferenzlerRatesEveryPairByTheLowerPenalty) {
    const Player a = Register("Anna"), b = Register("Beat"), c = Register("Cla"), d = Register("Dora");
    ASSERT_EQ(Send(Report("d1", 6, {a.pid, b.pid, c.pid, d.pid}, {true, false, false, false}, {10, 40, 40, 90})).status, 200);
    const double ra = Online(a, 6)["rating"], rb = Online(b, 6)["rating"], rc = Online(c, 6)["rating"],
                 rd = Online(d, 6)["rating"];
    EXPECT_GT(ra, rb);
    EXPECT_NEAR(rb, rc, 1e-9);  // equal penalties, equal standing
    EXPECT_GT(rc, rd);
    EXPECT_GT(ra, 1500.0);
    EXPECT_LT(rd, 1500.0);
}

TEST_P(GameResults, WritesNeedTheServiceKey) {
    const Player a = Register("Anna");
    const std::string body = Report("k1", 0, {a.pid, 0, 0, 0}, {true, false, true, false});
    EXPECT_EQ(PostRaw("/api/server/results", body).status, 401);
    EXPECT_EQ(PostRaw("/api/server/results", body, "Bearer " + std::string(40, 'x')).status, 401);
    // A player's session is no service key.
    EXPECT_EQ(PostRaw("/api/server/results", body, "Bearer " + a.token).status, 401);
    EXPECT_TRUE(Online(a, 0).is_null());
    options.serviceKey.reset();
    Reopen();
    EXPECT_EQ(PostRaw("/api/server/results", body, "Bearer ").status, 503);
}

TEST_P(GameResults, BadReportsAreRefusedAndCountNothing) {
    const Player a = Register("Anna");
    const std::string good = Report("bad", 0, {a.pid, 0, 0, 0}, {true, false, true, false});
    auto edit = [&](auto change) {
        auto j = nlohmann::json::parse(good);
        change(j);
        return j.dump();
    };
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not JSON", "{\"gameId\":"},
        {"an array", "[1,2,3]"},
        {"too deep", std::string(50, '[') + std::string(50, ']')},
        {"variant 2", edit([](auto& j) { j["variant"] = 2; })},
        {"three seats", edit([](auto& j) { j["seats"].erase(3); })},
        {"seat twice", edit([](auto& j) { j["seats"][1]["seat"] = 0; })},
        {"player twice", edit([&](auto& j) { j["seats"][1]["pid"] = a.pid; })},
        {"pid a text", edit([](auto& j) { j["seats"][0]["pid"] = "1"; })},
        {"winner missing", edit([](auto& j) { j["seats"][2].erase("winner"); })},
        {"left seat 7", edit([](auto& j) { j["left"] = {7}; })},
        {"id with a slash", edit([](auto& j) { j["gameId"] = "a/b"; })},
        {"huge rounds", edit([](auto& j) { j["rounds"] = 1e12; })},
    };
    for (const auto& [what, body] : cases) EXPECT_EQ(Send(body).status, 400) << what;
    EXPECT_TRUE(Online(a, 0).is_null());
}

VARNOK_BOTH_ENGINES(GameResults);

}  // namespace
}  // namespace varnok::test
