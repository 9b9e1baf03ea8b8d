#include "cluster/NatsSessionDirectory.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "cluster/NatsRoomDirectory.h"

namespace varnok::cluster {

using server::SessionRecord;

namespace {

std::string Encode(SessionRecord& record, const std::string& node, const std::string& address) {
    record.node = node;
    record.address = address;
    record.at = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                    .count();
    return record.ToJson().dump();
}

}  // namespace

NatsSessionDirectory::~NatsSessionDirectory() {
    {
        std::lock_guard lock(sweepMutex_);
        stopping_ = true;
    }
    sweepWake_.notify_all();
    if (sweeper_.joinable()) sweeper_.join();
}

Result<std::shared_ptr<NatsSessionDirectory>> NatsSessionDirectory::Open(const ConnectOptions& options,
                                                                         const std::string& nodeId,
                                                                         const std::string& advertise) {
    Result<std::shared_ptr<NatsSessionDirectory>> result;
    std::shared_ptr<NatsSessionDirectory> d(new NatsSessionDirectory());
    d->node_ = nodeId;
    d->address_ = advertise;
    auto c = Connection::Connect(options);
    if (!c.ok()) {
        result.status = c.status;
        return result;
    }
    d->connection_ = std::move(c.value);
    auto bucket = d->connection_->Bucket(SESSIONS_BUCKET);
    if (!bucket.ok()) {
        result.status = bucket.status;
        return result;
    }
    d->bucket_ = std::move(bucket.value);
    auto nodes = d->connection_->Bucket(NODES_BUCKET);
    if (!nodes.ok()) {
        result.status = nodes.status;
        return result;
    }
    d->nodes_ = std::move(nodes.value);
    result.value = std::move(d);
    return result;
}

const std::string& NatsSessionDirectory::Node() const { return node_; }
const std::string& NatsSessionDirectory::Address() const { return address_; }

bool NatsSessionDirectory::Create(const std::string& key, SessionRecord& record) {
    auto r = bucket_->Create(key, Encode(record, node_, address_));
    if (!r.ok()) return false;
    record.revision = r.value;
    return true;
}

bool NatsSessionDirectory::Update(const std::string& key, SessionRecord& record) {
    auto r = bucket_->Update(key, Encode(record, node_, address_), record.revision);
    if (!r.ok()) return false;
    record.revision = r.value;
    return true;
}

std::optional<SessionRecord> NatsSessionDirectory::Find(const std::string& key, bool* unavailable) {
    auto e = bucket_->Get(key);
    if (unavailable) *unavailable = !e.ok() && e.status.outcome != Outcome::NotFound;
    if (!e.ok() || e.value.deleted) return std::nullopt;
    auto record = SessionRecord::FromJson(e.value.value);
    if (record) record->revision = e.value.revision;
    return record;
}

void NatsSessionDirectory::Remove(const std::string& key, const std::string& node) {
    auto held = Find(key);
    if (held && held->node == node) bucket_->Delete(key);
}

void NatsSessionDirectory::WatchTaken(Taken taken) {
    const std::string node = node_;
    auto w = bucket_->Watch("session.>", [taken, node](const KvEntry& e) {
        if (e.deleted) return;
        auto record = SessionRecord::FromJson(e.value);
        if (!record || record->node == node) return;
        record->revision = e.revision;
        taken(e.key, *record);
    });
    if (w.ok()) watch_ = std::move(w.value);
}

}  // namespace varnok::cluster

namespace varnok::cluster {

std::size_t NatsSessionDirectory::RemoveAbandoned(double keepSeconds) {
    // The present records: a watch hands them over, then says it has caught up.
    std::vector<KvEntry> present;
    std::mutex m;
    std::condition_variable cv;
    bool caughtUp = false;
    auto w = bucket_->Watch(
        "session.>",
        [&](const KvEntry& e) {
            std::lock_guard lock(m);
            if (!caughtUp && !e.deleted) present.push_back(e);
        },
        [&] {
            std::lock_guard lock(m);
            caughtUp = true;
            cv.notify_all();
        });
    if (!w.ok()) return 0;
    {
        std::unique_lock lock(m);
        if (!cv.wait_for(lock, std::chrono::seconds(5), [&] { return caughtUp; })) return 0;
    }
    w.value = KvWatch();
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::size_t removed = 0;
    for (const auto& e : present) {
        auto record = SessionRecord::FromJson(e.value);
        if (!record || record->node == node_ || static_cast<double>(now - record->at) < keepSeconds) continue;
        // Only a node that is gone: a live node (or one whose lease cannot be read) keeps its own.
        auto lease = nodes_->Get("node." + HexName(record->node));
        if (lease.ok() || lease.status.outcome != Outcome::NotFound) continue;
        // Not when a resume took it meanwhile.
        auto again = bucket_->Get(e.key);
        if (!again.ok() || again.value.revision != e.revision) continue;
        if (bucket_->Delete(e.key).ok()) ++removed;
    }
    return removed;
}

void NatsSessionDirectory::RemoveAbandonedEvery(double keepSeconds) {
    if (sweeper_.joinable() || keepSeconds <= 0) return;
    const auto period = std::chrono::milliseconds(static_cast<long>(std::max(1000.0, keepSeconds * 250)));
    sweeper_ = std::thread([this, keepSeconds, period] {
        std::unique_lock lock(sweepMutex_);
        while (!sweepWake_.wait_for(lock, period, [this] { return stopping_; })) {
            lock.unlock();
            RemoveAbandoned(keepSeconds);
            lock.lock();
        }
    });
}

}  // namespace varnok::cluster
