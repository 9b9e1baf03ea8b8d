// Achievements (six chains of three) and the four leaderboards.
#include "WebFixture.h"

namespace varnok::test {
namespace {

using Accomplishments = WebTest;

TEST_P(Accomplishments, StepsAddUpOncePerKeyAndUnlockAtTheTarget) {
    const Player a = Register("Anna");
    auto step = [&](int chain, int index, int steps, const std::string& key) {
        return Post("/api/achievements",
                    {{"chain", std::to_string(chain)}, {"index", std::to_string(index)}, {"steps", std::to_string(steps)},
                     {"key", key}},
                    a.token);
    };
    ASSERT_EQ(step(2, 0, 7, "k1").status, 200);
    ASSERT_EQ(step(2, 0, 7, "k1").status, 200);  // a repeat after a lost answer
    const auto list = Parse(step(2, 0, 3, "k2"));
    ASSERT_EQ(list.size(), 18u);
    const auto& first = list[2 * 3 + 0];
    EXPECT_EQ(first["chain"], 2);
    EXPECT_EQ(first["steps"], 10);
    EXPECT_EQ(first["target"], 10);
    EXPECT_EQ(first["unlocked"], true);
    EXPECT_EQ(list[2 * 3 + 1]["unlocked"], false);
    EXPECT_EQ(list[0]["steps"], 0);
    for (const auto& bad : std::vector<FormFields>{{{"chain", "6"}, {"index", "0"}, {"steps", "1"}, {"key", "x"}},
                                                   {{"chain", "0"}, {"index", "3"}, {"steps", "1"}, {"key", "x"}},
                                                   {{"chain", "0"}, {"index", "0"}, {"steps", "0"}, {"key", "x"}},
                                                   {{"chain", "0"}, {"index", "0"}, {"steps", "1"}}})
        EXPECT_EQ(Post("/api/achievements", bad, a.token).status, 400);
    EXPECT_EQ(Get("/api/achievements").status, 401);
    EXPECT_EQ(Parse(Get("/api/achievements", a.token))[6]["steps"], 10);
}

TEST_P(Accomplishments, LeaderboardsKeepTheBestScoreInTheirDirection) {
    const Player a = Register("Anna"), b = Register("Beat"), c = Register("Cla");
    auto report = [&](const Player& p, int board, int score) {
        ASSERT_EQ(Post("/api/leaderboards", {{"board", std::to_string(board)}, {"score", std::to_string(score)}}, p.token).status, 200);
    };
    // Coiffeur: higher is better.
    report(a, 0, 900);
    report(a, 0, 700);  // worse: kept 900
    report(b, 0, 1200);
    report(c, 0, 900);
    auto coiffeur = Parse(Get("/api/leaderboards?board=0", c.token));
    EXPECT_EQ(coiffeur["higherIsBetter"], true);
    ASSERT_EQ(coiffeur["top"].size(), 3u);
    EXPECT_EQ(coiffeur["top"][0]["name"], "Beat");
    EXPECT_EQ(coiffeur["top"][1]["score"], 900);
    EXPECT_EQ(coiffeur["top"][1]["rank"], 2);
    EXPECT_EQ(coiffeur["top"][2]["rank"], 2);  // a tie shares its rank
    EXPECT_EQ(coiffeur["own"]["rank"], 2);
    // Differenzler 12 rounds: lower is better.
    report(a, 2, 80);
    report(a, 2, 60);
    report(b, 2, 75);
    auto differenzler = Parse(Get("/api/leaderboards?board=2", a.token));
    EXPECT_EQ(differenzler["higherIsBetter"], false);
    EXPECT_EQ(differenzler["top"][0]["name"], "Anna");
    EXPECT_EQ(differenzler["top"][0]["score"], 60);
    EXPECT_EQ(differenzler["own"]["rank"], 1);
    EXPECT_FALSE(Parse(Get("/api/leaderboards?board=1"))["top"].size());
    EXPECT_EQ(Get("/api/leaderboards?board=4").status, 400);
    EXPECT_EQ(Post("/api/leaderboards", {{"board", "0"}, {"score", "-1"}}, a.token).status, 400);
}

VARNOK_BOTH_ENGINES(Accomplishments);

}  // namespace
}  // namespace varnok::test
