// The statistics rows from the service's records: the trust level and its stored key, the
// ratings, the reading of an answer.
#include <gtest/gtest.h>

#include "menu/ServerStatistics.h"
#include "platform/Localisation.h"
#include "platform/PreferenceKeys.h"
#include "platform/Preferences.h"

namespace varnok {
namespace {

StatisticData Row(int games, int won, int lost, int aborted, float rating = 0.0f) {
    StatisticData d;
    d.games = games;
    d.won = won;
    d.lost = lost;
    d.aborted = aborted;
    d.rating = rating;
    return d;
}

TEST(ServerStatisticsTest, TrustLevelIsTheShareOfGamesNotAborted) {
    const std::tuple<int, int, int> cases[] = {
        {20, 3, 85}, {0, 0, 100}, {3, 1, 67}, {3, 3, 0}, {7, 0, 100}, {1000000, 1, 100}, {200, 199, 1},
    };
    for (const auto& [games, aborted, level] : cases)
        EXPECT_EQ(Statistics::TrustLevel(games, aborted), level) << games << " games, " << aborted << " aborted";
}

TEST(ServerStatisticsTest, TheStoredTrustLevelFollowsTheWholeTimeAndABetterMonthWithGames) {
    Localisation texts;
    texts.Load(2);
    struct Case {
        StatisticData overall, month;
        int stored;
    };
    const Case cases[] = {
        {Row(20, 10, 7, 3), Row(10, 9, 1, 0), 100},  // the month is better: it counts
        {Row(20, 10, 7, 3), Row(0, 0, 0, 0), 85},    // a month without games does not
        {Row(20, 10, 7, 3), Row(10, 5, 3, 2), 85},   // a worse month does not
    };
    for (const Case& c : cases) {
        Preferences preferences;
        preferences.Set(Keys::TRUST_LEVELS[2], 42);
        const std::vector<StatisticData> list = {c.overall, c.month, Row(0, 0, 0, 0), Row(0, 0, 0, 0),
                                                 Row(0, 0, 0, 0), Row(0, 0, 0, 0)};
        Statistics::FillData(list, 2, {2027, 1}, {2026, 12}, preferences, texts);
        EXPECT_EQ(preferences.Get(Keys::TRUST_LEVELS[2]), c.stored) << c.month.games << " games this month";
        EXPECT_EQ(preferences.Get(Keys::TRUST_LEVELS[0]), 0);  // another variant's key is left alone
    }
}

TEST(ServerStatisticsTest, RowsShowPeriodsRatingsAndTheOfflineRules) {
    Localisation texts;
    texts.Load(3);  // French: a decimal comma
    Preferences preferences;
    const std::vector<StatisticData> list = {Row(4, 2, 1, 1, 1512.347f), Row(2, 1, 1, 0, 1502.5f),
                                             Row(2, 1, 1, 0, 1503.5f),   Row(3, 2, 1, 0),
                                             Row(0, 0, 0, 0),            Row(6, 6, 0, 0)};
    const auto rows = Statistics::FillData(list, 0, {2027, 1}, {2026, 12}, preferences, texts);
    EXPECT_EQ(rows[0].period, "Overall");
    EXPECT_EQ(rows[1].period, "1/2027");
    EXPECT_EQ(rows[2].period, "12/2026");
    EXPECT_EQ(rows[4].period, "1/2027");
    EXPECT_EQ(rows[0].rating, "1512,35");
    EXPECT_EQ(rows[1].rating, "1502");  // halves to the even number
    EXPECT_EQ(rows[2].rating, "1504");
    EXPECT_EQ(rows[0].trustlevel, "75");
    EXPECT_EQ(rows[3].rating, "6,67");
    EXPECT_EQ(rows[4].rating, "10,00");
    EXPECT_EQ(rows[5].rating, "10,00");
    for (int r = 3; r < 6; ++r) {
        EXPECT_EQ(rows[r].aborted, "-");
        EXPECT_EQ(rows[r].trustlevel, "");
    }
    EXPECT_EQ(Statistics::FormatRating(1512.345, 2, "en"), "1512.35");
    EXPECT_EQ(Statistics::FormatRating(1512.345, 2, "de"), "1512.35");
}

TEST(ServerStatisticsTest, AnAnswerOfTenCharactersOrLessIsARowOfZeros) {
    const StatisticData full = Statistics::ParseFromJson(
        R"([{"pid":"12","year":2027,"month":1,"gameType":5,"mpType":3,"rating":1512.3,"games":4,"won":2,"lost":1,"aborted":1,"updateDate":"2027-01-15 12:00:00"}])");
    EXPECT_EQ(full.pid, "12");
    EXPECT_EQ(full.gameType, 5);
    EXPECT_EQ(full.games, 4);
    EXPECT_EQ(full.aborted, 1);
    EXPECT_FLOAT_EQ(full.rating, 1512.3f);
    EXPECT_EQ(full.updateDate, "2027-01-15 12:00:00");
    for (const char* text : {"[]", "", "[{\"a\":1}]", "[not json at all]", "[{\"games\":[[[[[[[[1]]]]]]]]}"}) {
        const StatisticData empty = Statistics::ParseFromJson(text);
        EXPECT_EQ(empty.games, 0) << text;
        EXPECT_EQ(empty.pid, "") << text;
    }
}

}  // namespace
}  // namespace varnok
