// Many threads writing at once: every write counted once, repeats not at all.
#include <atomic>
#include <thread>

#include "WebFixture.h"

namespace varnok::test {
namespace {

using StorageConcurrency = WebTest;

TEST_P(StorageConcurrency, ParallelPostsAndRepeatsCountExactly) {
    constexpr int THREADS = 8, POSTS = 60;
    const auto pid = storage->CreateAccount("Anna", "anna@example.org", "hash", JANUARY_2027);
    ASSERT_TRUE(pid);
    std::atomic<int> fresh{0}, repeated{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < POSTS; ++i) {
                // Every key is sent by two threads: one of them counts.
                const std::string key = "k" + std::to_string((t / 2) * POSTS + i);
                if (storage->AddOfflineResult(*pid, 5, 2027, 1, 1, 2, key, JANUARY_2027)) ++fresh;
                else ++repeated;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(fresh.load(), THREADS / 2 * POSTS);
    EXPECT_EQ(repeated.load(), THREADS / 2 * POSTS);
    for (const auto& [year, month] : {std::pair{0, 0}, std::pair{2027, 1}}) {
        const auto row = storage->ReadStatistics(*pid, 5, 0, year, month);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->won, THREADS / 2 * POSTS);
        EXPECT_EQ(row->lost, 2 * THREADS / 2 * POSTS);
        EXPECT_EQ(row->games, 3 * THREADS / 2 * POSTS);
    }
}

VARNOK_BOTH_ENGINES(StorageConcurrency);

}  // namespace
}  // namespace varnok::test
