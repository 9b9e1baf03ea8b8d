#include "cluster/Nats.h"

#include <algorithm>
#include <nats/nats.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

namespace varnok::cluster {

namespace {

constexpr jsErrCode WRONG_LAST_SEQUENCE = JSStreamWrongLastSequenceErr;

Status FromNats(natsStatus s, const char* what) {
    if (s == NATS_OK) return {};
    Status status;
    status.outcome = s == NATS_NOT_FOUND ? Outcome::NotFound
                     : s == NATS_TIMEOUT ? Outcome::Timeout
                                         : Outcome::Failed;
    const char* text = nats_GetLastError(nullptr);
    status.message = std::string(what) + ": " + natsStatus_GetText(s);
    if (text && *text && std::strcmp(text, natsStatus_GetText(s)) != 0) status.message += std::string(" (") + text + ")";
    return status;
}

Status FromJs(natsStatus s, jsErrCode code, const char* what) {
    if (s != NATS_OK && code == WRONG_LAST_SEQUENCE) return {Outcome::Conflict, std::string(what) + ": wrong last sequence"};
    return FromNats(s, what);
}

template <class T, void (*Free)(T*)>
struct Owned {
    T* p = nullptr;
    Owned() = default;
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() {
        if (p) Free(p);
    }
};

void RunNow(std::function<void()> work) { work(); }

std::string Text(const void* data, int len) {
    return data && len > 0 ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(len)) : std::string();
}

}  // namespace

std::vector<std::string> ParseServerList(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        std::string item = text.substr(start, comma - start);
        while (!item.empty() && item.front() == ' ') item.erase(item.begin());
        while (!item.empty() && item.back() == ' ') item.pop_back();
        if (!item.empty()) {
            if (item.find("://") == std::string::npos) item = "nats://" + item;
            out.push_back(item);
        }
        start = comma + 1;
    }
    return out;
}

struct Connection::Impl {
    natsConnection* nc = nullptr;
    jsCtx* js = nullptr;
    int replicas = 1;
    ~Impl() {
        if (js) jsCtx_Destroy(js);
        if (nc) {
            natsConnection_Close(nc);
            natsConnection_Destroy(nc);
        }
    }
};

// --- subscriptions ---------------------------------------------------------------------------

namespace {
struct SubState {
    std::function<void(const Message&)> handler;
    Executor executor;
    std::atomic<bool> active{true};
};

void OnMessage(natsConnection*, natsSubscription*, natsMsg* msg, void* closure) {
    auto state = *static_cast<std::shared_ptr<SubState>*>(closure);
    Message m;
    m.subject = natsMsg_GetSubject(msg);
    m.data = Text(natsMsg_GetData(msg), natsMsg_GetDataLength(msg));
    natsMsg_Destroy(msg);
    if (!state->active.load()) return;
    state->executor([state, m = std::move(m)] {
        if (state->active.load()) state->handler(m);
    });
}

// The C client may still be inside OnMessage after the unsubscribe; the closure goes only when
// it says the subscription is done.
void OnSubscriptionDone(void* closure) { delete static_cast<std::shared_ptr<SubState>*>(closure); }
}  // namespace

struct Subscription::Impl {
    std::shared_ptr<Connection::Impl> connection;
    std::shared_ptr<SubState> state;
    natsSubscription* sub = nullptr;
    ~Impl() {
        state->active = false;
        if (sub) {
            natsSubscription_Unsubscribe(sub);
            natsSubscription_Destroy(sub);
        }
    }
};

