#include "cluster/Nats.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include "NatsServerProcess.h"
#include "support/TempFolder.h"

namespace varnok::cluster {
namespace {

using namespace std::chrono_literals;

// Collects what handlers hand over, from whatever thread, for the test to wait on.
template <class T>
class Inbox {
public:
    void Push(T item) {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(item));
        cv_.notify_all();
    }
    bool WaitFor(std::size_t count, std::chrono::milliseconds limit = 5000ms) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, limit, [&] { return items_.size() >= count; });
    }
    std::vector<T> Items() {
        std::lock_guard lock(mutex_);
        return {items_.begin(), items_.end()};
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<T> items_;
};

class NatsTest : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        server_ = std::make_unique<test::NatsServerProcess>(folder_.Path(), error);
        if (error == "nats-server is not installed") GTEST_SKIP() << "nats-server is not on PATH: skipping the NATS tests";
        ASSERT_EQ(error, "");
    }

    std::unique_ptr<Connection> Connect(ConnectOptions options = {}) {
        options.servers = {server_->Url()};
        auto c = Connection::Connect(options);
        EXPECT_TRUE(c.ok()) << c.status.message;
        return std::move(c.value);
    }

    test::TempFolder folder_{"nats"};
    std::unique_ptr<test::NatsServerProcess> server_;
};

TEST(NatsServerList, AddsTheSchemeAndDropsBlanks) {
    struct Case {
        std::string text;
        std::vector<std::string> expected;
    } cases[] = {
        {"", {}},
        {"127.0.0.1:4222", {"nats://127.0.0.1:4222"}},
        {"nats://a:1, b:2 ,,tls://c:3", {"nats://a:1", "nats://b:2", "tls://c:3"}},
        {" , ", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseServerList(c.text), c.expected) << c.text;
}

TEST(NatsConnect, NoServerListeningIsAClearError) {
    ConnectOptions options;
    options.servers = {"nats://127.0.0.1:" + std::to_string(test::FreeLoopbackPort())};
    options.timeoutMs = 500;
    auto c = Connection::Connect(options);
    EXPECT_FALSE(c.ok());
    EXPECT_NE(c.status.message.find("cannot connect to NATS"), std::string::npos) << c.status.message;
    EXPECT_EQ(c.value, nullptr);

    auto none = Connection::Connect({});
    EXPECT_FALSE(none.ok());
}

TEST_F(NatsTest, BucketCreateUpdateAndDeleteFollowTheRevision) {
    auto c = Connect();
    auto bucket = c->Bucket("rooms");
    ASSERT_TRUE(bucket.ok()) << bucket.status.message;
    KvBucket& kv = *bucket.value;

    EXPECT_EQ(kv.Get("lobby").status.outcome, Outcome::NotFound);
    auto first = kv.Create("lobby", "a");
    ASSERT_TRUE(first.ok()) << first.status.message;
    EXPECT_EQ(kv.Create("lobby", "b").status.outcome, Outcome::Conflict);

    auto got = kv.Get("lobby");
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(got.value.value, "a");
    EXPECT_EQ(got.value.revision, first.value);

    auto second = kv.Update("lobby", "c", first.value);
    ASSERT_TRUE(second.ok()) << second.status.message;
    EXPECT_GT(second.value, first.value);
    // A writer still holding the old revision is refused and changes nothing.
    EXPECT_EQ(kv.Update("lobby", "stale", first.value).status.outcome, Outcome::Conflict);
    EXPECT_EQ(kv.Get("lobby").value.value, "c");

    ASSERT_TRUE(kv.Delete("lobby").ok());
    EXPECT_EQ(kv.Get("lobby").status.outcome, Outcome::NotFound);
    // A deleted key is free again, once.
    EXPECT_TRUE(kv.Create("lobby", "d").ok());
    EXPECT_EQ(kv.Create("lobby", "e").status.outcome, Outcome::Conflict);
    EXPECT_EQ(kv.Get("lobby").value.value, "d");

    auto put = kv.Put("lobby", "f");
    EXPECT_TRUE(put.ok());
    EXPECT_EQ(kv.Get("lobby").value.value, "f");
}

TEST_F(NatsTest, BucketOpenedByASecondClientIsTheSameBucket) {
    auto a = Connect();
    auto b = Connect();
    auto ka = a->Bucket("names");
    auto kb = b->Bucket("names");
    ASSERT_TRUE(ka.ok() && kb.ok());
    ASSERT_TRUE(ka.value->Create("anna", "node-a").ok());
    auto seen = kb.value->Get("anna");
    ASSERT_TRUE(seen.ok());
    EXPECT_EQ(seen.value.value, "node-a");
}

TEST_F(NatsTest, ManyClientsCreatingOneKeyAtOnceExactlyOneWins) {
    constexpr int CLIENTS = 6;
    std::vector<std::unique_ptr<Connection>> connections;
    std::vector<std::unique_ptr<KvBucket>> buckets;
    for (int i = 0; i < CLIENTS; ++i) {
        connections.push_back(Connect());
        auto b = connections.back()->Bucket("race");
        ASSERT_TRUE(b.ok()) << b.status.message;
        buckets.push_back(std::move(b.value));
    }
    for (int round = 0; round < 5; ++round) {
        std::string key = "room" + std::to_string(round);
        std::atomic<int> go{0};
        std::vector<Outcome> outcomes(CLIENTS);
        std::vector<std::thread> threads;
        for (int i = 0; i < CLIENTS; ++i)
            threads.emplace_back([&, i] {
                go.fetch_add(1);
                while (go.load() < CLIENTS) std::this_thread::yield();
                outcomes[i] = buckets[i]->Create(key, "node" + std::to_string(i)).status.outcome;
            });
        for (auto& t : threads) t.join();
        int winners = 0;
        int winner = -1;
        for (int i = 0; i < CLIENTS; ++i) {
            if (outcomes[i] == Outcome::Ok) {
                ++winners;
                winner = i;
            } else {
                EXPECT_EQ(outcomes[i], Outcome::Conflict) << key;
            }
        }
        ASSERT_EQ(winners, 1) << key;
        EXPECT_EQ(buckets[0]->Get(key).value.value, "node" + std::to_string(winner));
    }
}

TEST_F(NatsTest, WatchHandsOverPresentValuesThenEveryChangeThroughTheExecutor) {
    auto c = Connect();
    auto kv = std::move(c->Bucket("dir").value);
    ASSERT_TRUE(kv);
    ASSERT_TRUE(kv->Put("rooms.a", "1").ok());
    ASSERT_TRUE(kv->Put("rooms.b", "2").ok());
    ASSERT_TRUE(kv->Put("users.x", "ignored").ok());

    // The owner's "strand": one thread that runs what it is given, in order.
    Inbox<std::function<void()>> queue;
    Executor executor = [&](std::function<void()> work) { queue.Push(std::move(work)); };
    std::vector<KvEntry> entries;
    bool caughtUp = false;
    std::size_t entriesAtCatchUp = 0;
    auto watch = kv->Watch("rooms.>", [&](const KvEntry& e) { entries.push_back(e); },
                           [&] {
                               caughtUp = true;
                               entriesAtCatchUp = entries.size();
                           },
                           executor);
    ASSERT_TRUE(watch.ok()) << watch.status.message;
    ASSERT_TRUE(queue.WaitFor(3));  // two values and the catch-up
    ASSERT_TRUE(kv->Put("rooms.a", "3").ok());
    ASSERT_TRUE(kv->Delete("rooms.b").ok());
    ASSERT_TRUE(kv->Put("users.y", "ignored").ok());
    ASSERT_TRUE(queue.WaitFor(5));
    std::this_thread::sleep_for(100ms);  // a stray users.* delivery would land here
    for (auto& work : queue.Items()) work();

    EXPECT_TRUE(caughtUp);
    EXPECT_EQ(entriesAtCatchUp, 2u);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].key, "rooms.a");
    EXPECT_EQ(entries[0].value, "1");
    EXPECT_EQ(entries[1].key, "rooms.b");
    EXPECT_EQ(entries[2].key, "rooms.a");
    EXPECT_EQ(entries[2].value, "3");
    EXPECT_FALSE(entries[2].deleted);
    EXPECT_EQ(entries[3].key, "rooms.b");
    EXPECT_TRUE(entries[3].deleted);
    EXPECT_LT(entries[0].revision, entries[2].revision);
}

