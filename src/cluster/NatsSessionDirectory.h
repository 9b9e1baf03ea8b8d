// The sessions of every node in one key-value bucket, so a resume token is known on any node.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <string>

#include "cluster/Nats.h"
#include "server/SessionDirectory.h"

namespace varnok::cluster {

inline constexpr const char* SESSIONS_BUCKET = "varnok_sessions";

class NatsSessionDirectory final : public server::SessionDirectory {
public:
    // Records a former run of `nodeId` left behind stay: their clients may still resume them
    // elsewhere.
    static Result<std::shared_ptr<NatsSessionDirectory>> Open(const ConnectOptions& options, const std::string& nodeId,
                                                               const std::string& advertise);
    ~NatsSessionDirectory() override;

    const std::string& Node() const override;
    const std::string& Address() const override;
    bool Create(const std::string& key, server::SessionRecord& record) override;
    bool Update(const std::string& key, server::SessionRecord& record) override;
    std::optional<server::SessionRecord> Find(const std::string& key, bool* unavailable = nullptr) override;
    void Remove(const std::string& key, const std::string& node) override;
    void WatchTaken(Taken taken) override;

    // Deletes the records of sessions whose node is gone (its lease key removed) and that no
    // node has written for `keepSeconds`: their clients never came back. Returns how many.
    std::size_t RemoveAbandoned(double keepSeconds);
    // Runs RemoveAbandoned every quarter of `keepSeconds` (at least each second) until the end.
    void RemoveAbandonedEvery(double keepSeconds);

private:
    NatsSessionDirectory() = default;
    std::unique_ptr<Connection> connection_;
    std::unique_ptr<KvBucket> bucket_;
    std::string node_, address_;
    KvWatch watch_;
    std::unique_ptr<KvBucket> nodes_;
    std::mutex sweepMutex_;
    std::condition_variable sweepWake_;
    bool stopping_ = false;
    std::thread sweeper_;
};

}  // namespace varnok::cluster