Subscription::Subscription() = default;
Subscription::Subscription(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Subscription::~Subscription() = default;
Subscription::Subscription(Subscription&&) noexcept = default;
Subscription& Subscription::operator=(Subscription&&) noexcept = default;

// --- connection ------------------------------------------------------------------------------

namespace {
// The client calls these on its own thread, possibly after the handle is gone; the closure lives
// until the last of them, the closed callback.
struct StateCallbacks {
    std::function<void(bool)> onStateChange;
};
void OnDisconnected(natsConnection*, void* closure) {
    auto* cb = static_cast<StateCallbacks*>(closure);
    if (cb->onStateChange) cb->onStateChange(false);
}
void OnReconnected(natsConnection*, void* closure) {
    auto* cb = static_cast<StateCallbacks*>(closure);
    if (cb->onStateChange) cb->onStateChange(true);
}
void OnClosed(natsConnection*, void* closure) { delete static_cast<StateCallbacks*>(closure); }
}  // namespace

Connection::Connection(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
Connection::~Connection() = default;

Result<std::unique_ptr<Connection>> Connection::Connect(const ConnectOptions& options) {
    Result<std::unique_ptr<Connection>> result;
    if (options.servers.empty()) {
        result.status = {Outcome::Failed, "no NATS server given"};
        return result;
    }
    Owned<natsOptions, natsOptions_Destroy> opts;
    natsStatus s = natsOptions_Create(&opts.p);
    std::vector<const char*> urls;
    for (const auto& u : options.servers) urls.push_back(u.c_str());
    auto impl = std::make_shared<Impl>();
    // Buckets and streams this connection creates live on as many of the given servers as it
    // can, three at most: one server lost loses nothing.
    impl->replicas = options.replicas > 0 ? options.replicas
                                          : static_cast<int>(std::clamp<std::size_t>(options.servers.size(), 1, 3));
    auto* callbacks = new StateCallbacks{options.onStateChange};
    if (s == NATS_OK) s = natsOptions_SetServers(opts.p, urls.data(), static_cast<int>(urls.size()));
    if (s == NATS_OK && !options.name.empty()) s = natsOptions_SetName(opts.p, options.name.c_str());
    if (s == NATS_OK) s = natsOptions_SetMaxReconnect(opts.p, options.maxReconnects);
    if (s == NATS_OK) s = natsOptions_SetReconnectWait(opts.p, options.reconnectWaitMs);
    if (s == NATS_OK) s = natsOptions_SetTimeout(opts.p, options.timeoutMs);
    if (s == NATS_OK && options.sendAsap) s = natsOptions_SetSendAsap(opts.p, true);
    if (s == NATS_OK) s = natsOptions_SetDisconnectedCB(opts.p, OnDisconnected, callbacks);
    if (s == NATS_OK) s = natsOptions_SetReconnectedCB(opts.p, OnReconnected, callbacks);
    if (s == NATS_OK) s = natsOptions_SetClosedCB(opts.p, OnClosed, callbacks);
    if (s == NATS_OK) s = natsConnection_Connect(&impl->nc, opts.p);
    if (s == NATS_OK) s = natsConnection_JetStream(&impl->js, impl->nc, nullptr);
    result.status = FromNats(s, "cannot connect to NATS");
    // Without a connection no callback comes, the closed one included.
    if (!impl->nc) delete callbacks;
    if (result.ok()) result.value.reset(new Connection(std::move(impl)));
    return result;
}

bool Connection::Connected() const { return natsConnection_Status(impl_->nc) == NATS_CONN_STATUS_CONNECTED; }

Status Connection::Publish(const std::string& subject, const std::string& data) {
    return FromNats(natsConnection_Publish(impl_->nc, subject.c_str(), data.data(), static_cast<int>(data.size())),
                    "cannot publish");
}

Status Connection::Flush(int timeoutMs) {
    return FromNats(natsConnection_FlushTimeout(impl_->nc, timeoutMs), "cannot flush");
}

Result<Subscription> Connection::Subscribe(const std::string& subject, std::function<void(const Message&)> handler,
                                           Executor executor, const std::string& queue) {
    Result<Subscription> result;
    auto impl = std::make_unique<Subscription::Impl>();
    impl->connection = impl_;
    impl->state = std::make_shared<SubState>();
    impl->state->handler = std::move(handler);
    impl->state->executor = executor ? std::move(executor) : Executor(RunNow);
    auto* closure = new std::shared_ptr<SubState>(impl->state);
    natsStatus s = queue.empty()
                       ? natsConnection_Subscribe(&impl->sub, impl_->nc, subject.c_str(), OnMessage, closure)
                       : natsConnection_QueueSubscribe(&impl->sub, impl_->nc, subject.c_str(), queue.c_str(),
                                                       OnMessage, closure);
    if (s == NATS_OK) s = natsSubscription_SetOnCompleteCB(impl->sub, OnSubscriptionDone, closure);
    if (s != NATS_OK) {
        if (!impl->sub) delete closure;  // never registered: nothing will call back
        result.status = FromNats(s, "cannot subscribe");
        return result;
    }
    result.value = Subscription(std::move(impl));
    return result;
}

// --- key-value -------------------------------------------------------------------------------

struct KvBucket::Impl {
    std::shared_ptr<Connection::Impl> connection;
    kvStore* kv = nullptr;
    std::string name;
    ~Impl() {
        if (kv) kvStore_Destroy(kv);
    }
    std::string Subject(const std::string& key) const { return "$KV." + name + "." + key; }
    std::string StreamName() const { return "KV_" + name; }
};

KvBucket::KvBucket(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
KvBucket::~KvBucket() = default;
const std::string& KvBucket::Name() const { return impl_->name; }

Result<std::unique_ptr<KvBucket>> Connection::Bucket(const std::string& name, int history) {
    Result<std::unique_ptr<KvBucket>> result;
    auto impl = std::make_unique<KvBucket::Impl>();
    impl->connection = impl_;
    impl->name = name;
    natsStatus s = js_KeyValue(&impl->kv, impl_->js, name.c_str());
    if (s == NATS_NOT_FOUND) {
        kvConfig cfg;
        kvConfig_Init(&cfg);
        cfg.Bucket = name.c_str();
        cfg.History = static_cast<uint8_t>(history < 1 ? 1 : history > 64 ? 64 : history);
        cfg.Replicas = impl_->replicas;
        s = js_CreateKeyValue(&impl->kv, impl_->js, &cfg);
        // Another node may have created it in between.
        if (s != NATS_OK) s = js_KeyValue(&impl->kv, impl_->js, name.c_str());
    }
    result.status = FromNats(s, ("cannot open the bucket " + name).c_str());
    if (result.ok()) result.value = std::make_unique<KvBucket>(std::move(impl));
    return result;
}

Result<KvEntry> KvBucket::Get(const std::string& key) {
    Result<KvEntry> result;
    Owned<kvEntry, kvEntry_Destroy> e;
    result.status = FromNats(kvStore_Get(&e.p, impl_->kv, key.c_str()), ("cannot get " + key).c_str());
    if (!result.ok()) return result;
    result.value.key = kvEntry_Key(e.p);
    result.value.value = Text(kvEntry_Value(e.p), kvEntry_ValueLen(e.p));
    result.value.revision = kvEntry_Revision(e.p);
    return result;
}

Result<std::uint64_t> KvBucket::Put(const std::string& key, const std::string& value) {
    Result<std::uint64_t> result;
    result.status = FromNats(
        kvStore_Put(&result.value, impl_->kv, key.c_str(), value.data(), static_cast<int>(value.size())),
        ("cannot put " + key).c_str());
    return result;
}

namespace {
Result<std::uint64_t> PublishExpecting(jsCtx* js, const std::string& subject, const std::string& data,
                                       std::optional<std::uint64_t> expectedLast, const char* what) {
    Result<std::uint64_t> result;
    jsPubOptions po;
    jsPubOptions_Init(&po);
    if (expectedLast) {
        if (*expectedLast == 0) po.ExpectNoMessage = true;
        else po.ExpectLastSubjectSeq = *expectedLast;
    }
    Owned<jsPubAck, jsPubAck_Destroy> ack;
    jsErrCode code = static_cast<jsErrCode>(0);
    natsStatus s = js_Publish(&ack.p, js, subject.c_str(), data.data(), static_cast<int>(data.size()), &po, &code);
    result.status = FromJs(s, code, what);
    if (result.ok()) result.value = ack.p->Sequence;
    return result;
}
}  // namespace

Result<std::uint64_t> KvBucket::Create(const std::string& key, const std::string& value) {
    auto js = impl_->connection->js;
    auto result = PublishExpecting(js, impl_->Subject(key), value, 0, ("cannot create " + key).c_str());
    if (result.status.outcome != Outcome::Conflict) return result;
    // The subject has messages; it still counts as absent when the last one deletes the key.
    Owned<natsMsg, natsMsg_Destroy> last;
    jsErrCode code = static_cast<jsErrCode>(0);
    if (js_GetLastMsg(&last.p, js, impl_->StreamName().c_str(), impl_->Subject(key).c_str(), nullptr, &code) != NATS_OK)
        return result;
    const char* op = nullptr;
    bool deleted = natsMsgHeader_Get(last.p, "KV-Operation", &op) == NATS_OK && op &&
                   (std::strcmp(op, "DEL") == 0 || std::strcmp(op, "PURGE") == 0);
    if (!deleted) {
        result.status = {Outcome::Conflict, key + " exists"};
        return result;
    }
    return Update(key, value, natsMsg_GetSequence(last.p));
}

Result<std::uint64_t> KvBucket::Update(const std::string& key, const std::string& value, std::uint64_t revision) {
    if (revision == 0) return Create(key, value);
    return PublishExpecting(impl_->connection->js, impl_->Subject(key), value, revision,
                            ("cannot update " + key).c_str());
}

Status KvBucket::Delete(const std::string& key) {
    return FromNats(kvStore_Delete(impl_->kv, key.c_str()), ("cannot delete " + key).c_str());
}

struct KvWatch::Impl {
    std::shared_ptr<Connection::Impl> connection;
    kvStore* kv = nullptr;  // the bucket's, which outlives its watches
    std::string keys;
    std::mutex mutex;
    kvWatcher* watcher = nullptr;
    bool stopping = false;
    std::thread reader;
    ~Impl() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            if (watcher) kvWatcher_Stop(watcher);
        }
        if (reader.joinable()) reader.join();
        if (watcher) kvWatcher_Destroy(watcher);
    }
};

KvWatch::KvWatch() = default;
KvWatch::KvWatch(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
KvWatch::~KvWatch() = default;
KvWatch::KvWatch(KvWatch&&) noexcept = default;
KvWatch& KvWatch::operator=(KvWatch&&) noexcept = default;

Result<KvWatch> KvBucket::Watch(const std::string& keys, std::function<void(const KvEntry&)> onEntry,
                                std::function<void()> caughtUp, Executor executor) {
    Result<KvWatch> result;
    auto impl = std::make_unique<KvWatch::Impl>();
    impl->connection = impl_->connection;
    result.status = FromNats(kvStore_Watch(&impl->watcher, impl_->kv, keys.c_str(), nullptr),
                             ("cannot watch " + keys).c_str());
    if (!result.ok()) return result;
    if (!executor) executor = RunNow;
    impl->kv = impl_->kv;
    impl->keys = keys;
    impl->reader = std::thread([self = impl.get(), onEntry = std::move(onEntry), caughtUp = std::move(caughtUp),
                                executor = std::move(executor)] {
        for (;;) {
            kvWatcher* w = nullptr;
            {
                std::lock_guard lock(self->mutex);
                if (self->stopping) return;
                w = self->watcher;
            }
            kvEntry* e = nullptr;
            natsStatus s = kvWatcher_Next(&e, w, 1000);
            if (s == NATS_TIMEOUT) continue;
            if (s != NATS_OK) {
                // Stopped, or the watch broke (its server was lost): a new one hands over the
                // present values again and goes on with the changes.
                {
                    std::lock_guard lock(self->mutex);
                    if (self->stopping) return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                kvWatcher* fresh = nullptr;
                if (kvStore_Watch(&fresh, self->kv, self->keys.c_str(), nullptr) != NATS_OK) continue;
                std::lock_guard lock(self->mutex);
                if (self->stopping) {
                    kvWatcher_Destroy(fresh);
                    return;
                }
                kvWatcher_Destroy(self->watcher);
                self->watcher = fresh;
                continue;
            }
            if (!e) {
                // Every present value has been handed over.
                if (caughtUp) executor(caughtUp);
                continue;
            }
            KvEntry entry;
            entry.key = kvEntry_Key(e);
            entry.value = Text(kvEntry_Value(e), kvEntry_ValueLen(e));
            entry.revision = kvEntry_Revision(e);
            entry.deleted = kvEntry_Operation(e) != kvOp_Put;
            kvEntry_Destroy(e);
            executor([onEntry, entry = std::move(entry)] { onEntry(entry); });
        }
    });
    result.value = KvWatch(std::move(impl));
    return result;
}

// --- streams ---------------------------------------------------------------------------------

struct Stream::Impl {
    std::shared_ptr<Connection::Impl> connection;
    std::string name;
    bool direct = false;  // any replica answers reads: no consumer to set up
};

Stream::Stream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Stream::~Stream() = default;
const std::string& Stream::Name() const { return impl_->name; }

Result<std::unique_ptr<Stream>> Connection::OpenStream(const std::string& name, const std::vector<std::string>& subjects) {
    Result<std::unique_ptr<Stream>> result;
    Owned<jsStreamInfo, jsStreamInfo_Destroy> info;
    jsErrCode code = static_cast<jsErrCode>(0);
    natsStatus s = js_GetStreamInfo(&info.p, impl_->js, name.c_str(), nullptr, &code);
    if (s == NATS_NOT_FOUND) {
        std::vector<const char*> subs;
        for (const auto& x : subjects) subs.push_back(x.c_str());
        jsStreamConfig cfg;
        jsStreamConfig_Init(&cfg);
        cfg.Name = name.c_str();
        cfg.Subjects = subs.data();
        cfg.SubjectsLen = static_cast<int>(subs.size());
        cfg.Storage = js_FileStorage;
        cfg.Replicas = impl_->replicas;
        cfg.AllowDirect = true;
        s = js_AddStream(&info.p, impl_->js, &cfg, nullptr, &code);
        if (s != NATS_OK) s = js_GetStreamInfo(&info.p, impl_->js, name.c_str(), nullptr, &code);
    }
    result.status = FromNats(s, ("cannot open the stream " + name).c_str());
    if (result.ok()) {
        auto impl = std::make_unique<Stream::Impl>();
        impl->connection = impl_;
        impl->name = name;
        impl->direct = info.p && info.p->Config && info.p->Config->AllowDirect;
        result.value = std::make_unique<Stream>(std::move(impl));
    }
    return result;
}

Result<std::uint64_t> Stream::Publish(const std::string& subject, const std::string& data,
                                      std::optional<std::uint64_t> expectedLast) {
    return PublishExpecting(impl_->connection->js, subject, data, expectedLast, ("cannot append to " + subject).c_str());
}

Result<std::uint64_t> Stream::LastSequence(const std::string& subject) {
    Result<std::uint64_t> result;
    Owned<natsMsg, natsMsg_Destroy> last;
    jsErrCode code = static_cast<jsErrCode>(0);
    natsStatus s = js_GetLastMsg(&last.p, impl_->connection->js, impl_->name.c_str(), subject.c_str(), nullptr, &code);
    if (s == NATS_NOT_FOUND) return result;  // an empty subject
    result.status = FromNats(s, ("cannot read " + subject).c_str());
    if (result.ok()) result.value = natsMsg_GetSequence(last.p);
    return result;
}

Result<std::vector<Message>> Stream::Replay(const std::string& subject, std::uint64_t from) {
    Result<std::vector<Message>> result;
    auto last = LastSequence(subject);
    if (!last.ok()) {
        result.status = last.status;
        return result;
    }
    if (from == 0) from = 1;
    if (last.value < from) return result;
    if (impl_->direct) {
        // One read per record, each the subject's next from a sequence on. Any replica answers,
        // and one may lag behind the last sequence the leader told: it is asked again.
        int behind = 0;
        for (std::uint64_t next = from; next <= last.value;) {
            jsDirectGetMsgOptions o;
            jsDirectGetMsgOptions_Init(&o);
            o.Sequence = next;
            o.NextBySubject = subject.c_str();
            Owned<natsMsg, natsMsg_Destroy> msg;
            natsStatus s = js_DirectGetMsg(&msg.p, impl_->connection->js, impl_->name.c_str(), nullptr, &o);
            if (s == NATS_NOT_FOUND && ++behind <= 60) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            if (s == NATS_NOT_FOUND) {
                result.status = {Outcome::Timeout, "cannot replay " + subject + ": no copy has its last records yet"};
                result.value.clear();
                return result;
            }
            if (s != NATS_OK) {
                result.status = FromNats(s, ("cannot replay " + subject).c_str());
                result.value.clear();
                return result;
            }
            const char* seq = nullptr;
            if (natsMsgHeader_Get(msg.p, "Nats-Sequence", &seq) != NATS_OK || !seq) {
                result.status = {Outcome::Failed, "cannot replay " + subject + ": a record without its sequence"};
                result.value.clear();
                return result;
            }
            Message m;
            m.subject = subject;
            m.data = Text(natsMsg_GetData(msg.p), natsMsg_GetDataLength(msg.p));
            m.sequence = std::strtoull(seq, nullptr, 10);
            next = m.sequence + 1;
            result.value.push_back(std::move(m));
        }
        return result;
    }
    jsSubOptions so;
    jsSubOptions_Init(&so);
    so.Stream = impl_->name.c_str();
    so.Ordered = true;
    so.Config.DeliverPolicy = js_DeliverByStartSequence;
    so.Config.OptStartSeq = from;
    Owned<natsSubscription, natsSubscription_Destroy> sub;
    jsErrCode code = static_cast<jsErrCode>(0);
    natsStatus s = js_SubscribeSync(&sub.p, impl_->connection->js, subject.c_str(), nullptr, &so, &code);
    result.status = FromNats(s, ("cannot replay " + subject).c_str());
    while (result.ok()) {
        natsMsg* raw = nullptr;
        s = natsSubscription_NextMsg(&raw, sub.p, 5000);
        if (s != NATS_OK) {
            result.status = FromNats(s, ("cannot replay " + subject).c_str());
            break;
        }
        Owned<natsMsg, natsMsg_Destroy> msg;
        msg.p = raw;
        Owned<jsMsgMetaData, jsMsgMetaData_Destroy> meta;
        if (natsMsg_GetMetaData(&meta.p, msg.p) != NATS_OK) continue;  // a heartbeat or a flow-control message
        Message m;
        m.subject = natsMsg_GetSubject(msg.p);
        m.data = Text(natsMsg_GetData(msg.p), natsMsg_GetDataLength(msg.p));
        m.sequence = meta.p->Sequence.Stream;
        result.value.push_back(std::move(m));
        if (result.value.back().sequence >= last.value) break;
    }
    if (sub.p) natsSubscription_Unsubscribe(sub.p);
    if (!result.ok()) result.value.clear();
    return result;
}

}  // namespace varnok::cluster