TEST_F(NatsTest, SubscriptionDeliversUntilItGoes) {
    auto c = Connect();
    Inbox<Message> inbox;
    auto sub = c->Subscribe("room.lobby.chat", [&](const Message& m) { inbox.Push(m); });
    ASSERT_TRUE(sub.ok()) << sub.status.message;
    ASSERT_TRUE(c->Flush().ok());
    ASSERT_TRUE(c->Publish("room.lobby.chat", "hello").ok());
    ASSERT_TRUE(c->Publish("room.other.chat", "not for us").ok());
    ASSERT_TRUE(c->Publish("room.lobby.chat", std::string("bin\0ary", 7)).ok());
    ASSERT_TRUE(inbox.WaitFor(2));
    auto items = inbox.Items();
    EXPECT_EQ(items[0].data, "hello");
    EXPECT_EQ(items[0].subject, "room.lobby.chat");
    EXPECT_EQ(items[1].data, std::string("bin\0ary", 7));

    sub.value = Subscription();
    ASSERT_TRUE(c->Publish("room.lobby.chat", "after").ok());
    ASSERT_TRUE(c->Flush().ok());
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(inbox.Items().size(), 2u);
}

TEST_F(NatsTest, QueueGroupGivesEachMessageToOneMember) {
    auto a = Connect();
    auto b = Connect();
    auto sender = Connect();
    Inbox<std::string> got;
    std::atomic<int> toA{0}, toB{0};
    auto sa = a->Subscribe("work", [&](const Message& m) { ++toA; got.Push(m.data); }, {}, "nodes");
    auto sb = b->Subscribe("work", [&](const Message& m) { ++toB; got.Push(m.data); }, {}, "nodes");
    ASSERT_TRUE(sa.ok() && sb.ok());
    ASSERT_TRUE(a->Flush().ok() && b->Flush().ok());
    constexpr int N = 200;
    for (int i = 0; i < N; ++i) ASSERT_TRUE(sender->Publish("work", std::to_string(i)).ok());
    ASSERT_TRUE(got.WaitFor(N));
    std::this_thread::sleep_for(100ms);
    auto items = got.Items();
    EXPECT_EQ(items.size(), static_cast<std::size_t>(N));
    EXPECT_EQ(std::set<std::string>(items.begin(), items.end()).size(), static_cast<std::size_t>(N));
    EXPECT_GT(toA.load(), 0);
    EXPECT_GT(toB.load(), 0);
}

