// The numbered migrations, from an empty database and from the version before.
#include "WebFixture.h"

namespace varnok::test {
namespace {

using Migrations = WebTest;

TEST_P(Migrations, FromEmptyToLatestAndAgainIsNothing) {
    EXPECT_EQ(storage->SchemaVersion(), web::Storage::LATEST_VERSION);
    storage->Migrate();
    EXPECT_EQ(storage->SchemaVersion(), web::Storage::LATEST_VERSION);
}

TEST_P(Migrations, FromThePreviousVersionDataStays) {
    // A fresh database of its own, brought to the previous version only.
    web::DatabaseAddress older = address;
    if (older.engine == Engine::Sqlite) {
        older.target = (folder / "older.sqlite").string();
    } else {
        auto admin = web::OpenConnection(address);
        admin->Script("CREATE DATABASE older");
        older.target = older.target.substr(0, older.target.rfind('/')) + "/older";
    }
    web::Storage previous(older, 1);
    previous.Migrate(web::Storage::LATEST_VERSION - 1);
    EXPECT_EQ(previous.SchemaVersion(), web::Storage::LATEST_VERSION - 1);
    const auto pid = previous.CreateAccount("Anna", "anna@example.org", "hash", JANUARY_2027);
    ASSERT_TRUE(pid);
    ASSERT_TRUE(previous.AddOfflineResult(*pid, 0, 2027, 1, 3, 1, "k", JANUARY_2027));
    previous.RegisterDevice("phone", *pid, true, "jass", "Linux", "190/72", JANUARY_2027);

    previous.Migrate();
    EXPECT_EQ(previous.SchemaVersion(), web::Storage::LATEST_VERSION);
    const auto row = previous.ReadStatistics(*pid, 0, 0, 0, 0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->games, 4);
    EXPECT_FALSE(previous.AddOfflineResult(*pid, 0, 2027, 1, 3, 1, "k", JANUARY_2027));
    EXPECT_TRUE(previous.IncrementAchievement(*pid, 0, 0, 5, "a", JANUARY_2027));
    ASSERT_EQ(previous.Achievements(*pid).size(), 1u);
}

VARNOK_BOTH_ENGINES(Migrations);

}  // namespace
}  // namespace varnok::test
