// A thin layer over the NATS C client: one connection that reconnects by itself, subjects with
// their handlers run where the owner says, JetStream key-value buckets and streams. Nothing of the
// C client escapes: every handle is owned here and released with its object.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varnok::cluster {

// Runs a piece of work where its owner wants it (a strand, an event loop). The default runs it
// right away on the client's own thread.
using Executor = std::function<void(std::function<void()>)>;

enum class Outcome {
    Ok,
    NotFound,   // no such key, or the key is deleted
    Conflict,   // a create found the key present, an update or a publish found another revision
    Timeout,
    Failed,
};

struct Status {
    Outcome outcome = Outcome::Ok;
    std::string message;
    bool ok() const { return outcome == Outcome::Ok; }
};

template <class T>
struct Result {
    Status status;
    T value{};
    bool ok() const { return status.ok(); }
};

struct ConnectOptions {
    std::vector<std::string> servers;    // nats://host:port
    std::string name;                    // shown by the server for this client
    int reconnectWaitMs = 250;
    int maxReconnects = -1;              // -1: for ever
    int timeoutMs = 2000;                // connect and request
    int replicas = 0;                    // of what it creates; 0: the servers given, at most 3
    bool sendAsap = false;               // each publish leaves at once, not with the client's next batch
    std::function<void(bool connected)> onStateChange;  // from the client's thread
};

// "nats://a:4222,nats://b:4222" or "a:4222,b:4222" into the list the client takes.
std::vector<std::string> ParseServerList(const std::string& text);

struct Message {
    std::string subject;
    std::string data;
    std::uint64_t sequence = 0;          // stream messages only
};

// Unsubscribes when it goes; a handler already handed to its executor may still run once.
class Subscription {
public:
    Subscription();
    ~Subscription();
    Subscription(Subscription&&) noexcept;
    Subscription& operator=(Subscription&&) noexcept;
    explicit operator bool() const { return impl_ != nullptr; }
    struct Impl;
    explicit Subscription(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

struct KvEntry {
    std::string key;
    std::string value;
    std::uint64_t revision = 0;
    bool deleted = false;                // a delete or purge: value is empty
};

class KvWatch {
public:
    KvWatch();
    ~KvWatch();
    KvWatch(KvWatch&&) noexcept;
    KvWatch& operator=(KvWatch&&) noexcept;
    explicit operator bool() const { return impl_ != nullptr; }
    struct Impl;
    explicit KvWatch(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

class Connection;

class KvBucket {
public:
    ~KvBucket();
    KvBucket(const KvBucket&) = delete;
    KvBucket& operator=(const KvBucket&) = delete;

    const std::string& Name() const;
    Result<KvEntry> Get(const std::string& key);
    Result<std::uint64_t> Put(const std::string& key, const std::string& value);
    // Only when the key is absent (or deleted): two nodes racing for one name, one wins.
    Result<std::uint64_t> Create(const std::string& key, const std::string& value);
    // Only when the key is still at `revision`.
    Result<std::uint64_t> Update(const std::string& key, const std::string& value,
                                 std::uint64_t revision);
    Status Delete(const std::string& key);
    // Every key matching `keys` ("rooms.>" or ">"): first the present values, then `caughtUp`,
    // then each change as it happens, all through `executor`.
    Result<KvWatch> Watch(const std::string& keys, std::function<void(const KvEntry&)> onEntry,
                          std::function<void()> caughtUp = {}, Executor executor = {});

    struct Impl;
    explicit KvBucket(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

class Stream {
public:
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    const std::string& Name() const;
    // Appends to `subject`; with `expectedLast` the subject's last sequence must be that (0: the
    // subject is empty), so a writer that lost its place is refused with Conflict.
    Result<std::uint64_t> Publish(const std::string& subject, const std::string& data,
                                  std::optional<std::uint64_t> expectedLast = std::nullopt);
    // The subject's messages from sequence `from` on, in order, as they stand now.
    Result<std::vector<Message>> Replay(const std::string& subject, std::uint64_t from = 1);
    // The subject's last sequence, 0 when it has none.
    Result<std::uint64_t> LastSequence(const std::string& subject);

    struct Impl;
    explicit Stream(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

class Connection {
public:
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    static Result<std::unique_ptr<Connection>> Connect(const ConnectOptions& options);

    bool Connected() const;
    Status Publish(const std::string& subject, const std::string& data);
    // Waits until the server has seen everything published so far.
    Status Flush(int timeoutMs = 2000);
    // With a `queue` group each message goes to one member of the group only.
    Result<Subscription> Subscribe(const std::string& subject,
                                   std::function<void(const Message&)> handler,
                                   Executor executor = {}, const std::string& queue = {});

    // Opens the bucket, creating it when it does not exist.
    Result<std::unique_ptr<KvBucket>> Bucket(const std::string& name, int history = 1);
    // Opens the stream over `subjects`, creating it when it does not exist.
    Result<std::unique_ptr<Stream>> OpenStream(const std::string& name,
                                               const std::vector<std::string>& subjects);

    struct Impl;

private:
    explicit Connection(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> impl_;
};

}  // namespace varnok::cluster