TEST_F(NatsTest, StreamRefusesAWriterThatLostItsPlaceAndReplaysInOrder) {
    auto c = Connect();
    auto opened = c->OpenStream("ROOMS", {"log.>"});
    ASSERT_TRUE(opened.ok()) << opened.status.message;
    Stream& stream = *opened.value;

    EXPECT_EQ(stream.LastSequence("log.a").value, 0u);
    EXPECT_TRUE(stream.Replay("log.a").value.empty());

    auto s1 = stream.Publish("log.a", "deal 17", 0);
    ASSERT_TRUE(s1.ok()) << s1.status.message;
    // Another room's messages in between move the stream's sequence, not this room's.
    ASSERT_TRUE(stream.Publish("log.b", "other").ok());
    auto s2 = stream.Publish("log.a", "play 1", s1.value);
    ASSERT_TRUE(s2.ok()) << s2.status.message;
    EXPECT_EQ(stream.Publish("log.a", "stale", s1.value).status.outcome, Outcome::Conflict);
    EXPECT_EQ(stream.Publish("log.a", "again first", 0).status.outcome, Outcome::Conflict);
    auto s3 = stream.Publish("log.a", "play 2", s2.value);
    ASSERT_TRUE(s3.ok());
    EXPECT_EQ(stream.LastSequence("log.a").value, s3.value);

    auto all = stream.Replay("log.a");
    ASSERT_TRUE(all.ok()) << all.status.message;
    ASSERT_EQ(all.value.size(), 3u);
    EXPECT_EQ(all.value[0].data, "deal 17");
    EXPECT_EQ(all.value[1].data, "play 1");
    EXPECT_EQ(all.value[2].data, "play 2");
    EXPECT_EQ(all.value[2].sequence, s3.value);

    auto tail = stream.Replay("log.a", s2.value);
    ASSERT_TRUE(tail.ok());
    ASSERT_EQ(tail.value.size(), 2u);
    EXPECT_EQ(tail.value[0].data, "play 1");
    EXPECT_TRUE(stream.Replay("log.a", s3.value + 1).value.empty());

    // Opening it again (another node) finds the same stream.
    auto again = Connect()->OpenStream("ROOMS", {"log.>"});
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value->Replay("log.a").value.size(), 3u);
}

TEST_F(NatsTest, ConnectionComesBackAfterTheServerRestarts) {
    Inbox<bool> states;
    ConnectOptions options;
    options.reconnectWaitMs = 100;
    options.onStateChange = [&](bool up) { states.Push(up); };
    auto c = Connect(options);
    Inbox<std::string> got;
    auto sub = c->Subscribe("ping", [&](const Message& m) { got.Push(m.data); });
    ASSERT_TRUE(sub.ok());
    auto kv = std::move(c->Bucket("keep").value);
    ASSERT_TRUE(kv && kv->Put("k", "v").ok());

    int port = server_->Port();
    server_->Stop();
    ASSERT_TRUE(states.WaitFor(1));
    EXPECT_FALSE(states.Items()[0]);
    EXPECT_FALSE(c->Connected());

    std::string error;
    server_ = std::make_unique<test::NatsServerProcess>(folder_.Path(), error, port);
    ASSERT_EQ(error, "");
    ASSERT_TRUE(states.WaitFor(2, 10000ms));
    EXPECT_TRUE(states.Items()[1]);
    EXPECT_TRUE(c->Connected());
    // The subscription is renewed and the bucket, kept on disk, is still there.
    ASSERT_TRUE(c->Publish("ping", "back").ok());
    ASSERT_TRUE(got.WaitFor(1));
    EXPECT_EQ(got.Items()[0], "back");
    auto value = kv->Get("k");
    ASSERT_TRUE(value.ok()) << value.status.message;
    EXPECT_EQ(value.value.value, "v");
}

}  // namespace
}  // namespace varnok::cluster
