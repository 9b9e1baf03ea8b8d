#include "cluster/NatsSessionDirectory.h"

#include <chrono>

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

NatsSessionDirectory::~NatsSessionDirectory() = default;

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
